// The choice of pixel operation from the flag word, through a recording operation object.
#include <gtest/gtest.h>

#include "pixel/dib_surface.h"
#include "support/harness.h"
#include "support/recording_pixel_ops.h"

namespace {

// Each test draws on real surfaces while a recorder takes the place of the pixel operations, so
// the checks concern the slot, rectangles and parameters that arrive, not pixels. The fixture puts
// the recorder in place before a test body creates its surfaces. Draws append to the shared call
// list, so a test clears it before a further draw whose entry it reads at index 0.
class DrawOpChoice : public support::EngineTest {
 protected:
  support::RecordingPixelOps ops;
  // Keeps a pointer to ops, so it has to be declared after it: members are destroyed in reverse
  // order.
  support::RecordingPixelOpsScope scope{&ops};
};

TEST_F(DrawOpChoice, EveryRowOfTheTableAndItsEdges) {
  DibSurface dst(32), src(32);
  ASSERT_EQ(dst.Create(64, 64), 1);
  ASSERT_EQ(src.Create(32, 16), 1);
  // Rows with several bits fix the precedence. 0x20 | 0x200 gives 6, as 0x20 alone does, and
  // 0x1000 beats 0x820 but loses to 0xC0. Both bits of 0xC0 are needed: 0x40 or 0x80 alone gives
  // 4.
  const struct {
    uint32_t flags;
    int slot;
  } rows[] = {
      {0x0, 2},
      {0xC0 | 0x820, 14},
      {0x8E0, 14},
      {0xC0 | 0x20000, 8},
      {0xC0 | 0x800, 12},
      {0xC0 | 0x20, 13},
      {0xC0 | 0x200, 9},
      {0xC0, 11},
      {0xC0 | 0x2000, 11},
      {0xC0 | 0x1000, 11},
      {0x1000, 3},
      {0x1000 | 0x820, 3},
      {0x1000 | 0x20000, 3},
      {0x20000, 0},
      {0x820, 7},
      {0x800, 5},
      {0x810, 5},
      {0x20, 6},
      {0x200, 1},
      {0x10, 4},
      {0x4000, 4},
      {0x40, 4},
      {0x80, 4},
      {0x3, 4},
      {0x10000, 4},
      {0x20 | 0x200, 6},
      {0x800 | 0x200, 5},
  };
  for (const auto& row : rows) {
    ops.calls.clear();
    DrawParams p;
    p.flags = row.flags;
    p.opacity = 77;
    p.color = 0x12345678;
    EXPECT_EQ(dst.DrawOp(nullptr, &src, nullptr, &p), 1);
    ASSERT_EQ(ops.calls.size(), 1u);
    EXPECT_EQ(ops.calls[0].slot, row.slot) << std::hex << row.flags;
    EXPECT_EQ(ops.calls[0].params, &p);
    EXPECT_EQ(ops.calls[0].params_copy.opacity, 77u);
    EXPECT_EQ(p.flags, row.flags) << "the caller's parameters are never changed";
  }
}

TEST_F(DrawOpChoice, RectanglesAreCopiesWithMirrorAndFlipApplied) {
  DibSurface dst(32), src(32);
  ASSERT_EQ(dst.Create(64, 64), 1);
  ASSERT_EQ(src.Create(64, 32), 1);
  ops.calls.clear();
  DrawParams p;
  p.flags = 0x4000;
  Rect d{1, 2, 41, 22}, s{10, 0, 50, 20};
  dst.DrawOp(&d, &src, &s, &p);
  ASSERT_EQ(ops.calls.size(), 1u);
  // 0x4000 swaps left and right, so 10..50 arrives as 50..10. The swap is made on a copy, as the
  // check of s shows.
  EXPECT_EQ(ops.calls[0].src_rect, (Rect{50, 0, 10, 20}));
  EXPECT_EQ(ops.calls[0].dst_rect, d);
  EXPECT_EQ(s, (Rect{10, 0, 50, 20}));

  ops.calls.clear();
  p.flags = 0x8000 | 0x4000;
  dst.DrawOp(nullptr, &src, nullptr, &p);
  // A null source rectangle means the whole 64x32 source, here with both axes swapped.
  EXPECT_EQ(ops.calls[0].src_rect, (Rect{64, 32, 0, 0}));
  EXPECT_EQ(ops.calls[0].dst_rect, (Rect{0, 0, 64, 64}));

  // No params at all: the plain copy.
  ops.calls.clear();
  dst.DrawOp(nullptr, &src, nullptr, nullptr);
  EXPECT_EQ(ops.calls[0].slot, 2);
  EXPECT_EQ(ops.calls[0].params, nullptr);
}

TEST_F(DrawOpChoice, WithoutASourceTheSurfaceDrawsOntoItself) {
  DibSurface dst(32);
  ASSERT_EQ(dst.Create(16, 16), 1);
  DrawParams p;
  p.flags = 0x10;
  Rect d{2, 3, 9, 8}, ignored{0, 0, 1, 1};
  dst.DrawOp(&d, nullptr, &ignored, &p);
  ASSERT_EQ(ops.calls.size(), 1u);
  EXPECT_EQ(ops.calls[0].src, &dst);
  EXPECT_EQ(ops.calls[0].dst, &dst);
  // With no source given, the source rectangle passed in is dropped and the destination's is used
  // for both.
  EXPECT_EQ(ops.calls[0].src_rect, d);
}

TEST_F(DrawOpChoice, TheOperationsResultIsPassedOn) {
  DibSurface dst(32);
  ASSERT_EQ(dst.Create(4, 4), 1);
  ops.result = 0;
  DrawParams p;
  p.flags = 0x800;
  EXPECT_EQ(dst.DrawOp(nullptr, nullptr, nullptr, &p), 0);
  EXPECT_EQ(dst.FillRect(nullptr, 0x80FF0000u), 0);
}

TEST_F(DrawOpChoice, BlitExtensionDrawsNeverReachTheOperations) {
  DibSurface d8(8), d32(32);
  ASSERT_EQ(d8.Create(4, 4), 1);
  ASSERT_EQ(d32.Create(4, 4), 1);
  EXPECT_EQ(d8.blit_extension(), nullptr);
  EXPECT_NE(d32.blit_extension(), nullptr);
  DrawParams p;
  p.flags = 0x80000000u;
  EXPECT_EQ(d8.DrawOp(nullptr, nullptr, nullptr, &p), 0);   // no extension: refused
  EXPECT_EQ(d32.DrawOp(nullptr, nullptr, nullptr, &p), 1);  // the generated blitter draws it
  EXPECT_TRUE(ops.calls.empty());
}

TEST_F(DrawOpChoice, FillRectAndDrawAt) {
  DibSurface dst(32), src(32);
  ASSERT_EQ(dst.Create(20, 10), 1);
  ASSERT_EQ(src.Create(7, 3), 1);
  EXPECT_EQ(dst.FillRect(nullptr, 0x80112233u), 1);
  ASSERT_EQ(ops.calls.size(), 1u);
  // Slot 10 belongs to fills: no row of the flag table leads to it.
  EXPECT_EQ(ops.calls[0].slot, 10);
  EXPECT_EQ(ops.calls[0].dst_rect, (Rect{0, 0, 20, 10}));
  EXPECT_EQ(ops.calls[0].src, nullptr);
  EXPECT_FALSE(ops.calls[0].has_src_rect);
  EXPECT_EQ(ops.calls[0].params_copy.color, 0x80112233u);
  EXPECT_EQ(ops.calls[0].params_copy.flags, 0u);

  ops.calls.clear();
  dst.FillRectXYWH(3, 4, 5, 6, 1);
  // Position and size become edges: 3 + 5 = 8 and 4 + 6 = 10.
  EXPECT_EQ(ops.calls[0].dst_rect, (Rect{3, 4, 8, 10}));

  ops.calls.clear();
  DrawParams p;
  p.flags = 0x10;
  Rect mirrored{20, 10, 0, 30};
  EXPECT_EQ(dst.DrawAt(5, 7, &src, &mirrored, &p), 1);
  // The size comes from the absolute extents, 20 by 20, so the right edge is 5 + 20 = 25, while
  // the source rectangle keeps its reversed order.
  EXPECT_EQ(ops.calls[0].dst_rect, (Rect{5, 7, 25, 27}));
  EXPECT_EQ(ops.calls[0].src_rect, mirrored);
  ops.calls.clear();
  EXPECT_EQ(dst.DrawAt(1, 1, &src, nullptr, nullptr), 1);
  EXPECT_EQ(ops.calls[0].dst_rect, (Rect{1, 1, 8, 4}));
  // Without a source there is no size to draw at, so the call returns 0.
  EXPECT_EQ(dst.DrawAt(1, 1, nullptr, nullptr, &p), 0);
}

TEST_F(DrawOpChoice, SurfacesTakeTheImplementationOfTheirDepth) {
  support::RecordingPixelOps ops8;
  // The first argument serves 8-bit surfaces, the second the deeper ones, 24-bit included.
  InstallPixelOps(&ops8, &ops);
  DibSurface a(8), b(32), c(24);
  EXPECT_EQ(a.pixel_ops(), &ops8);
  EXPECT_EQ(b.pixel_ops(), &ops);
  EXPECT_EQ(c.pixel_ops(), &ops);
  InstallPixelOps(nullptr, nullptr);
  DibSurface none(32);
  ASSERT_EQ(none.Create(2, 2), 1);
  // With no implementation installed, draws and fills return 0.
  EXPECT_EQ(none.DrawOp(nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(none.FillRect(nullptr, 0), 0);
}

}  // namespace
