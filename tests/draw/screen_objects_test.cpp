// The composite screen objects: adoption links drawables, scene order becomes z, transforms
// move the pictures, visibility follows the scene flag, and destruction frees each object once.
#include "draw/screen_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "draw/tree_fixture.h"
#include "support/client_picture.h"

namespace drawtree {
namespace {

// The tests build a small scene under a window object, present it into the platform's client area,
// and check both the links between drawables and the pixels that come out. AttachRoot has to run
// before the first Present, because it makes the window and ties the root to it. Objects made with
// new belong to the parent that adopts them, so a test deletes one by hand only after taking it
// out of the scene. The coloured pictures stay with the fixture, and image objects merely point at
// them. After each change a further Present is needed before Shown can see it.
class ScreenObjects : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    red = SolidPicture(40, 30, 0xFFE00000);
    green = SolidPicture(40, 30, 0xFF00E000);
    blue = SolidPicture(40, 30, 0xFF0000E0);
  }
  void TearDown() override {
    // Runs before the base teardown, so the objects go while the fixture's pictures and the base
    // fixture's state are still there.
    root.Close();  // destroys every adopted object
    TreeTest::TearDown();
  }
  // Asks for the framebuffer again at each call, so it reads what the latest Present left. The
  // stride counts pixels here, not bytes, and the coordinates are not checked against the client
  // size.
  uint32_t Shown(int32_t x, int32_t y) {
    plat::ClientPixels fb = plat::ClientFramebuffer(main_);
    return fb.pixels[y * fb.stride + x];
  }
  void AttachRoot() {
    ASSERT_NE(MakeMainWindow(), nullptr);
    ASSERT_EQ(root.Attach(main_), 1);
    // Opaque black, so 0xFF000000 in the tests below means that no picture covers the pixel.
    root.SetBackgroundColor(0xFF000000);
  }

  // Members are destroyed in reverse order, so root, declared after the pictures, goes before
  // them.
  std::unique_ptr<DibSurface> red, green, blue;
  WindowObject root;
};

TEST_F(ScreenObjects, AdoptionOrderIsDrawingOrder) {
  AttachRoot();
  auto* a = new ImageObject(red.get(), nullptr);
  auto* b = new ImageObject(green.get(), nullptr);
  auto* c = new ImageObject(blue.get(), nullptr);
  a->SetPosition(0.0f, 0.0f);
  b->SetPosition(10.0f, 5.0f);
  c->SetPosition(20.0f, 10.0f);
  root.Adopt(a);
  root.Adopt(b);
  root.Adopt(c);
  ASSERT_EQ(root.draw_root()->children().size(), 3u);
  EXPECT_EQ(a->drawable()->draw_parent(), root.draw_root());
  EXPECT_EQ(a->drawable()->z(), 0);
  EXPECT_EQ(b->drawable()->z(), 1);
  EXPECT_EQ(c->drawable()->z(), 2);
  ASSERT_EQ(root.Present(nullptr, 0), 1);
  // The pictures are 40 x 30 and start at (0,0), (10,5) and (20,10). So (5,2) lies in A alone,
  // (15,7) in A and B, and (25,12) in all three, where the highest z wins.
  EXPECT_EQ(Shown(5, 2), 0xFFE00000u);
  EXPECT_EQ(Shown(15, 7), 0xFF00E000u);
  EXPECT_EQ(Shown(25, 12), 0xFF0000E0u) << "C covers B covers A";

  // The scene order, not the adoption order, sets z: moving A in front of B renumbers all.
  root.AddChild(c, a);
  // The scene order is now C, A, B, and this message turns it into z 0, 1, 2. B then has the
  // highest z, which is why (25,12) turns green.
  root.OnMessage(kDrawLinkRenumber, MessageArg(0), MessageArg(0));
  EXPECT_EQ(c->drawable()->z(), 0);
  EXPECT_EQ(a->drawable()->z(), 1);
  EXPECT_EQ(b->drawable()->z(), 2);
  root.Present(nullptr, 0);
  EXPECT_EQ(Shown(25, 12), 0xFF00E000u);

  // Sets z directly and leaves the scene order alone. The value need not be next in sequence: 5
  // simply beats B's 2.
  c->OnMessage(kDrawLinkZ, 5, 0);
  EXPECT_EQ(c->drawable()->z(), 5);
  root.Present(nullptr, 0);
  EXPECT_EQ(Shown(25, 12), 0xFF0000E0u);
}

TEST_F(ScreenObjects, GroupsLinkTheirSubtreeWhenTheyAreAdopted) {
  auto* group = new NodeObject;
  // With clipping off, children may draw outside the group's own rectangle. That rectangle is
  // empty, so clipping to it would hide everything in the group.
  EXPECT_EQ(group->drawable()->clip_children(), 0);
  auto* picture = new ImageObject(red.get(), nullptr);
  picture->SetPosition(5.0f, 5.0f);
  group->Adopt(picture);
  EXPECT_EQ(picture->drawable()->draw_parent(), group->drawable());
  EXPECT_EQ(group->drawable()->draw_parent(), nullptr) << "not in the window yet";
  AttachRoot();
  root.Adopt(group);
  EXPECT_EQ(group->drawable()->draw_parent(), root.draw_root());
  // The picture sits at 100 + 5, 50 + 5 = (105,55), and its last pixel is at 105 + 39, 55 + 29 =
  // (144,84). The group moves before the first Present, so (5,5) was never painted red.
  group->SetPosition(100.0f, 50.0f);
  ASSERT_EQ(root.Present(nullptr, 0), 1);
  EXPECT_EQ(Shown(105, 55), 0xFFE00000u) << "the group's transform moves its pictures";
  EXPECT_EQ(Shown(144, 84), 0xFFE00000u) << "drawn outside the group's empty rectangle";
  EXPECT_EQ(Shown(5, 5), 0xFF000000u);

  // A plain scene group ignores the link: the picture has no drawing parent.
  TransformGroup plain;
  auto* orphan = new ImageObject(green.get(), nullptr);
  plain.Adopt(orphan);
  EXPECT_EQ(orphan->drawable()->draw_parent(), nullptr);
  plain.Close();
}

TEST_F(ScreenObjects, PositionsAreTruncatedAndClamped) {
  ImageObject picture(red.get(), nullptr);
  // The drawable takes whole pixels cut toward zero, so -3.7 becomes -3 where rounding down would
  // give -4. The float position keeps its fraction, so reading it back gives what was set.
  picture.SetPosition(10.9f, -3.7f);
  EXPECT_EQ(picture.drawable()->x(), 10);
  EXPECT_EQ(picture.drawable()->y(), -3);
  EXPECT_FLOAT_EQ(picture.position.x, 10.9f);
  EXPECT_FLOAT_EQ(picture.position.y, -3.7f);
  Point p{7, -8};
  // The overload taking a point returns the pointer it was given.
  EXPECT_EQ(picture.SetPosition(&p), &p);
  EXPECT_EQ(picture.drawable()->x(), 7);
  EXPECT_EQ(picture.drawable()->y(), -8);
  // Converting a float outside the int32_t range is undefined in C++, so large values must be
  // clamped to the ends first, and NaN needs an answer of its own, which is 0. The largest float
  // below 2^31 is 2147483520; it still fits and must come through unchanged.
  picture.SetPosition(1e20f, -1e20f);
  EXPECT_EQ(picture.drawable()->x(), INT32_MAX);
  EXPECT_EQ(picture.drawable()->y(), INT32_MIN);
  picture.SetPosition(std::numeric_limits<float>::quiet_NaN(), 2147483520.0f);
  EXPECT_EQ(picture.drawable()->x(), 0);
  EXPECT_EQ(picture.drawable()->y(), 2147483520);
  // The drawable's own setter keeps the transform in step.
  DrawNode* as_drawable = picture.drawable();
  // Called through the DrawNode type, the setter still has to write the transform's position.
  // Otherwise the two would disagree about where the picture is.
  as_drawable->SetPosition(3, 4);
  EXPECT_FLOAT_EQ(picture.position.x, 3.0f);
  EXPECT_EQ(TruncatePosition(-0.99f), 0);
}

TEST_F(ScreenObjects, VisibleFlagAloneShowsAndHidesThePicture) {
  AttachRoot();
  auto* picture = new ImageObject(red.get(), nullptr);
  auto* canvas = new CanvasObject(20, 10);
  auto* group = new NodeObject;
  root.Adopt(picture);
  root.Adopt(canvas);
  root.Adopt(group);
  root.Present(nullptr, 0);
  // This point lies inside the 40 x 30 picture but outside the 20 x 10 canvas above it, so only
  // the picture decides its colour.
  EXPECT_EQ(Shown(30, 20), 0xFFE00000u);
  picture->Hide();
  EXPECT_EQ(picture->drawable()->draw_visible(), 0);
  EXPECT_FALSE(picture->visible());
  root.Present(nullptr, 0);
  EXPECT_EQ(Shown(30, 20), 0xFF000000u) << "the area is repainted";
  // The drawable follows only a call that names kNodeVisible by itself. Here the scene says
  // visible while the drawable stays hidden, and the single-flag call below brings them together
  // although the scene flag is already set.
  picture->SetFlags(3, 1);  // two flags at once: the scene only
  EXPECT_TRUE(picture->visible());
  EXPECT_EQ(picture->drawable()->draw_visible(), 0);
  picture->SetFlags(kNodeVisible, 1);
  EXPECT_EQ(picture->drawable()->draw_visible(), 1);
  canvas->Hide();
  group->Hide();
  EXPECT_EQ(canvas->drawable()->draw_visible(), 0);
  EXPECT_EQ(group->drawable()->draw_visible(), 0);
}

TEST_F(ScreenObjects, CanvasObjectsDrawTheirOwnPixels) {
  AttachRoot();
  auto* canvas = new CanvasObject(20, 10);
  // A canvas without area is allowed. It has an empty content rectangle and can be adopted and
  // presented like any other.
  auto* empty = new CanvasObject(0, 0);
  EXPECT_EQ(empty->drawable()->content(), Rect{});
  EXPECT_EQ(canvas->drawable()->content(), (Rect{0, 0, 20, 10}));
  root.Adopt(canvas);
  root.Adopt(empty);
  canvas->SetPosition(50.0f, 60.0f);
  root.Present(nullptr, 0);
  Rect part{0, 0, 5, 5};
  canvas->surface()->FillRect(&part, 0xFF123456);
  // Filling the surface does not by itself mark anything dirty in this test, so the changed part
  // is reported here, in the canvas's own coordinates.
  canvas->drawable()->Invalidate(&part);
  plat::TakeCallLog();
  root.Present(nullptr, 0);
  // The part covers x 50 to 54 and y 60 to 64 in the window. Blits go out in blocks of 32 x 8: the
  // columns fall in the block at 32, and the rows in the blocks at 56 and 64, because row 64 just
  // reaches the second.
  EXPECT_EQ(support::JoinTrace(WindowBlits()), "32,56 32x8 from 0,0\n32,64 32x8 from 0,0\n");
  EXPECT_EQ(Shown(52, 62), 0xFF123456u);
  EXPECT_EQ(Shown(56, 62), 0xFF000000u) << "the canvas is transparent black elsewhere, copied as it is";
}

TEST_F(ScreenObjects, DestroyingAGroupFreesEveryObjectOnce) {
  AttachRoot();
  // Through Destroy: the scene children go first, each removing its own drawable.
  auto* group = new NodeObject;
  root.Adopt(group);
  group->Adopt(new ImageObject(red.get(), nullptr));
  group->Adopt(new CanvasObject(8, 8));
  root.Present(nullptr, 0);
  group->Destroy();
  EXPECT_TRUE(root.draw_root()->children().empty());
  // A bare delete of a group that still has children: its drawable only unlinks theirs, and
  // the scene part then deletes them (each exactly once; the sanitizer build checks).
  auto* other = new NodeObject;
  root.Adopt(other);
  auto* inner = new NodeObject;
  other->Adopt(inner);
  inner->Adopt(new ImageObject(green.get(), nullptr));
  other->Adopt(new ImageObject(blue.get(), nullptr));
  root.Present(nullptr, 0);
  // Takes the subtree out of the root before the delete. The nested inner group makes the delete
  // work through two levels.
  root.RemoveChild(other);
  delete other;
  EXPECT_TRUE(root.draw_root()->children().empty());
  // Presenting again walks the drawables that are left, so a link to a freed one would show up
  // here, and the area of the deleted pictures must return to the background.
  ASSERT_EQ(root.Present(nullptr, 0), 1);
  EXPECT_EQ(Shown(10, 10), 0xFF000000u);
}

// A composed scene like the game's: a background, two pictures with alpha, a canvas with a
// frame, inside a group moved by its transform.
TEST_F(ScreenObjects, ComposedSceneMatchesItsGoldenPicture) {
  AttachRoot();
  auto background = std::make_unique<DibSurface>(32);
  ASSERT_TRUE(background->Create(800, -600));
  // Red grows from 0 to 255 across and green from 0 to 255 down, over a fixed blue of 0x40.
  // Dividing by 799 and 599 makes the last column and row reach exactly 255.
  for (int32_t y = 0; y < 600; ++y)
    for (int32_t x = 0; x < 800; ++x)
      reinterpret_cast<uint32_t*>(background->view().Row(y))[x] =
          0xFF000000u | uint32_t(x * 255 / 799) << 16 | uint32_t(y * 255 / 599) << 8 | 0x40;
  auto disc = std::make_unique<DibSurface>(32);
  ASSERT_TRUE(disc->Create(120, -120));
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 120; ++x) {
      int32_t dx = x - 60, dy = y - 60;
      // Alpha falls with the square of the distance: 255 at the centre, 255 - 63 = 192 at 30
      // pixels, and 0 from 60 pixels on. The strict comparison keeps the subtraction from going
      // below 1 inside the disc.
      uint32_t a = dx * dx + dy * dy < 3600 ? uint32_t(255 - (dx * dx + dy * dy) * 255 / 3600) : 0;
      reinterpret_cast<uint32_t*>(disc->view().Row(y))[x] = a << 24 | 0xFFFFFF;
    }
  DrawParams alpha;
  alpha.flags = kDrawPerPixelWeight;
  auto* back = new ImageObject(background.get(), nullptr);
  auto* layer = new NodeObject;
  auto* glow = new ImageObject(disc.get(), nullptr);
  auto* half = new ImageObject(disc.get(), nullptr);
  auto* text_box = new CanvasObject(300, 80);
  root.Adopt(back);
  root.Adopt(layer);
  layer->Adopt(glow);
  layer->Adopt(half);
  layer->Adopt(text_box);
  glow->drawable()->SetDrawParams(&alpha, 1);
  // Starts from a copy, so the second disc keeps the per-pixel weight and adds an overall opacity
  // of 128. Both image objects share the one disc surface.
  DrawParams faint = alpha;
  faint.flags |= kDrawOpacity;
  faint.opacity = 128;
  half->drawable()->SetDrawParams(&faint, 1);
  text_box->surface()->FillRect(nullptr, 0xFF101030);
  Rect inner{4, 4, 296, 76};
  text_box->surface()->FillRect(&inner, 0xFF303070);
  layer->SetPosition(100.5f, 80.25f);
  glow->SetPosition(0.0f, 0.0f);
  half->SetPosition(90.0f, 30.0f);
  text_box->SetPosition(50.0f, 380.0f);
  ASSERT_EQ(root.Present(nullptr, 0), 1);
  support::ExpectClientMatchesGolden("drawtree/composed_scene");
  // Moving the group and hiding one picture: the dirty tiles give the same picture as a full
  // redraw would.
  layer->SetPosition(300.0f, 100.0f);
  half->Hide();
  ASSERT_EQ(root.Present(nullptr, 0), 1);
  support::ExpectClientMatchesGolden("drawtree/composed_scene_moved");
  // Copied because the next Present writes to the same framebuffer. Taking 800 * 600 pixels in one
  // run relies on a stride of 800.
  std::vector<uint32_t> incremental(plat::ClientFramebuffer(main_).pixels,
                                    plat::ClientFramebuffer(main_).pixels + 800 * 600);
  ASSERT_EQ(root.Present(nullptr, 1), 1);
  plat::ClientPixels fb = plat::ClientFramebuffer(main_);
  EXPECT_TRUE(std::equal(incremental.begin(), incremental.end(), fb.pixels));
}

}  // namespace
}  // namespace drawtree
