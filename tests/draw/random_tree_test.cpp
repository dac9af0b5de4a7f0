// The dirty bookkeeping against a full redraw: seeded random changes to a small tree over a
// 200 x 150 root; after every present the window must show exactly what a redraw of the whole
// tree from scratch shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "draw/tree_fixture.h"

namespace drawtree {
namespace {

// nodes mirrors the tree under window: Create adds to both, and Forget has to run before a delete.
// Step makes one random change; if its dirty area is missed, the comparison after Present finds
// stale pixels.
class RandomTree : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    ASSERT_NE(MakeMainWindow(), nullptr);
    ASSERT_EQ(window.Attach(main_), 1);
    window.SetBackgroundColor(0xFF202020);
    window.Resize(200, 150);
    // Two colours have an alpha below 0xFF. The pattern is xored into the low six bits, so alpha
    // stays as given here.
    const uint32_t colors[] = {0xFFC00000, 0xFF00C000, 0xFF0000C0, 0x80FFFF00, 0x40FF00FF, 0xFF808080};
    for (int i = 0; i < 6; ++i) {
      auto p = std::make_unique<DibSurface>(32);
      ASSERT_TRUE(p->Create(24 + 9 * i, 18 + 7 * i));
      // A pattern, so that a picture drawn at a wrong offset shows.
      for (int32_t y = 0; y < p->height(); ++y)
        for (int32_t x = 0; x < p->width(); ++x)
          reinterpret_cast<uint32_t*>(p->view().Row(y))[x] = colors[i] ^ uint32_t((x * 7 + y * 13) & 0x3F);
      pictures.push_back(std::move(p));
    }
  }
  void TearDown() override {
    nodes.clear();
    window.Detach();
    TreeTest::TearDown();
  }

  // Both bounds are included and lo must not exceed hi. The choices all draw on rng, so a seed
  // replays its run, though another standard library may map the same generator output to other
  // numbers.
  int32_t Rand(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }
  DibSurface* AnyPicture() { return pictures[size_t(Rand(0, int32_t(pictures.size()) - 1))].get(); }
  DrawNode* AnyNode() { return nodes[size_t(Rand(0, int32_t(nodes.size()) - 1))]; }
  // -1 stands for the window, so a parent is found even while nodes is empty.
  DrawNode* AnyParent() {
    int32_t i = Rand(-1, int32_t(nodes.size()) - 1);
    return i < 0 ? static_cast<DrawNode*>(&window) : nodes[size_t(i)];
  }
  // The size may be 0 and the corner may lie up to 4 before the origin, so some results are empty
  // or stick out: for w = 60, right can reach 120.
  Rect AnyRectIn(int32_t w, int32_t h) {
    int32_t l = Rand(-4, w), t = Rand(-4, h);
    return {l, t, l + Rand(0, w), t + Rand(0, h)};
  }
  // In the trace -1 means the window. Indexes shift when Forget erases an entry, so one number can
  // mean different nodes within a trace.
  int Index(DrawNode* node) {
    auto it = std::find(nodes.begin(), nodes.end(), node);
    return it == nodes.end() ? -1 : int(it - nodes.begin());
  }
  // Drops the whole subtree, because deleting a node deletes its children too. It reads
  // children(), so it must run before the delete, and node must be in the list.
  void Forget(DrawNode* node) {
    for (DrawNode* c : node->children()) Forget(c);
    nodes.erase(std::find(nodes.begin(), nodes.end(), node));
  }

  void Create() {
    DrawNode* parent = AnyParent();
    DrawNode* made;
    switch (Rand(0, 2)) {
      case 0: {
        made = new DrawNode(parent);
        Rect r = AnyRectIn(80, 60);
        made->SetRect(&r);
        break;
      }
      case 1: {
        DrawParams params;
        params.flags = Rand(0, 1) ? uint32_t(kDrawPerPixelWeight) : 0u;
        auto* image = new ImageNode(parent, AnyPicture(), nullptr);
        image->SetDrawParams(&params, 0);
        made = image;
        break;
      }
      default: {
        auto* canvas = new CanvasNode(parent, 32);
        canvas->Create(Rand(1, 40), Rand(1, 30));
        canvas->FillRect(nullptr, 0xFF000000u | uint32_t(Rand(0, 0xFFFFFF)));
        made = canvas;
        break;
      }
    }
    made->SetPosition(Rand(-20, 190), Rand(-20, 140));
    made->SetZ(Rand(-2, 3));
    nodes.push_back(made);
    trace.push_back("made node " + std::to_string(Index(made)) + " under " + std::to_string(Index(parent)) + " at " +
                    std::to_string(made->x()) + "," + std::to_string(made->y()) + " " + Text(made->content()));
  }

  void Step() {
    if (nodes.empty()) return Create();
    DrawNode* n = AnyNode();
    int op = Rand(0, 11);
    // Written before the change, since operation 7 may delete n.
    trace.push_back("op " + std::to_string(op) + " on node " + std::to_string(Index(n)));
    switch (op) {
      case 0: n->SetPosition(n->x() + Rand(-30, 30), n->y() + Rand(-30, 30)); break;
      case 1: n->SetVisible(!n->draw_visible()); break;
      case 2: n->SetZ(Rand(-2, 3)); break;
      case 3: {
        Rect r = AnyRectIn(60, 50);
        n->SetRect(&r);
        break;
      }
      case 4: {
        Rect r = AnyRectIn(60, 50);
        n->Invalidate(Rand(0, 3) ? &r : nullptr);
        break;
      }
      case 5:
        // A canvas is an image node too but shows its own surface, so it is left out.
        if (auto* image = dynamic_cast<ImageNode*>(n); image && !dynamic_cast<CanvasNode*>(n))
          image->SetSource(Rand(0, 4) ? AnyPicture() : nullptr, nullptr);
        break;
      case 6: Create(); break;
      case 7:
        // The node takes its descendants along, so nodes can still end up empty; the next Step
        // then creates one.
        if (nodes.size() > 3) {
          Forget(n);
          delete n;
        }
        break;
      case 8: n->SetClipChildren(!n->clip_children()); break;
      // The pick may be n itself or a descendant; SetParent refuses those and changes nothing.
      case 9: n->SetParent(AnyParent()); break;
      case 10: n->SetOrigin(Rand(-10, 10), Rand(-10, 10)); break;
      default:
        if (auto* canvas = dynamic_cast<CanvasNode*>(n); canvas && canvas->width() > 0) {
          // Drawing into a canvas, and telling its node which part changed.
          Rect r = AnyRectIn(canvas->width(), canvas->height());
          // Clip and origin are reset so that r means the same pixels to FillRect and to
          // Invalidate. The class name selects the surface's SetOrigin, as the node has one too.
          canvas->DibSurface::SetClip(nullptr);
          canvas->DibSurface::SetOrigin(0, 0);
          canvas->FillRect(&r, 0xFF000000u | uint32_t(Rand(0, 0xFFFFFF)));
          canvas->Invalidate(&r);
        }
        break;
    }
  }

  // The window's 200 x 150 corner against the whole tree drawn afresh.
  void ExpectMatchesFullRedraw(int step) {
    DibSurface fresh(32);
    ASSERT_TRUE(fresh.Create(200, -150));
    window.RenderInto(&fresh, 0, 0, nullptr);
    plat::ClientPixels fb = plat::ClientFramebuffer(main_);
    for (int32_t y = 0; y < 150; ++y)
      for (int32_t x = 0; x < 200; ++x) {
        uint32_t want = PixelAt(fresh, x, y) | 0xFF000000u;
        ASSERT_EQ(fb.pixels[y * fb.stride + x], want)
            << "seed " << seed << ", step " << step << ", pixel " << x << "," << y << "\n"
            << support::JoinTrace(trace);
      }
  }

  GdiWindow window;
  std::vector<std::unique_ptr<DibSurface>> pictures;
  std::vector<DrawNode*> nodes;  // owned by the tree
  uint32_t seed = 0;
  std::vector<std::string> trace;  // what the current seed did, for a failure's message
  std::mt19937 rng;
};

TEST_F(RandomTree, EveryPresentEqualsAFullRedraw) {
  for (seed = 1; seed <= 40; ++seed) {
    rng.seed(seed);
    trace.clear();
    for (int i = 0; i < 6; ++i) Create();
    ASSERT_EQ(window.Present(nullptr, 0), 1);
    for (int step = 0; step < 150; ++step) {
      trace.push_back("step " + std::to_string(step));
      int changes = Rand(1, 3);
      for (int c = 0; c < changes; ++c) Step();
      ASSERT_EQ(window.Present(nullptr, 0), 1);
      ExpectMatchesFullRedraw(step);
      // A failed ASSERT inside the helper leaves just the helper, so the test has to stop here
      // itself.
      if (HasFatalFailure()) return;
    }
    // Start the next seed from an empty root.
    while (!window.children().empty()) {
      DrawNode* n = window.children().back();
      Forget(n);
      delete n;
    }
    ASSERT_EQ(window.Present(nullptr, 0), 1);
    // Step -1 marks the check of the emptied root, where nothing of the deleted nodes may remain.
    ExpectMatchesFullRedraw(-1);
  }
}

// Changes of a clipping parent that move or re-clip its children without moving the parent:
// afterwards the children's last-shown areas must be where they really are, or hiding them
// leaves them on screen.
TEST_F(RandomTree, ChildrenFollowTheirParentsOriginRectangleAndClipping) {
  struct Case {
    const char* name;
    void (*change)(DrawNode* parent);
    // The child picture is 42 by 32. A parent of 50 shows it whole before the origin moves, while
    // one of 10 cuts it until the rectangle grows to 60. In the last case it starts whole and
    // clipping then cuts it to 10 by 10.
    int32_t parent_size;
    int32_t clip;
  };
  const Case cases[] = {
      {"origin", [](DrawNode* p) { p->SetOrigin(30, 5); }, 50, 1},
      {"rectangle",
       [](DrawNode* p) {
         Rect r{0, 0, 60, 60};
         p->SetRect(&r);
       },
       10, 1},
      {"clipping on", [](DrawNode* p) { p->SetClipChildren(1); }, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* parent = new DrawNode(&window);
    Rect box{0, 0, c.parent_size, c.parent_size};
    parent->SetRect(&box);
    parent->SetClipChildren(c.clip);
    parent->SetPosition(10, 10);
    auto* child = new ImageNode(parent, pictures[2].get(), nullptr);
    ASSERT_EQ(window.Present(nullptr, 0), 1);
    ExpectMatchesFullRedraw(0);
    c.change(parent);
    ASSERT_EQ(window.Present(nullptr, 0), 1);
    ExpectMatchesFullRedraw(1);
    // Hiding repaints the child's last-shown area. If the change above left that area out of date,
    // part of the child stays on screen and the next comparison fails.
    child->SetVisible(0);
    ASSERT_EQ(window.Present(nullptr, 0), 1);
    ExpectMatchesFullRedraw(2);
    // Takes the child along, so the next case starts with an empty window.
    delete parent;
    ASSERT_EQ(window.Present(nullptr, 0), 1);
    ExpectMatchesFullRedraw(3);
  }
}

}  // namespace
}  // namespace drawtree
