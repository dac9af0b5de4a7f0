// Tiled presentation: the tile map and its run rules, and GdiWindow on the headless window.
#include <gtest/gtest.h>

#include "draw/tree_fixture.h"
#include "platform/gdi.h"
#include "platform/headless/gdi_control.h"
#include "platform/headless/windowing.h"
#include "platform/input.h"
#include "support/client_picture.h"

namespace drawtree {
namespace {

// A tiled root that records the rectangles it is asked to render.
class RecordingRoot : public DrawRoot {
 public:
  int32_t RenderRect(const Rect* r, RenderContext*) override {
    rects.push_back(*r);
    return 1;
  }
  // Setting begin_result to 0 makes a render fail at its start; ends counts the renders that ran
  // to their end.
  int32_t BeginRender(RenderContext*) override { return begin_result; }
  void EndRender(RenderContext*) override { ++ends; }
  std::vector<Rect> rects;
  int32_t begin_result = 1;
  int ends = 0;
};

// An 800 x 600 root with 32 x 8 tiles, driven mostly through its tile map, so the recorded
// rectangles show how dirty tiles are joined into runs.
class TileRuns : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    Rect area{0, 0, 800, 600};
    root.SetRect(&area);
    root.SetTileMode(1);
    ASSERT_NE(root.tile_map(), nullptr);
    // A fresh map is all dirty. Without this first pass, the first RunsFor would report the whole
    // root instead of the tiles it was given.
    Clean();
  }
  // Draws whatever is dirty and then drops the records, leaving both the map and the list empty.
  void Clean() {
    RenderContext ctx;
    root.tile_map()->RenderDirty(640, 8, &ctx);
    root.rects.clear();
  }
  // Rectangles drawn for the tiles {column, row} marked dirty.
  std::string RunsFor(std::initializer_list<std::pair<int, int>> tiles, int32_t strip_w = 640, int32_t strip_h = 8) {
    for (auto [c, r] : tiles) {
      // A one-pixel rectangle inside the tile marks that tile alone: {3, 5} gives {97,41,98,42}.
      // The factors 32 and 8 are fixed here, so the root must keep that tile size for the helper
      // to hit the right tiles.
      Rect t{c * 32 + 1, r * 8 + 1, c * 32 + 2, r * 8 + 2};
      root.tile_map()->AddDirtyRect(&t);
    }
    RenderContext ctx;
    root.tile_map()->RenderDirty(strip_w, strip_h, &ctx);
    std::string out = Text(root.rects);
    // Emptied so that each call reports only its own runs.
    root.rects.clear();
    return out;
  }
  RecordingRoot root;
};

TEST_F(TileRuns, RunRules) {
  // 800 / 32 = 25 columns and 600 / 8 = 75 rows.
  EXPECT_EQ(root.tile_map()->columns(), 25);
  EXPECT_EQ(root.tile_map()->rows(), 75);
  // Column 3 starts at 3 * 32 = 96 and row 5 at 5 * 8 = 40.
  EXPECT_EQ(RunsFor({{3, 5}}), "{96,40,128,48}");
  // A clean odd column between two dirty ones is drawn along with them as one run, while a clean
  // even column splits the run.
  EXPECT_EQ(RunsFor({{0, 1}, {2, 1}}), "{0,8,96,16}") << "odd column 1 is filled";
  EXPECT_EQ(RunsFor({{1, 1}, {3, 1}}), "{32,8,64,16}{96,8,128,16}") << "even column 2 is not";
  EXPECT_EQ(RunsFor({{23, 0}, {24, 0}}), "{736,0,800,8}");
  // A run cannot be wider than the strip: 640 / 32 = 20 tiles, so a full row of 25 breaks at x =
  // 640.
  std::initializer_list<std::pair<int, int>> full_row = {{0, 2},  {1, 2},  {2, 2},  {3, 2},  {4, 2},  {5, 2},  {6, 2},
                                                         {7, 2},  {8, 2},  {9, 2},  {10, 2}, {11, 2}, {12, 2}, {13, 2},
                                                         {14, 2}, {15, 2}, {16, 2}, {17, 2}, {18, 2}, {19, 2}, {20, 2},
                                                         {21, 2}, {22, 2}, {23, 2}, {24, 2}};
  EXPECT_EQ(RunsFor(full_row), "{0,16,640,24}{640,16,800,24}") << "runs of 20 and 5 tiles";
  // A strip two tiles wide and two high: runs of equal length join downwards, unless the tile
  // left of the run in the next row is dirty.
  EXPECT_EQ(RunsFor({{4, 0}, {5, 0}, {4, 1}, {5, 1}, {4, 2}, {5, 2}}, 64, 16), "{128,0,192,16}{128,16,192,24}");
  // Tile 3 of the second row is dirty and lies left of the run above, so that row keeps its own
  // run of tiles 3 and 4, from 96 to 160.
  EXPECT_EQ(RunsFor({{4, 0}, {4, 1}, {3, 1}}, 64, 16), "{128,0,160,8}{96,8,160,16}");
  EXPECT_EQ(RunsFor({{4, 0}, {4, 1}, {5, 1}}, 64, 16), "{128,0,160,8}{128,8,192,16}") << "lengths differ";
  EXPECT_EQ(RunsFor({}), "");
}

TEST_F(TileRuns, AddDirtyRectStaysInsideTheMap) {
  // This rectangle lies wholly above and left of the map, and the next one wholly below and right
  // of it; neither may mark a tile.
  Rect outside{-5000, -5000, -10, -10};
  root.tile_map()->AddDirtyRect(&outside);
  Rect beyond{801, 601, 100000, 100000};
  root.tile_map()->AddDirtyRect(&beyond);
  EXPECT_EQ(RunsFor({}), "");
  // The width of this rectangle does not fit in int32_t, and it must still mark exactly the whole
  // map.
  Rect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  root.tile_map()->AddDirtyRect(&huge);
  RenderContext ctx;
  root.tile_map()->RenderDirty(640, 8, &ctx);
  // Each of the 75 rows takes two runs, 640 and 160 pixels wide, which makes 150.
  EXPECT_EQ(root.rects.size(), 150u);
}

// With a root as large as int32_t allows, the map's sides and its number of tiles must both stay
// bounded, whatever the tile size.
TEST_F(TileRuns, AHugeRootIsPresentedOnlyUpToTheLimit) {
  RecordingRoot big;
  Rect area{0, 0, INT32_MAX, INT32_MAX};
  big.SetRect(&area);
  big.SetTileMode(1);
  ASSERT_NE(big.tile_map(), nullptr);
  RenderContext ctx;
  struct Case {
    int32_t tile_width, tile_height;
    Rect dirty;
    const char* drawn;
  } cases[] = {
      {32, 8, {97, 41, 98, 42}, "{96,40,128,48}"},
      {32, 8, {kMaxPresentedSide, 0, INT32_MAX, INT32_MAX}, ""},  // beyond the limit
      {1, 1, {5, 5, 6, 6}, "{5,5,6,6}"},                          // tiny tiles: fewer rows, never too many
  };
  for (const Case& c : cases) {
    big.SetTileSize(c.tile_width, c.tile_height);
    // Fetched again after SetTileSize, since the map depends on the tile size.
    const DirtyTileMap* map = big.tile_map();
    ASSERT_NE(map, nullptr);
    EXPECT_LE(map->width(), kMaxPresentedSide);
    EXPECT_LE(map->height(), kMaxPresentedSide);
    // Multiplied in 64 bits so that the check itself cannot overflow.
    EXPECT_LE(int64_t(map->columns()) * map->rows(), DirtyTileMap::kMaxTiles);
    big.tile_map()->RenderDirty(640, 8, &ctx);  // the fresh map is all dirty
    big.rects.clear();
    big.tile_map()->AddDirtyRect(&c.dirty);
    big.tile_map()->RenderDirty(640, 8, &ctx);
    EXPECT_EQ(Text(big.rects), c.drawn);
    big.rects.clear();
  }
  // Without tiles the blocks stop at the limit too.
  big.SetTileSize(32, 8);
  big.SetTileMode(0);
  EXPECT_EQ(big.Render(640, 8, &ctx, 1), 1);
  // Blocks across are rounded up, since the last one may be narrower than the strip. It starts at
  // 16000 = 25 * 640, so there are 26 blocks in each row.
  EXPECT_EQ(big.rects.size(), size_t((kMaxPresentedSide + 639) / 640) * (kMaxPresentedSide / 8));
  EXPECT_EQ(big.rects.back(), (Rect{16000, kMaxPresentedSide - 8, kMaxPresentedSide, kMaxPresentedSide}));
}

TEST_F(TileRuns, RenderDrawsOnlyWhatChangedAndForceDrawsEverything) {
  RenderContext ctx;
  // The fixture's cleaning pass went to the tile map and not through Render, so ends is still 0
  // before this call.
  EXPECT_EQ(root.Render(640, 8, &ctx, 0), 1);
  EXPECT_EQ(root.ends, 1) << "the first render draws the fresh root";
  root.rects.clear();
  EXPECT_EQ(root.Render(640, 8, &ctx, 0), 1);
  EXPECT_TRUE(root.rects.empty());
  EXPECT_EQ(root.ends, 1) << "nothing changed: no render at all";
  EXPECT_EQ(root.Render(640, 8, &ctx, 1), 1);
  EXPECT_EQ(root.rects.size(), 150u);
  root.rects.clear();
  // A failed begin must make Render return 0 without drawing any rectangle.
  root.begin_result = 0;
  root.Invalidate(nullptr);
  EXPECT_EQ(root.Render(640, 8, &ctx, 0), 0);
  EXPECT_TRUE(root.rects.empty());
  root.begin_result = 1;
  EXPECT_EQ(root.Render(640, 8, &ctx, 1), 1) << "tiles left dirty are drawn by the next render";
  EXPECT_EQ(root.rects.size(), 150u);
  root.rects.clear();
  // Without tiles: the whole content in strip-sized blocks.
  root.SetTileMode(0);
  // Turning tile mode off removes the map, so callers must expect a null pointer here.
  EXPECT_EQ(root.tile_map(), nullptr);
  root.Invalidate(nullptr);
  root.Render(640, 8, &ctx, 0);
  ASSERT_EQ(root.rects.size(), 150u);
  // The second block of the first row is the remainder, 800 - 640 = 160 pixels wide.
  EXPECT_EQ(Text(root.rects[1]), "{640,0,800,8}");
  // Tile sides are raised to a power of two: 3 becomes 4 and 5 becomes 8. The smallest side is 1,
  // which is also what 0 gives.
  root.SetTileSize(3, 5);
  EXPECT_EQ(root.tile_width(), 4);
  EXPECT_EQ(root.tile_height(), 8);
  root.SetTileSize(1, 0);
  EXPECT_EQ(root.tile_width(), 1);
  EXPECT_EQ(root.tile_height(), 1);
}

// Runs a GdiWindow against a headless main window, checking the logged blits, the count of
// presents and the client pixels.
class GdiWindowTest : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    ASSERT_NE(MakeMainWindow(), nullptr);
  }
  // Attaches and presents the fresh root once, so later presents draw only changes.
  void AttachAndSettle() {
    ASSERT_EQ(window.Attach(main_), 1);
    ASSERT_EQ(window.Present(nullptr, 0), 1);
    plat::TakeCallLog();
  }
  uint32_t ClientPixel(int32_t x, int32_t y) {
    plat::ClientPixels fb = plat::ClientFramebuffer(main_);
    // The stride counts pixels, not bytes, because it indexes a 32-bit pixel array.
    return fb.pixels[y * fb.stride + x];
  }
  GdiWindow window;
};

TEST_F(GdiWindowTest, AttachBindsTheWindowAndDetachUndoesIt) {
  EXPECT_EQ(window.background_color(), 0xFFFFFFFFu) << "the system window colour, opaque";
  EXPECT_EQ(window.hidden_color(), 0xFF000000u);
  EXPECT_EQ(window.tile_map(), nullptr) << "no map before the root has a size";
  ASSERT_EQ(window.Attach(main_), 1);
  // A second attach is refused while the first still holds, and the binding checked below stays as
  // it was.
  EXPECT_EQ(window.Attach(main_), 0);
  EXPECT_EQ(plat::GetProp(main_, GdiWindow::kPropName), &window);
  EXPECT_EQ(window.content(), (Rect{0, 0, 800, 600}));
  ASSERT_NE(window.strip(), nullptr);
  EXPECT_EQ(window.strip()->width(), 640);
  EXPECT_EQ(window.strip()->height(), 8);
  EXPECT_GT(window.strip()->info()->height, 0) << "bottom-up";
  ASSERT_NE(window.tile_map(), nullptr);
  EXPECT_EQ(window.SetParent(&window), nullptr);
  EXPECT_EQ(window.SetCursorPos(12, 34), 1);
  int32_t cx = 0, cy = 0;
  // Reads the position back from the platform in client coordinates, the same ones SetCursorPos
  // was given.
  plat::CursorClientPos(&cx, &cy);
  EXPECT_EQ(cx, 12);
  EXPECT_EQ(cy, 34);
  // Other tiles: the strip is rebuilt to whole tiles, and the map to the new tile size.
  EXPECT_EQ(window.SetTileSize(200, 16), 1);
  EXPECT_EQ(window.strip()->width(), 512) << "640 less 640 mod 256";
  EXPECT_EQ(window.strip()->height(), 16);
  EXPECT_EQ(window.tile_map()->columns(), 4);
  EXPECT_EQ(window.tile_map()->rows(), 38);
  window.SetTileSize(32, 8);
  EXPECT_EQ(window.strip()->width(), 640);
  // Detach hands back the window it was bound to, and null when there is none.
  EXPECT_EQ(window.Detach(), main_);
  EXPECT_EQ(window.Detach(), nullptr);
  EXPECT_EQ(window.SetCursorPos(1, 1), 0);
  EXPECT_EQ(plat::GetProp(main_, GdiWindow::kPropName), nullptr);
  EXPECT_EQ(window.strip(), nullptr);
  // SetWindowProc returns the previous procedure, so installing PlainProc over itself reads the
  // current one without changing it.
  EXPECT_EQ(plat::SetWindowProc(main_, PlainProc), PlainProc) << "the window's own procedure is back";
  EXPECT_EQ(window.Present(nullptr, 1), 0) << "detached: no context";
}

TEST_F(GdiWindowTest, AttachFailsWithoutAStrip) {
  // 640 less 640 mod 1024 leaves a width of 0. The failed attach must leave no property or window
  // behind, so that the same object can attach once its tiles fit.
  window.SetTileSize(1024, 8);  // no strip of whole tiles fits 640 pixels
  EXPECT_EQ(window.Attach(main_), 0);
  EXPECT_EQ(plat::GetProp(main_, GdiWindow::kPropName), nullptr);
  EXPECT_EQ(window.window(), nullptr);
  window.SetTileSize(32, 8);
  EXPECT_EQ(window.Attach(main_), 1);
}

TEST_F(GdiWindowTest, BlitLogOfOneTileAndOfRuns) {
  auto picture = SolidPicture(10, 4, 0xFF336699);
  auto* image = new ImageNode(&window, picture.get(), nullptr);
  // The picture covers x 100 to 110 and y 42 to 46, which lies wholly inside the tile at column 3,
  // row 5. That is why a single 32 x 8 blit at 96,40 is expected.
  image->SetPosition(100, 42);
  AttachAndSettle();
  uint64_t presents = plat::headless::PresentCount();
  image->Invalidate(nullptr);
  ASSERT_EQ(window.Present(nullptr, 0), 1);
  EXPECT_EQ(support::JoinTrace(WindowBlits()), "96,40 32x8 from 0,0\n");
  EXPECT_EQ(plat::headless::PresentCount(), presents + 1);
  EXPECT_EQ(ClientPixel(100, 42), 0xFF336699u);
  // x = 110 is the first pixel right of the picture. It lies in the same tile but shows the
  // background.
  EXPECT_EQ(ClientPixel(110, 42), 0xFFFFFFFFu);

  // Nothing changed: no blit and nothing shown (an idle wait costs nothing).
  ASSERT_EQ(window.Present(nullptr, 0), 1);
  EXPECT_TRUE(WindowBlits().empty());
  EXPECT_EQ(plat::headless::PresentCount(), presents + 1);

  Rect cols_0_and_2{0, 80, 1, 81}, col_2{64, 80, 65, 81};
  window.Invalidate(&cols_0_and_2);
  window.Invalidate(&col_2);  // the invalid area is the union: columns 0 to 2
  window.Present(nullptr, 0);
  EXPECT_EQ(support::JoinTrace(WindowBlits()), "0,80 96x8 from 0,0\n");
  image->SetPosition(32, 88);  // old place column 3 row 5, new column 1 row 11
  Rect col_3{96, 88, 97, 89};
  window.Invalidate(&col_3);
  window.Present(nullptr, 0);
  // The move marks the old and the new tile separately. In row 11, columns 1 and 3 stay two blits
  // because the clean column 2 between them is even.
  EXPECT_EQ(support::JoinTrace(WindowBlits()), "96,40 32x8 from 0,0\n32,88 32x8 from 0,0\n96,88 32x8 from 0,0\n");
}

TEST_F(GdiWindowTest, ForcedPresentRedrawsEveryTileAndFailedContextsKeepTilesDirty) {
  auto picture = SolidPicture(8, 8, 0xFF00FF00);
  auto* image = new ImageNode(&window, picture.get(), nullptr);
  // Hidden while settling, so that showing it later dirties just the one tile its 8 x 8 pixels
  // touch.
  image->SetVisible(0);
  AttachAndSettle();
  ASSERT_EQ(window.Present(nullptr, 1), 1);
  std::vector<std::string> blits = WindowBlits();
  ASSERT_EQ(blits.size(), 150u) << "75 rows of a 640 and a 160 pixel run";
  EXPECT_EQ(blits[0], "0,0 640x8 from 0,0");
  EXPECT_EQ(blits[1], "640,0 160x8 from 0,0");
  EXPECT_EQ(blits[149], "640,592 160x8 from 0,0");

  image->SetVisible(1);  // tile (0, 0) only
  // The next present gets no window context: it returns 0 and blits nothing, but tile (0, 0) must
  // stay dirty.
  plat::headless::FailWindowDcs(1);
  plat::TakeCallLog();
  EXPECT_EQ(window.Present(nullptr, 0), 0);
  EXPECT_TRUE(WindowBlits().empty());
  EXPECT_EQ(window.Present(nullptr, 0), 1) << "nothing new: nothing is drawn";
  EXPECT_TRUE(WindowBlits().empty());
  EXPECT_NE(ClientPixel(0, 0), 0xFF00FF00u);
  // This area falls in the last tile, column 24 and row 74, whose origin is 768,592. Any new
  // change lets the present reach the map again, so the leftover tile is drawn too.
  Rect corner{790, 594, 800, 600};
  window.Invalidate(&corner);
  ASSERT_EQ(window.Present(nullptr, 0), 1);
  EXPECT_EQ(support::JoinTrace(WindowBlits()), "0,0 32x8 from 0,0\n768,592 32x8 from 0,0\n")
      << "the tile left dirty comes with the new change";
  EXPECT_EQ(ClientPixel(0, 0), 0xFF00FF00u);
}

TEST_F(GdiWindowTest, PresentToAGivenContextLeavesTheWindowAlone) {
  AttachAndSettle();
  // The target starts at 0, so the white read from its last pixel proves that the forced render
  // reached the far corner.
  auto target = SolidPicture(800, 600, 0);
  plat::Dc* dc = target->GetMemDC();
  uint64_t presents = plat::headless::PresentCount();
  EXPECT_EQ(window.Present(dc, 1), 1);
  target->ReleaseMemDC();
  EXPECT_TRUE(WindowBlits().empty());
  EXPECT_EQ(plat::headless::PresentCount(), presents);
  EXPECT_EQ(PixelAt(*target, 799, 599), 0xFFFFFFFFu);
}

TEST_F(GdiWindowTest, ResizeRebuildsTheMapWithEveryTileDirty) {
  AttachAndSettle();
  // The size message carries the width and height packed into its last parameter, and the attached
  // window must react to it without a direct Resize call.
  plat::SendMessage(main_, plat::kWmSize, 0, plat::MakeLParam(640, 480));
  EXPECT_EQ(window.content(), (Rect{0, 0, 640, 480}));
  ASSERT_NE(window.tile_map(), nullptr);
  EXPECT_EQ(window.tile_map()->columns(), 20);
  EXPECT_EQ(window.tile_map()->rows(), 60);
  for (int32_t r = 0; r < 60; ++r)
    for (int32_t c = 0; c < 20; ++c) ASSERT_TRUE(window.tile_map()->dirty(c, r));
  window.Present(nullptr, 0);
  // A row of 640 pixels fits the strip exactly, so each of the 60 rows is one blit.
  EXPECT_EQ(WindowBlits().size(), 60u);
  // The same size again keeps the map and marks it all dirty.
  DirtyTileMap* map = window.tile_map();
  window.Resize(640, 480);
  EXPECT_EQ(window.tile_map(), map);
  EXPECT_TRUE(window.tile_map()->dirty(19, 59));
}

TEST_F(GdiWindowTest, HiddenRootIsBlackAndBackgroundWithoutAlphaDrawsNothing) {
  auto picture = SolidPicture(50, 50, 0xFF00FF00);
  new ImageNode(&window, picture.get(), nullptr);
  AttachAndSettle();
  EXPECT_EQ(ClientPixel(10, 10), 0xFF00FF00u);
  EXPECT_EQ(window.SetVisible(0), 1);
  window.Present(nullptr, 0);
  plat::ClientPixels fb = plat::ClientFramebuffer(main_);
  for (int32_t i = 0; i < fb.width * fb.height; ++i) ASSERT_EQ(fb.pixels[i], 0xFF000000u) << i;
  window.SetVisible(1);
  // The setter returns the previous colour. The new one has alpha 0, which turns the background
  // fill off.
  EXPECT_EQ(window.SetBackgroundColor(0x000000FF), 0xFFFFFFFFu);
  window.Present(nullptr, 0);
  // No background: where no node draws, the strip still holds what it had (the last run drawn
  // into it was a hidden, black one), never the colour.
  EXPECT_EQ(ClientPixel(10, 10), 0xFF00FF00u);
  EXPECT_EQ(ClientPixel(400, 300), 0xFF000000u);
}

// Whether the gdi window was already detached when the window's own procedure saw the end.
bool g_detached_before_own_handling = false;
// The property lookup gives null once the gdi window has detached. Both end messages write the
// flag, so it holds the answer from the last one received.
plat::LResult EndWatchingProc(plat::Window* w, uint32_t m, plat::WParam wp, plat::LParam lp) {
  if (m == plat::kWmNcDestroy || m == plat::kWmDestroy)
    g_detached_before_own_handling = plat::GetProp(w, GdiWindow::kPropName) == nullptr;
  return plat::DefWindowProc(w, m, wp, lp);
}

TEST_F(GdiWindowTest, WindowEndDetachesBeforeTheWindowsOwnHandling) {
  // The fixture's window is replaced by one whose own procedure records the order of events.
  plat::DestroyWindow(main_);
  ASSERT_NE(MakeMainWindow(EndWatchingProc, "DrawTreeEnd"), nullptr);
  ASSERT_EQ(window.Attach(main_), 1);
  // Only the message is sent here, so the window itself survives and can be attached a second time
  // below.
  plat::SendMessage(main_, plat::kWmNcDestroy, 0, 0);
  EXPECT_TRUE(g_detached_before_own_handling);
  EXPECT_EQ(window.window(), nullptr);
  // Swapping the procedure for itself shows that the end of the first binding put the window's own
  // one back.
  EXPECT_EQ(plat::SetWindowProc(main_, EndWatchingProc), EndWatchingProc);
  // Reset so that the second check depends on the real destruction and not on the message sent
  // before.
  g_detached_before_own_handling = false;
  ASSERT_EQ(window.Attach(main_), 1);
  plat::DestroyWindow(main_);
  // The window no longer exists, so the fixture must not keep a pointer to it.
  main_ = nullptr;
  EXPECT_TRUE(g_detached_before_own_handling);
  EXPECT_EQ(window.window(), nullptr);
}

}  // namespace
}  // namespace drawtree
