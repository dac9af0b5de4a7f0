// The drawing tree's nodes: setters and their results, z order, the dirty pass and drawing.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "draw/tree_fixture.h"

namespace drawtree {
namespace {

using DrawNodeTest = TreeTest;

// A picture whose pixel (x, y) is 0xFF000000 | x << 12 | y: every pixel tells where it came from.
std::unique_ptr<DibSurface> CoordinatePicture(int32_t w, int32_t h) {
  // x and y get 12 bits each, so neither may reach 4096 or it runs into its neighbour; pixel (40,
  // 9) reads 0xFF028009. The result is null when the surface cannot be created.
  auto s = std::make_unique<DibSurface>(32);
  if (!s->Create(w, -h)) return nullptr;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) reinterpret_cast<uint32_t*>(s->view().Row(y))[x] = 0xFF000000u | x << 12 | y;
  return s;
}

// SetVisible, SetZ, SetClipChildren, SetParent and SetSource report what was there before.
// SetPosition returns 1 even when the position stays the same, so its result does not tell whether
// the node moved; the change flags do.
TEST_F(DrawNodeTest, SettersReturnThePreviousValueOrOne) {
  DrawNode root(nullptr);
  auto* child = new DrawNode(&root);
  auto* other = new DrawNode(&root);
  auto* grandchild = new DrawNode(child);
  DrawNode::CollectAll(&root, 1, 1);  // clears the change flags of the insertions

  EXPECT_EQ(child->SetVisible(1), 1);
  EXPECT_EQ(child->change_flags(), 0u);
  EXPECT_EQ(child->SetVisible(0), 1);
  EXPECT_EQ(child->change_flags(), uint32_t(kDrawChanged | kDrawVisibilityChanged));
  EXPECT_EQ(child->SetVisible(0), 0);
  EXPECT_EQ(child->SetVisible(1), 0);

  EXPECT_EQ(other->SetPosition(0, 0), 1);
  EXPECT_EQ(other->change_flags(), 0u);
  EXPECT_EQ(other->SetPosition(5, -6), 1);
  EXPECT_EQ(other->change_flags(), uint32_t(kDrawChanged | kDrawMoved));
  EXPECT_EQ(grandchild->SetOrigin(3, 4), 1);
  EXPECT_EQ(grandchild->change_flags(), uint32_t(kDrawChanged | kDrawMoved)) << "the origin moves the node";
  EXPECT_EQ(other->SetZ(7), 0);
  EXPECT_EQ(other->SetZ(9), 7);
  EXPECT_EQ(other->SetZ(9), 9);
  EXPECT_EQ(root.SetZ(5), 0) << "a node without a parent keeps its z";
  EXPECT_EQ(root.z(), 0);
  Rect r{1, 2, 30, 40};
  EXPECT_EQ(other->SetRect(&r), 1);
  EXPECT_EQ(other->content(), r);
  // Left 10 lies beyond right 5. Such an inverted rectangle is stored as the empty Rect{}, so
  // content() does not hand a negative width to later code.
  Rect negative{10, 0, 5, 10};
  EXPECT_EQ(other->SetRect(&negative), 1);
  EXPECT_EQ(other->content(), Rect{});
  EXPECT_EQ(other->SetClipChildren(0), 1);
  EXPECT_EQ(other->SetClipChildren(1), 0);

  // SetParent: the old parent; refused (null, nothing changes) for itself, null and descendants.
  EXPECT_EQ(grandchild->SetParent(child), child);
  EXPECT_EQ(grandchild->SetParent(grandchild), nullptr);
  EXPECT_EQ(grandchild->SetParent(nullptr), nullptr);
  // grandchild sits below child, so accepting this would close a loop that root no longer reaches.
  EXPECT_EQ(child->SetParent(grandchild), nullptr);
  EXPECT_EQ(grandchild->draw_parent(), child);
  // The move updates both parents' lists at once, without waiting for a dirty pass.
  EXPECT_EQ(grandchild->SetParent(other), child);
  EXPECT_EQ(grandchild->draw_parent(), other);
  EXPECT_TRUE(child->children().empty());
  EXPECT_EQ(other->children().size(), 1u);

  EXPECT_EQ(DrawNode::RemoveChild(nullptr, child), 0) << "no parent: nothing to do";
  EXPECT_EQ(DrawNode::RemoveChild(child, other), 0) << "not a child";

  auto picture = SolidPicture(4, 4, 0xFF112233);
  ImageNode image(nullptr, picture.get(), nullptr);
  EXPECT_EQ(image.content(), (Rect{0, 0, 4, 4}));
  EXPECT_EQ(image.SetSource(nullptr, nullptr), picture.get());
  EXPECT_EQ(image.content(), Rect{}) << "no source: an empty node";
  DrawParams params;
  params.flags = kDrawOpacity;
  // In both calls the result equals the second argument, 0 and then 1. Null parameters do not mean
  // "leave as is": they reset the flags to 0.
  EXPECT_EQ(image.SetDrawParams(&params, 0), 0);
  EXPECT_EQ(image.SetDrawParams(nullptr, 1), 1);
  EXPECT_EQ(image.draw_params().flags, 0u);
}

TEST_F(DrawNodeTest, ChildrenAreOrderedByZWithEqualZInInsertionOrder) {
  DrawNode root(nullptr);
  Rect area{0, 0, 100, 100};
  root.SetRect(&area);
  const int32_t zs[] = {2, 0, 1, 0, 2, 1, -3};
  std::vector<DrawNode*> made;
  for (int32_t z : zs) {
    made.push_back(new DrawNode(&root));
    made.back()->SetZ(z);
  }
  root.UpdateDirty(nullptr, 1);
  // By z the list reads -3, 0, 0, 1, 1, 2, 2. Equal values keep the order of creation (1 before 3,
  // 2 before 5, 0 before 4), which an unstable sort would not guarantee.
  std::vector<DrawNode*> expected = {made[6], made[1], made[3], made[2], made[5], made[0], made[4]};
  EXPECT_EQ(root.children(), expected);
  made[6]->SetZ(5);  // only a z change sorts again
  root.UpdateDirty(nullptr, 1);
  EXPECT_EQ(root.children().back(), made[6]);
}

// Blue is created first but has the highest z, so drawing in insertion order would fail. The test
// calls no UpdateDirty before RenderInto, which has to get the order right by itself.
TEST_F(DrawNodeTest, HigherZDrawsOverLowerWhateverTheInsertionOrder) {
  auto red = SolidPicture(8, 8, 0xFFFF0000), green = SolidPicture(8, 8, 0xFF00FF00),
       blue = SolidPicture(8, 8, 0xFF0000FF);
  DrawNode root(nullptr);
  Rect area{0, 0, 16, 16};
  root.SetRect(&area);
  auto* b = new ImageNode(&root, blue.get(), nullptr);
  auto* r = new ImageNode(&root, red.get(), nullptr);
  auto* g = new ImageNode(&root, green.get(), nullptr);
  r->SetZ(0);
  g->SetZ(1);
  b->SetZ(2);
  g->SetPosition(2, 0);
  b->SetPosition(4, 0);
  auto target = SolidPicture(16, 16, 0);
  root.RenderInto(target.get(), 0, 0, nullptr);
  // The squares are 8 wide and start at x 0, 2 and 4. Column 1 holds red alone, 3 red and green, 5
  // all three; 11 is blue's last column (4 + 8 - 1) and 12 keeps the target's 0.
  EXPECT_EQ(PixelAt(*target, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(*target, 3, 1), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(*target, 5, 1), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(*target, 11, 1), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(*target, 12, 1), 0u);
}

TEST_F(DrawNodeTest, DirtyPassReportsOldAndNewPlaces) {
  DrawNode root(nullptr);
  Rect area{0, 0, 200, 150};
  root.SetRect(&area);
  auto picture = SolidPicture(20, 20, 0xFF808080);
  auto* image = new ImageNode(&root, picture.get(), nullptr);
  image->SetPosition(10, 10);
  RecordingMap map;
  EXPECT_EQ(root.UpdateDirty(&map, 1), 1);
  EXPECT_EQ(Text(map.rects), "{0,0,200,150}{10,10,30,30}");
  map.rects.clear();
  EXPECT_EQ(root.UpdateDirty(&map, 1), 0) << "nothing changed";
  EXPECT_TRUE(map.rects.empty());

  image->SetPosition(50, 12);
  root.UpdateDirty(&map, 1);
  // The old place is reported along with the new one, so that what lay under the image is
  // repainted; without it a copy would stay at (10, 10).
  EXPECT_EQ(Text(map.rects), "{10,10,30,30}{50,12,70,32}");
  map.rects.clear();

  // Invalidating part of the content: only the part inside is redrawn.
  Rect partly{10, 15, 40, 40};
  // The rectangle is in the node's own coordinates. Cut to the 20 by 20 content it is
  // {10,15,20,20}, and the position (50, 12) moves it to {60,27,70,32}.
  image->Invalidate(&partly);
  root.UpdateDirty(&map, 1);
  EXPECT_EQ(Text(map.rects), "{60,27,70,32}");
  EXPECT_EQ(image->last_shown(), (Rect{50, 12, 70, 32})) << "a partial redraw keeps the last-shown area";
  map.rects.clear();

  image->SetVisible(0);
  root.UpdateDirty(&map, 1);
  EXPECT_EQ(Text(map.rects), "{50,12,70,32}");
  map.rects.clear();
  image->SetVisible(1);
  root.UpdateDirty(&map, 1);
  // The same rectangle arrives twice: repeats are passed on unmerged, so a map has to cope with
  // them.
  EXPECT_EQ(Text(map.rects), "{50,12,70,32}{50,12,70,32}");
  map.rects.clear();

  // The node no longer exists when the next pass runs, so its last-shown area has to be saved
  // outside it during the deletion.
  delete image;  // the area it occupied is repainted
  root.UpdateDirty(&map, 1);
  EXPECT_EQ(Text(map.rects), "{50,12,70,32}");
}

TEST_F(DrawNodeTest, NodeOutsideItsParentsClipHasNothingShownAndSkipsItsChildren) {
  DrawNode root(nullptr);
  Rect area{0, 0, 200, 150};
  root.SetRect(&area);
  auto* far_away = new DrawNode(&root);
  Rect box{0, 0, 50, 50};
  far_away->SetRect(&box);
  // The box lands at x 300 to 350, right of root's 200 columns. As the node clips its children,
  // nothing below it can show and the walk may skip them.
  far_away->SetPosition(300, 10);
  auto* child = new DrawNode(far_away);
  child->SetRect(&box);
  RecordingMap map;
  root.UpdateDirty(&map, 1);
  map.rects.clear();
  EXPECT_EQ(far_away->last_shown(), Rect{});
  child->Invalidate(nullptr);
  // No change is reported, yet the child's request is not lost: its invalid area stays set.
  EXPECT_EQ(root.UpdateDirty(&map, 1), 0);
  EXPECT_FALSE(child->invalid() == Rect{}) << "the child was not visited";
  // Without clipping its children, the child is visited and shown where it lands.
  far_away->SetClipChildren(0);
  // 300 - 200 puts the child at x 100, inside root although its parent is still outside. It was
  // not shown before, so there is no old place to report.
  child->SetPosition(-200, 0);
  root.UpdateDirty(&map, 1);
  EXPECT_EQ(Text(map.rects), "{100,10,150,60}");
}

// Counts the hook calls of the dirty pass.
class HookedNode : public DrawNode {
 public:
  using DrawNode::DrawNode;
  void OnUpdate() override { ++updates; }
  void OnInvalidated() override { ++invalidations; }
  int updates = 0, invalidations = 0;
};

TEST_F(DrawNodeTest, HooksRunOnVisitedNodesAndOnceAfterAnInvalidation) {
  DrawNode root(nullptr);
  Rect area{0, 0, 64, 64};
  root.SetRect(&area);
  auto* node = new HookedNode(&root);
  Rect box{0, 0, 8, 8};
  node->SetRect(&box);
  RecordingMap map;
  root.UpdateDirty(&map, 1);
  root.UpdateDirty(&map, 0);  // forced: no update hook
  EXPECT_EQ(node->updates, 1);
  EXPECT_EQ(node->invalidations, 0) << "a change is no invalidation";
  node->Invalidate(nullptr);
  root.UpdateDirty(&map, 1);
  // A pass with nothing left to do still runs the update hook. updates thus counts passes one,
  // three and four, while invalidations stays at 1.
  root.UpdateDirty(&map, 1);
  EXPECT_EQ(node->invalidations, 1);
  EXPECT_EQ(node->updates, 3);
}

// A node whose hooks run what a test gives them and count the visits.
class ScriptedNode : public DrawNode {
 public:
  using DrawNode::DrawNode;
  void OnUpdate() override {
    ++updates;
    // exchange empties the member first, so the script runs once even if the hook is entered
    // again. The callable then lives in a temporary, which the script cannot destroy by changing
    // or deleting its node.
    if (on_update) std::exchange(on_update, nullptr)();
  }
  int32_t Draw(DibSurface*, const Rect*) override {
    ++draws;
    if (on_draw) std::exchange(on_draw, nullptr)();
    return 1;
  }
  std::function<void()> on_update, on_draw;
  int updates = 0, draws = 0;
};

TEST_F(DrawNodeTest, HooksMayAddRemoveAndDeleteOtherNodesDuringTheWalk) {
  auto strip = SolidPicture(64, 64, 0);
  using Change = std::function<void(DrawNode * root, std::vector<ScriptedNode*> & kids)>;
  struct Case {
    const char* what;
    int changer;  // the child whose hook changes the tree
    bool in_draw;
    Change change;
    // Deleted children are left out, because their pointers in kids dangle afterwards. When child
    // 1's hook deletes child 0, child 2 slides from index 2 to 1, and a walk by plain index would
    // step over it.
    std::vector<int> visited_once;  // children the walk must reach exactly once
    size_t children_after;
  } cases[] = {
      {"adds siblings",
       0,
       false,
       [](DrawNode* root, auto&) {
         for (int i = 0; i < 8; ++i) new DrawNode(root);  // the array grows and moves
       },
       {0, 1, 2},
       11},
      {"deletes a later sibling", 0, true, [](DrawNode*, auto& kids) { delete kids[1]; }, {0, 2}, 2},
      {"deletes an earlier sibling", 1, false, [](DrawNode*, auto& kids) { delete kids[0]; }, {1, 2}, 2},
      {"moves itself behind the others",
       0,
       true,
       [](DrawNode* root, auto& kids) {
         // Sorting right here turns the order 0, 1, 2 into 1, 2, 0 while child 0 is being drawn. A
         // plain index moving on to 1 would miss child 1 and draw child 0 again.
         kids[0]->SetZ(5);
         DrawNode::SortChildren(root, 1);
       },
       {0, 1, 2},
       3},
  };
  for (const Case& c : cases) {
    DrawNode root(nullptr);
    Rect area{0, 0, 64, 64};
    root.SetRect(&area);
    std::vector<ScriptedNode*> kids;
    for (int i = 0; i < 3; ++i) {
      kids.push_back(new ScriptedNode(&root));
      Rect box{0, 0, 8, 8};
      kids.back()->SetRect(&box);
    }
    ScriptedNode* changer = kids[size_t(c.changer)];
    (c.in_draw ? changer->on_draw : changer->on_update) = [&] { c.change(&root, kids); };
    RecordingMap map;
    root.UpdateDirty(&map, 1);
    if (c.in_draw) root.RenderInto(strip.get(), 0, 0, nullptr);
    for (int i : c.visited_once) {
      const ScriptedNode* k = kids[size_t(i)];
      EXPECT_EQ(c.in_draw ? k->draws : k->updates, 1) << c.what << ": child " << i;
    }
    EXPECT_EQ(root.children().size(), c.children_after) << c.what;
  }
}

// Deletes the parent of the node whose update hook runs: a node the walk is inside.
void DeleteAParentFromItsChildsHook() {
  DrawNode root(nullptr);
  Rect area{0, 0, 64, 64};
  root.SetRect(&area);
  auto* parent = new DrawNode(&root);
  parent->SetRect(&area);
  auto* child = new ScriptedNode(parent);
  child->SetRect(&area);
  // When this hook runs, the walk has gone from root into parent and on to child; if the delete
  // went through, it would return into a freed node.
  child->on_update = [parent] { delete parent; };
  RecordingMap map;
  root.UpdateDirty(&map, 1);
}

// EXPECT_DEATH runs the call in a child process and matches the text against its error output, so
// the abort does not end the test run.
TEST_F(DrawNodeTest, AHookDeletingANodeTheWalkIsInsideIsRefused) {
  EXPECT_DEATH(DeleteAParentFromItsChildsHook(), "deleted while the tree walk is inside it");
}

TEST_F(DrawNodeTest, RenderIntoPlacesTheRectangleAtTheStripOrigin) {
  auto picture = CoordinatePicture(200, 150);
  DrawNode root(nullptr);
  Rect area{0, 0, 200, 150};
  root.SetRect(&area);
  new ImageNode(&root, picture.get(), nullptr);
  auto strip = SolidPicture(640, 8, 0x12345678);
  // The part is 32 by 8 and its corner goes to the strip's (0, 0), which must therefore read
  // 0xFF020008. The loop below also checks column 32, the first one past the part, for the
  // untouched fill.
  Rect part{32, 8, 64, 16};
  root.RenderInto(strip.get(), 0, 0, &part);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 33; ++x)
      ASSERT_EQ(PixelAt(*strip, x, y), x < 32 ? 0xFF000000u | uint32_t(x + 32) << 12 | uint32_t(y + 8) : 0x12345678u)
          << x << "," << y;
  EXPECT_EQ(strip->origin_x(), 0);
  EXPECT_EQ(strip->clip(), (Rect{0, 0, 640, 8})) << "origin and clip are put back";
}

TEST_F(DrawNodeTest, NodesAtTheEndsOfTheCoordinateRangeStayOffScreen) {
  auto picture = CoordinatePicture(20, 10);
  DrawNode root(nullptr);
  Rect area{0, 0, 200, 150};
  root.SetRect(&area);
  auto* high = new ImageNode(&root, picture.get(), nullptr);
  // In 32 bits, INT32_MAX - 5 plus the width of 20 would wrap to INT32_MIN + 14, a right edge far
  // left of the left one. Adding the child's INT32_MAX would even wrap to x = -7, close to the
  // screen.
  high->SetPosition(INT32_MAX - 5, INT32_MAX);
  high->SetOrigin(INT32_MAX, 7);
  // With clipping on, the walk would skip the child of this off-screen node and the sums over two
  // levels would go untested.
  high->SetClipChildren(0);
  auto* below_high = new ImageNode(high, picture.get(), nullptr);
  below_high->SetPosition(INT32_MAX, 3);
  auto* low = new ImageNode(&root, picture.get(), nullptr);
  low->SetPosition(INT32_MIN + 5, INT32_MIN);
  low->SetOrigin(INT32_MIN, -7);
  low->SetClipChildren(0);
  new ImageNode(low, picture.get(), nullptr);
  auto* shown = new ImageNode(&root, picture.get(), nullptr);
  shown->SetPosition(30, 40);
  EXPECT_EQ(root.UpdateDirty(nullptr, 1), 1);
  EXPECT_EQ(high->last_shown(), Rect{});
  EXPECT_EQ(low->last_shown(), Rect{});
  EXPECT_EQ(shown->last_shown(), (Rect{30, 40, 50, 50}));
  auto target = SolidPicture(200, 150, 0x12345678);
  root.RenderInto(target.get(), 0, 0, nullptr);
  for (int32_t y = 0; y < 150; ++y)
    for (int32_t x = 0; x < 200; ++x) {
      const bool inside = x >= 30 && x < 50 && y >= 40 && y < 50;
      ASSERT_EQ(PixelAt(*target, x, y), inside ? 0xFF000000u | uint32_t(x - 30) << 12 | uint32_t(y - 40) : 0x12345678u)
          << x << "," << y;
    }
}

TEST_F(DrawNodeTest, ClippingParentsCutTheirChildrenAndImageNodesWithoutSourceDrawNothing) {
  auto picture = SolidPicture(40, 40, 0xFF00FF00);
  DrawNode root(nullptr);
  Rect area{0, 0, 64, 64};
  root.SetRect(&area);
  auto* frame = new DrawNode(&root);
  Rect box{0, 0, 10, 10};
  frame->SetRect(&box);
  frame->SetPosition(4, 4);
  new ImageNode(frame, picture.get(), nullptr);
  auto* empty = new ImageNode(&root, nullptr, nullptr);
  Rect some{0, 0, 30, 30};
  empty->SetRect(&some);  // content, but nothing to show it from
  empty->SetPosition(30, 30);
  auto target = SolidPicture(64, 64, 0xFF000000);
  root.RenderInto(target.get(), 0, 0, nullptr);
  // The frame covers 4 up to 14, so 13 is its last row and column, although the picture would go
  // on to 44.
  EXPECT_EQ(PixelAt(*target, 4, 4), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(*target, 13, 13), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(*target, 14, 14), 0xFF000000u) << "clipped to the parent";
  EXPECT_EQ(PixelAt(*target, 40, 40), 0xFF000000u);
  // Unclipped, the picture reaches (40, 40). The node without a source covers that pixel too and
  // comes later at equal z, so green there shows that it painted nothing.
  frame->SetClipChildren(0);
  root.RenderInto(target.get(), 0, 0, nullptr);
  EXPECT_EQ(PixelAt(*target, 40, 40), 0xFF00FF00u);
}

TEST_F(DrawNodeTest, CanvasNodeShowsItsOwnSurfaceAndDiesThroughEitherPart) {
  auto* canvas = new CanvasNode(nullptr, 32);
  EXPECT_EQ(canvas->content(), Rect{});
  ASSERT_EQ(canvas->Create(6, 5), 1);
  EXPECT_EQ(canvas->content(), (Rect{0, 0, 6, 5}));
  auto other = SolidPicture(2, 2, 0);
  Rect part{1, 1, 3, 3};
  canvas->SetSource(other.get(), &part);
  EXPECT_EQ(canvas->source(), static_cast<DibSurface*>(canvas));
  EXPECT_EQ(canvas->content(), part);
  // A canvas is both a surface and a node, and deleting it through either base pointer needs a
  // virtual destructor in both. It has no parent, so the test has to delete it itself.
  DibSurface* as_surface = canvas;
  delete as_surface;
  auto* again = new CanvasNode(nullptr, 32);
  DrawNode* as_node = again;
  delete as_node;
}

}  // namespace
}  // namespace drawtree
