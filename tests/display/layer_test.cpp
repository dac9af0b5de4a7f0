// The 16-bit layer: the dirty-rectangle list in both modes, sprites' rectangles in the update
// pass, hiding, closing, the hit test, and the Screen's frames, skipping, cursor and release.
#include "display/layer.h"

#include <gtest/gtest.h>

#include "base/input.h"
#include "blit16/blit_tables.h"
#include "display/display_device.h"
#include "display/screen.h"
#include "display_fixture.h"

namespace {

// A list that was only constructed already works in mode 0. The two squares become {0, 0, 30, 30},
// which also takes in the corners that neither of them covers.
TEST(RectListTest, ModeZeroKeepsOneUnion) {
  RectList list(500);
  list.Add({0, 0, 10, 10});
  list.Add({20, 20, 30, 30});
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list[0], (Rect{0, 0, 30, 30}));
  list.Reset(0);
  EXPECT_EQ(list.count(), 0);
  // Entry 0 is read here although the count is 0, so the reset must also empty the entry itself
  // and not just the counter.
  EXPECT_EQ(list[0], Rect{});
}

// Containment is checked both ways. A new rectangle inside an old one is dropped. An old one
// inside a new one is emptied in its slot, and the slot still counts, so the count is 2 with an
// empty entry 0. Code that walks the list has to expect empty entries.
TEST(RectListTest, ListModeSkipsContainedAndEmptiesCoveredEntries) {
  RectList list(500);
  list.Reset(1);
  list.Add({0, 0, 10, 10});
  list.Add({2, 2, 5, 5});
  EXPECT_EQ(list.count(), 1);
  list.Add({0, 0, 20, 20});
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list[0], Rect{});
  EXPECT_EQ(list[1], (Rect{0, 0, 20, 20}));
}

// The constructor's argument is the capacity. With both slots taken, the third rectangle is joined
// to the last entry: {10, 10, 11, 11} and {20, 20, 21, 21} give {10, 10, 21, 21}. That redraws too
// much but loses no change.
TEST(RectListTest, AFullListGrowsItsLastEntryInsteadOfDropping) {
  RectList list(2);
  list.Reset(1);
  list.Add({0, 0, 1, 1});
  list.Add({10, 10, 11, 11});
  list.Add({20, 20, 21, 21});
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list[0], (Rect{0, 0, 1, 1}));
  EXPECT_EQ(list[1], (Rect{10, 10, 21, 21}));
}

// Surfaces are reference counted, so the smart pointer gives its reference back instead of
// deleting.
struct SurfaceDeleter {
  void operator()(Surface16* s) const { s->Release(); }
};

// Runs the update and commit passes by hand, without a device, so that the rectangles between the
// two can be read.
class LayerTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    InitBlitTables();
    // The input state is global; clearing it keeps a mouse position from an earlier test out of
    // this one.
    g_input = InputState{};
    screen = new Screen(nullptr, nullptr);
    ASSERT_EQ(screen->Create(800, 600, 0), 1);
    source.reset(new Surface16);
    ASSERT_EQ(source->Create(128, 16, 0), 1);
  }
  void TearDown() override {
    // A test that gives the screen up itself sets the pointer to null. Otherwise the screen goes
    // first, with the sprites that draw from the source.
    if (screen) screen->Release();
    source.reset();
    DisplayTest::TearDown();
  }

  // A sprite of a 16 x 16 frame at the position, adopted by the screen and committed once.
  Sprite* AddSprite(float x, float y, const SpriteFrame& frame) {
    auto* s = new Sprite(source.get(), &frame, 0);
    s->SetPosition(x, y);
    screen->Adopt(s);
    return s;
  }
  // The update pass into a fresh list of the mode, as the screen runs it.
  RectList Update(int32_t mode) {
    RectList list(500);
    list.Reset(mode);
    // The qualified call runs the Layer's pass alone, not an override in Screen. Casting to
    // Surface16 first applies any base class offset before the pointer becomes a plain number; the
    // receiver sees only that number.
    screen->Layer::OnMessage(kLayerUpdate, reinterpret_cast<MessageArg>(static_cast<Surface16*>(screen)),
                             reinterpret_cast<MessageArg>(&list));
    return list;
  }
  // Ends a pass: the new rectangle becomes the old one, and the dirty marks of the sprite and of
  // its source are cleared.
  void Commit() { screen->Layer::OnMessage(kLayerCommit, 0, 0); }

  Screen* screen = nullptr;
  std::unique_ptr<Surface16, SurfaceDeleter> source;
  // The third number is the horizontal origin, so a sprite at x 100 begins at 96.
  SpriteFrame frame{16, 16, 4, 0, {0, 0, 16, 16}, 0};
};

// 100 - 4 = 96 on the left and 96 + 16 = 112 on the right. The first pass lists one rectangle
// only, since the sprite has no old place yet.
TEST_F(LayerTest, ASpriteCoversItsFrameAroundTheOrigin) {
  Sprite* s = AddSprite(100, 50, frame);
  RectList list = Update(1);
  EXPECT_EQ(s->new_rect, (Rect{96, 50, 112, 66}));
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list[0], (Rect{96, 50, 112, 66}));
  Commit();
  EXPECT_EQ(s->old_rect, s->new_rect);
  EXPECT_EQ(s->dirty, 0);
  EXPECT_EQ(Update(1).count(), 0) << "nothing changed";
}

TEST_F(LayerTest, OnlyTheChangedSourcePixelsAreRedrawnAtBothPlaces) {
  SpriteFrame f{16, 16, 0, 0, {16, 0, 32, 16}, 0};
  Sprite* s = AddSprite(100, 50, f);
  Update(1);
  Commit();
  ASSERT_EQ(s->old_rect, (Rect{100, 50, 116, 66}));
  // The frame starts at x 16 in the source, so the change lies at {4, 4, 8, 8} within the frame.
  // Adding the position (100, 50) gives {104, 54, 108, 58}. The sprite has not moved, so its old
  // and new place give the same rectangle.
  source->dirty = {20, 4, 24, 8};
  RectList list = Update(0);
  EXPECT_EQ(s->dirty, kDirtySourcePixels);
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list[0], (Rect{104, 54, 108, 58}));
  Commit();
  EXPECT_TRUE(RectIsEmpty(source->dirty));

  // A change outside the frame redraws nothing.
  source->dirty = {40, 0, 48, 8};
  EXPECT_EQ(Update(1).count(), 0);
}

TEST_F(LayerTest, HidingAddsTheOldRectangleAndNoNewOne) {
  Sprite* s = AddSprite(100, 50, frame);
  Update(1);
  Commit();
  // The mask with a value of 0 clears the flag. The next pass must still report the old rectangle,
  // or the sprite's pixels would stay on the surface.
  s->SetFlags(kNodeVisible, 0);
  RectList list = Update(1);
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list[0], (Rect{96, 50, 112, 66}));
  EXPECT_TRUE(RectIsEmpty(s->new_rect));
}

TEST_F(LayerTest, MovingALayerMarksEverySpriteBelowIt) {
  auto* layer = new Layer;
  screen->Adopt(layer);
  auto* s = new Sprite(source.get(), &frame, 0);
  layer->Adopt(s);
  s->SetPosition(10, 10);
  Update(1);
  Commit();
  Point to{100, 0};
  layer->SetPosition(&to);  // the point form marks as the float form does
  EXPECT_EQ(s->dirty, kDirtyMoved);
  RectList list = Update(1);
  // The layer's offset is added to the sprite's: 100 + 10 - 4 = 106. The old place {6, 10, 22, 26}
  // is apart from the new one, so list mode keeps two entries.
  EXPECT_EQ(s->new_rect, (Rect{106, 10, 122, 26}));
  EXPECT_EQ(list.count(), 2);
}

TEST_F(LayerTest, AClosingSpriteHandsItsOldRectangleToTheScreen) {
  Sprite* s = AddSprite(100, 50, frame);
  Update(1);
  Commit();
  // A destroyed sprite takes no part in the next update pass, so its last place goes straight into
  // the screen's own list. That list was empty until now because Update fills a local one.
  s->Destroy();
  ASSERT_EQ(screen->dirty_list()->count(), 1);
  EXPECT_EQ((*screen->dirty_list())[0], (Rect{96, 50, 112, 66}));
}

// A hit rewrites the caller's point to frame coordinates: (115, 65) less (100, 50) is (15, 15),
// the frame's last pixel.
TEST_F(LayerTest, TheHitTestIsFrameRelativeAndAMissRestoresThePoint) {
  SpriteFrame f{16, 16, 0, 0, {0, 0, 16, 16}, 0};
  Sprite* s = AddSprite(100, 50, f);
  Node* hit = nullptr;
  Point p{115, 65};
  EXPECT_EQ(s->OnMessage(kTransformHitTest, reinterpret_cast<MessageArg>(&p), reinterpret_cast<MessageArg>(&hit)), 1);
  EXPECT_EQ(hit, s);
  EXPECT_EQ(p, (Point{15, 15}));

  hit = nullptr;
  // 116 - 100 = 16 is already outside, as the right edge is exclusive. The restored point can be
  // used for the next node.
  p = {116, 50};
  EXPECT_EQ(s->OnMessage(kTransformHitTest, reinterpret_cast<MessageArg>(&p), reinterpret_cast<MessageArg>(&hit)), 0);
  EXPECT_EQ(hit, nullptr);
  EXPECT_EQ(p, (Point{116, 50}));

  // With an origin the frame's corner is the position minus the origin.
  Sprite* o = AddSprite(100, 50, frame);
  p = {96, 50};
  EXPECT_EQ(o->OnMessage(kTransformHitTest, reinterpret_cast<MessageArg>(&p), reinterpret_cast<MessageArg>(&hit)), 1);
  EXPECT_EQ(p, (Point{0, 0}));
  o->Hide();
  p = {96, 50};
  EXPECT_EQ(o->OnMessage(kTransformHitTest, reinterpret_cast<MessageArg>(&p), reinterpret_cast<MessageArg>(&hit)), 0);
  EXPECT_EQ(p, (Point{96, 50}));
}

TEST_F(LayerTest, ASpriteWithoutSourceOrFrameFollowsItsSource) {
  // These sprites live on the stack and are not adopted by any parent, which would otherwise
  // delete them.
  Sprite whole(source.get(), nullptr, 0x10);
  EXPECT_EQ(whole.frame.width, 128);
  EXPECT_EQ(whole.frame.source, (Rect{0, 0, 128, 16}));
  EXPECT_EQ(whole.params.level, 32);
  EXPECT_EQ(whole.params.flags, 0x10u);
  EXPECT_EQ(whole.dirty, kDirtyMoved);
  Sprite none(nullptr, nullptr, 0);
  EXPECT_EQ(none.frame.width, 0);
  // Cleared by hand so that a mark set by the next call would show.
  none.dirty = 0;
  none.SetSourceRect(nullptr);
  EXPECT_EQ(none.dirty, 0) << "without frame and source nothing happens";
  // Takes a whole frame, origin included, and adds the shape mark to the move mark left by the
  // constructor.
  whole.SetSourceRect(&frame);
  EXPECT_EQ(whole.frame.origin_x, 4);
  EXPECT_EQ(whole.dirty, kDirtyMoved | kDirtyShape);
}

class ScreenTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    // Init reports success as 0, while the surfaces' Create reports it as 1.
    ASSERT_EQ(device.Init(window, 800, 600, 16, 0, 0, 0), 0);
    // Render finds the device through this slot of the context.
    context.words[2] = reinterpret_cast<intptr_t>(&device);
    // Source pixels: an opaque red picture.
    source->Fill(nullptr, 0x7C00, 0);
    source->dirty = {};
  }
  // Marks the window's pixels so that what a frame copies shows.
  void MarkWindow() {
    plat::ClientPixels c = plat::ClientFramebuffer(window);
    std::fill(c.pixels, c.pixels + c.stride * c.height, 0x12345678u);
  }
  // The smallest rectangle of window pixels a frame wrote.
  Rect Written() {
    plat::ClientPixels c = plat::ClientFramebuffer(window);
    // Starts inside out, so the first written pixel sets all four edges. If none was written, it
    // stays empty and is returned as Rect{}, which compares equal to an empty rectangle.
    Rect r{c.width, c.height, 0, 0};
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x)
        if (c.pixels[y * c.stride + x] != 0x12345678u)
          r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    return RectIsEmpty(r) ? Rect{} : r;
  }
  DisplayDevice device{16};
  DrawContext16 context;
};

TEST_F(ScreenTest, MovingASpritePresentsTheOldAndTheNewPlace) {
  Sprite* s = AddSprite(100, 50, frame);
  MarkWindow();
  screen->Render(&context);
  EXPECT_EQ(Written(), (Rect{96, 50, 112, 66}));
  plat::ClientPixels c = plat::ClientFramebuffer(window);
  EXPECT_EQ(c.pixels[50 * c.stride + 100], 0xFFFF0000u) << "the sprite's red reaches the window";

  s->SetPosition(200, 60);
  MarkWindow();
  screen->Render(&context);
  // The union of {96, 50, 112, 66} and {196, 60, 212, 76}. Row 55, checked next, lies above the
  // new place and so shows only the clearing.
  EXPECT_EQ(Written(), (Rect{96, 50, 212, 76})) << "list mode 0: one union";
  EXPECT_EQ(c.pixels[55 * c.stride + 100], 0xFF000000u) << "the old place is cleared to black";

  MarkWindow();
  screen->Render(&context);
  EXPECT_EQ(Written(), Rect{}) << "an unchanged frame copies nothing";
}

TEST_F(ScreenTest, WithSkipIntervalOneEverySecondFrameIsPresented) {
  // Interval 1 with the counter at 0: a frame at 0 is presented and reloads the counter to 1, a
  // frame at 1 is skipped and counts down to 0.
  screen->SetSkip(1, 0);
  Sprite* s = AddSprite(100, 50, frame);
  screen->Render(&context);
  EXPECT_EQ(screen->skip_counter, 1);
  s->SetPosition(300, 50);
  MarkWindow();
  screen->Render(&context);  // skipped
  EXPECT_EQ(Written(), Rect{});
  EXPECT_EQ(screen->skip_counter, 0);
  EXPECT_EQ(screen->dirty_list()->count(), 1) << "the list waits for the presented frame";
  // The skipped frame does not commit, so the sprite's old rectangle still names the place that
  // the window shows.
  EXPECT_EQ(s->dirty, kDirtyMoved);
  screen->Render(&context);
  EXPECT_EQ(Written(), (Rect{96, 50, 312, 66}));
  EXPECT_EQ(screen->skip_counter, 1);
  EXPECT_EQ(s->dirty, 0);
}

TEST_F(ScreenTest, WhatIsDrawnOnASkippedFrameIsPresentedOnTheNext) {
  // The counter starts at 1, so the first frame is the skipped one.
  screen->SetSkip(1, 1);
  Rect r{10, 10, 20, 20};
  screen->Fill(&r, 0x03E0, 0);  // drawn outside the tree, as a frame task would
  MarkWindow();
  screen->Render(&context);
  EXPECT_EQ(Written(), Rect{});
  screen->Render(&context);
  EXPECT_EQ(Written(), r);
}

TEST_F(ScreenTest, NothingIsCopiedWhileDrawingIsDisabledOrWithoutADevice) {
  AddSprite(100, 50, frame);
  device.drawing_enabled = 0;
  MarkWindow();
  screen->Render(&context);
  EXPECT_EQ(Written(), Rect{});
  DrawContext16 empty;
  // A second sprite gives the frame something new to present, so the empty context alone explains
  // the untouched window.
  AddSprite(300, 50, frame);
  screen->Render(&empty);
  EXPECT_EQ(Written(), Rect{});
}

TEST_F(ScreenTest, PresentModeCopiesToThePrimarySurfaceAtScreenCoordinates) {
  screen->present_mode = 1;
  // Position 4 less origin 4 puts the frame at the client's corner, which ClientToScreen then
  // turns into screen coordinates.
  AddSprite(4, 0, frame);
  screen->Render(&context);
  int32_t x = 0, y = 0;
  plat::ClientToScreen(window, &x, &y);
  plat::SurfaceLock lock;
  ASSERT_EQ(plat::LockSurface(device.primary(), 0, &lock), 0);
  plat::SurfaceDesc desc;
  plat::GetSurfaceDesc(device.primary(), &desc);
  const uint8_t* p = lock.bits + y * lock.pitch + x * (desc.bits / 8);
  EXPECT_EQ(p[2], 0xFF) << "red at the client's top-left on the screen";
  plat::UnlockSurface(device.primary());
}

TEST_F(ScreenTest, TheCopyMessageCopiesOneRectangleToTheWindow) {
  Rect r{0, 0, 5, 5};
  screen->Fill(&r, 0x001F, 0);
  MarkWindow();
  EXPECT_EQ(screen->OnMessage(kLayerCopyRect, reinterpret_cast<MessageArg>(&r), reinterpret_cast<MessageArg>(window)),
            1);
  EXPECT_EQ(Written(), r);
}

// The first Release leaves a reference, yet already destroys the children and hides the screen.
// Only the second one deletes it.
TEST_F(ScreenTest, ReleaseClosesWhileReferencedAndDeletesAtTheLast) {
  AddSprite(100, 50, frame);
  EXPECT_EQ(screen->AddRef(), 2);
  EXPECT_EQ(screen->Release(), 1);
  EXPECT_EQ(screen->FirstChild(), nullptr) << "children destroyed";
  EXPECT_FALSE(screen->visible());
  EXPECT_EQ(screen->Release(), 0);
  screen = nullptr;  // deleted: ASan reports any later use
}

TEST_F(ScreenTest, TheScreenUnderARootIsDestroyedWithIt) {
  auto* root = new TransformGroup;
  // The root now destroys the screen, so the pointer is cleared below to keep TearDown from
  // releasing it again.
  root->Adopt(screen);
  AddSprite(1, 1, frame);
  root->Destroy();
  screen = nullptr;
}

TEST_F(ScreenTest, ASoftwareCursorFollowsTheMouseWithItsOwnList) {
  std::unique_ptr<Surface16, SurfaceDeleter> cursor(new Surface16);
  ASSERT_EQ(cursor->Create(128, 16, 0), 1);
  cursor->Fill(nullptr, 0x001F, 1);
  auto* with_cursor = new Screen(cursor.get(), &CursorPresets[0]);
  ASSERT_EQ(with_cursor->Create(800, 600, 0), 1);
  EXPECT_EQ(NoSoftwareCursor, 0);
  EXPECT_EQ(with_cursor->cursor_sprite()->params.flags, KeySkipMarked);

  with_cursor->SetCursorPreset(1);
  EXPECT_EQ(with_cursor->cursor_sprite()->frame.origin_x, 4);
  with_cursor->SetCursorPreset(3);
  with_cursor->SetCursorPreset(-1);
  EXPECT_EQ(with_cursor->cursor_sprite()->frame.source, (Rect{16, 0, 32, 16})) << "numbers outside 0 to 2 are ignored";

  with_cursor->SetSkip(1, 1);
  Rect pending{0, 0, 8, 8};
  // The waiting rectangle at the left edge makes the presented area reach from 0 to the cursor's
  // right edge, 300 - 4 + 16 = 312.
  with_cursor->dirty_list()->Add(pending);
  g_input.mouse_x = 300;
  g_input.mouse_y = 200;
  MarkWindow();
  with_cursor->Render(&context);  // skipped: the cursor is drawn, nothing copied
  EXPECT_EQ(with_cursor->dirty_list()->count(), 1) << "the cursor pass keeps the list";
  EXPECT_EQ(with_cursor->last_mouse_x, 300);
  with_cursor->Render(&context);
  Rect w = Written();
  EXPECT_EQ(w.left, 0);
  EXPECT_EQ(w.right, 300 - 4 + 16);
  with_cursor->Release();

  screen->Release();
  // The flag is global and follows the screen constructed last, so a new screen without a cursor
  // sets it back to 1.
  screen = new Screen(nullptr, nullptr);
  EXPECT_EQ(NoSoftwareCursor, 1);
  screen->SetCursorPreset(0);  // nothing to change
}

}  // namespace
