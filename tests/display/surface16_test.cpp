// 16-bit surfaces: geometry of both row orders, fills and blits with their clipping and
// refusals, in both the plain and the MMX forms, and the reference count.
#include "display/surface16.h"

#include <gtest/gtest.h>

#include <vector>

#include "blit16/blit_tables.h"

namespace {

// Surfaces are released, never deleted.
struct SurfaceDeleter {
  // A new surface starts with one reference, which the smart pointer owns; this gives it back, and
  // the surface deletes itself if that was the last.
  void operator()(Surface16* s) const { s->Release(); }
};
using SurfacePtr = std::unique_ptr<Surface16, SurfaceDeleter>;

// A negative height asks for a top-down surface. The check is an EXPECT because gtest's ASSERT
// macros cannot be used in a function that returns a value.
SurfacePtr MakeSurface(int32_t w, int32_t h) {
  SurfacePtr s(new Surface16);
  EXPECT_EQ(s->Create(w, h, 0), 1);
  return s;
}

uint16_t At(const Surface16& s, int32_t x, int32_t y) { return *s.PixelAddress(x, y); }

// Every pixel of the surface: value (x, y).
void Paint(Surface16& s, uint16_t (*value)(int32_t, int32_t)) {
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < s.Width(); ++x) *s.PixelAddress(x, y) = value(x, y);
}

class Surface16Test : public ::testing::TestWithParam<int> {
 protected:
  // The parameter picks the form under test: 0 plain, 1 MMX. The switch outlives the test, so
  // TearDown sets it back to 1; otherwise a plain run would carry over into later tests.
  void SetUp() override {
    InitBlitTables();
    SetUseMmx(GetParam());
  }
  void TearDown() override { SetUseMmx(1); }
};

TEST(Dib16Test, RowsArePaddedAndAddressedFromTheTop) {
  SurfacePtr s = MakeSurface(10, 4);
  // Ten pixels take 20 bytes, already a multiple of 4. The rows are stored bottom-up, so the pitch
  // is negative and the top row lies last, at 3 * 20; pixel (2, 3) is in the first stored row, 2 *
  // 2 = 4 bytes in. Nine pixels take 18 bytes and are padded to 20.
  EXPECT_EQ(s->RowSize(), 20);
  EXPECT_EQ(s->Pitch(), -20);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(s->PixelAddress(0, 0)), s->bits() + 3 * 20);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(s->PixelAddress(2, 3)), s->bits() + 4);
  EXPECT_EQ(s->bounds, (Rect{0, 0, 10, 4}));
  EXPECT_EQ(MakeSurface(9, 4)->RowSize(), 20);

  // The negative height turns the row order round but is reported as 4. Pixel (1, 1) is now one
  // row and one pixel in: 20 + 2 = 22 bytes.
  SurfacePtr top_down = MakeSurface(9, -4);
  EXPECT_EQ(top_down->Pitch(), 20);
  EXPECT_EQ(top_down->Height(), 4);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(top_down->PixelAddress(1, 1)), top_down->bits() + 22);
  EXPECT_EQ(top_down->bounds, (Rect{0, 0, 9, 4}));
}

TEST(Dib16Test, TheContextIsCountedAndGoesWithTheLastRelease) {
  SurfacePtr s = MakeSurface(4, 4);
  plat::DisplayDc* dc = s->GetDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->bits, reinterpret_cast<uint8_t*>(s->PixelAddress(0, 0)));
  EXPECT_EQ(dc->pitch, s->Pitch());
  // A second GetDC hands out the same context and raises the use count, so it takes two ReleaseDC
  // calls, returning 1 and then 0, to let it go.
  EXPECT_EQ(s->GetDC(), dc);
  EXPECT_EQ(s->ReleaseDC(), 1);
  EXPECT_EQ(s->ReleaseDC(), 0);
  EXPECT_EQ(s->dc_uses(), 0);
}

TEST(Dib16Test, AFailedCreateIsReportedAndTheSurfaceDrawsNothing) {
  SurfacePtr bad(new Surface16);
  // Zero width and an oversized width are both refused with 0, and the surface is left without
  // bits. It must then be harmless as source, as target and in Fill.
  EXPECT_EQ(bad->Create(0, 10, 0), 0);
  EXPECT_EQ(bad->Create(100000, 10, 0), 0);
  EXPECT_EQ(bad->bits(), nullptr);
  EXPECT_EQ(bad->GetDC(), nullptr);
  EXPECT_EQ(bad->Width(), 0);
  SurfacePtr good = MakeSurface(4, 4);
  EXPECT_EQ(good->Blt(0, 0, bad.get(), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(bad->Blt(0, 0, good.get(), nullptr, nullptr, nullptr), 0);
  bad->Fill(nullptr, 1, 0);
  EXPECT_TRUE(RectIsEmpty(bad->dirty));
}

TEST(Dib16Test, ReleaseDeletesAtTheLastReference) {
  auto* s = new Surface16;
  EXPECT_EQ(s->AddRef(), 2);
  EXPECT_EQ(s->Release(), 1);
  EXPECT_EQ(s->ref_count(), 1);
  EXPECT_EQ(s->Release(), 0);  // deleted: ASan reports any later use
}

TEST(Dib16Test, TheDirtyRectangleIsAUnionKeptInsideTheBounds) {
  SurfacePtr s = MakeSurface(10, 10);
  // The plain union would be {2, 2, 20, 20}; the bounds cut it to 10 x 10. A null rectangle stands
  // for the whole surface.
  Rect a{2, 2, 4, 4}, b{8, 8, 20, 20};
  s->AddDirtyRect(&a);
  s->AddDirtyRect(&b);
  EXPECT_EQ(s->dirty, (Rect{2, 2, 10, 10}));
  s->dirty = {};
  s->AddDirtyRect(nullptr);
  EXPECT_EQ(s->dirty, (Rect{0, 0, 10, 10}));
}

TEST_P(Surface16Test, FillSetsOrClearsTheMarkerAndClips) {
  SurfacePtr s = MakeSurface(8, 6);
  // Right and bottom edges are exclusive, so this covers just (1, 1) and (2, 1). With a last
  // argument of 0 Fill sets bit 15, turning 0x001F into 0x801F; with 1 it clears the bit.
  Rect r{1, 1, 3, 2};
  s->Fill(&r, 0x001F, 0);
  EXPECT_EQ(At(*s, 1, 1), 0x801F);
  EXPECT_EQ(At(*s, 2, 1), 0x801F);
  EXPECT_EQ(At(*s, 3, 1), 0);
  EXPECT_EQ(At(*s, 1, 2), 0);
  EXPECT_EQ(s->dirty, r);
  s->Fill(&r, 0x801F, 1);
  EXPECT_EQ(At(*s, 1, 1), 0x001F);

  // Clipped to {6, 4, 8, 6}, then joined with the earlier {1, 1, 3, 2} to give the dirty rectangle
  // {1, 1, 8, 6}.
  Rect outside{6, 4, 20, 20};
  s->Fill(&outside, 0x1234, 0);
  EXPECT_EQ(At(*s, 7, 5), 0x9234);
  EXPECT_EQ(s->dirty, (Rect{1, 1, 8, 6}));

  s->dirty = {};
  Rect empty{2, 2, 5, 2};  // height 0
  s->Fill(&empty, 0x7FFF, 0);
  EXPECT_EQ(At(*s, 2, 2), 0);
  EXPECT_TRUE(RectIsEmpty(s->dirty));
}

TEST_P(Surface16Test, FillsOfEveryWidthUpToNineStayInside) {
  // An MMX register holds four 16-bit pixels, so widths 0 to 9 cover no group, one and two groups
  // with the possible remainders. Column 0 and columns 10 and 11 stay outside every fill and would
  // show an overrun.
  for (int32_t w = 0; w <= 9; ++w) {
    SurfacePtr s = MakeSurface(12, 3);
    Rect r{1, 1, 1 + w, 2};
    s->Fill(&r, 0x0421, 0);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 12; ++x)
        EXPECT_EQ(At(*s, x, y), (y == 1 && x >= 1 && x < 1 + w) ? 0x8421 : 0) << w << " " << x << "," << y;
  }
}

TEST_P(Surface16Test, ABlitPartlyOutsideDrawsOnlyTheInsidePart) {
  SurfacePtr dst = MakeSurface(8, 8);
  SurfacePtr src = MakeSurface(4, 4);
  // No source pixel is 0, so a copied pixel cannot be mistaken for an untouched one, and each
  // value names its own column and row.
  Paint(*src, [](int32_t x, int32_t y) { return uint16_t(0x100 * y + x + 1); });
  EXPECT_EQ(dst->Blt(-1, 6, src.get(), nullptr, nullptr, nullptr), 1);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      // Placed at (-1, 6), the source loses its first column and its last two rows. Target (0, 6)
      // therefore gets source (1, 0), which is 0x0002.
      bool inside = x < 3 && y >= 6;
      uint16_t want = inside ? uint16_t(0x100 * (y - 6) + (x + 1) + 1) : 0;
      EXPECT_EQ(At(*dst, x, y), want) << x << "," << y;
    }
  EXPECT_EQ(dst->dirty, (Rect{0, 6, 3, 8}));
}

TEST_P(Surface16Test, TheClipAndTheSourceRectangleCutTheBlit) {
  SurfacePtr dst = MakeSurface(8, 8);
  SurfacePtr src = MakeSurface(4, 4);
  Paint(*src, [](int32_t x, int32_t y) { return uint16_t(0x100 * y + x + 1); });

  // A blit that the clip removes entirely still succeeds with 1; it just leaves the dirty
  // rectangle empty.
  Rect miss{6, 6, 8, 8};
  EXPECT_EQ(dst->Blt(0, 0, src.get(), nullptr, &miss, nullptr), 1);
  EXPECT_TRUE(RectIsEmpty(dst->dirty));

  Rect clip{1, 1, 3, 3};
  EXPECT_EQ(dst->Blt(0, 0, src.get(), nullptr, &clip, nullptr), 1);
  EXPECT_EQ(At(*dst, 1, 1), 0x0102);
  EXPECT_EQ(At(*dst, 0, 0), 0);
  EXPECT_EQ(At(*dst, 3, 3), 0);
  EXPECT_EQ(dst->dirty, clip);

  // A source rectangle reaching out of its surface reads only the surface.
  SurfacePtr dst2 = MakeSurface(8, 8);
  // Only columns 2 to 3 and rows 0 to 1 exist in the source. Dropping the two rows above it moves
  // the target down by two, from y = 4 to 6, so (4, 6) gets source (2, 0), which is 0x0003.
  Rect beyond{2, -2, 6, 2};
  EXPECT_EQ(dst2->Blt(4, 4, src.get(), &beyond, nullptr, nullptr), 1);
  EXPECT_EQ(dst2->dirty, (Rect{4, 6, 6, 8}));
  EXPECT_EQ(At(*dst2, 4, 6), 0x0003);
  EXPECT_EQ(At(*dst2, 5, 7), 0x0104);

  // Edges at the ends of the 32-bit range: the source's top-left pixel still lands where the
  // placement puts it.
  SurfacePtr dst3 = MakeSurface(8, 8);
  // Source column 0 lies 2^31 to the right of the rectangle's edge, so it lands at INT32_MIN + 2 +
  // 2^31 = 2. Neither that distance nor the rectangle's width fits in 32 bits, so the clipping has
  // to use wider arithmetic.
  Rect far{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  EXPECT_EQ(dst3->Blt(INT32_MIN + 2, INT32_MIN + 1, src.get(), &far, nullptr, nullptr), 1);
  EXPECT_EQ(dst3->dirty, (Rect{2, 1, 6, 5}));
  EXPECT_EQ(At(*dst3, 2, 1), 0x0001);
  EXPECT_EQ(At(*dst3, 5, 4), 0x0304);
  // Here the source's corner lands at 2^32 - 1. Cut to 32 bits that would be -1 and would draw
  // near the top left, so the unchanged dirty rectangle shows that nothing wrapped.
  EXPECT_EQ(dst3->Blt(INT32_MAX, INT32_MAX, src.get(), &far, nullptr, nullptr), 1);  // far off: nothing
  EXPECT_EQ(dst3->dirty, (Rect{2, 1, 6, 5}));
}

TEST_P(Surface16Test, MissingParametersAreAllZeroAndTheCallersBlockStaysAsItWas) {
  SurfacePtr dst = MakeSurface(4, 1), src = MakeSurface(4, 1);
  Paint(*src, [](int32_t x, int32_t) { return uint16_t(0x8000 | x); });
  EXPECT_EQ(dst->Blt(0, 0, src.get(), nullptr, nullptr, nullptr), 1);  // a plain copy
  EXPECT_EQ(At(*dst, 3, 0), 0x8003);

  BlitParams p;
  // Blt may fill in or adjust parameters while it works, but the caller's block has to read the
  // same afterwards, so that it can be used again for another blit.
  p.flags = uint32_t(BlitOp::AndColour) | InvertMask;
  p.andColour = 0x0001;
  SurfacePtr dst2 = MakeSurface(4, 1);
  Paint(*dst2, [](int32_t, int32_t) { return uint16_t(0xFFFF); });
  EXPECT_EQ(dst2->Blt(0, 0, src.get(), nullptr, nullptr, &p), 1);
  EXPECT_EQ(p.flags, uint32_t(BlitOp::AndColour) | InvertMask);
  EXPECT_EQ(p.andColour, 0x0001);
  EXPECT_EQ(p.maskInvert[0], 0u);
}

TEST_P(Surface16Test, RefusedOperationsDrawNothing) {
  SurfacePtr dst = MakeSurface(4, 4), src = MakeSurface(4, 4), small_mask = MakeSurface(2, 2), mask = MakeSurface(4, 4);
  Paint(*src, [](int32_t, int32_t) { return uint16_t(0x7FFF); });
  BlitParams p;
  EXPECT_EQ(dst->Blt(0, 0, nullptr, nullptr, nullptr, &p), 0);
  p.flags = 64;
  EXPECT_EQ(dst->Blt(0, 0, src.get(), nullptr, nullptr, &p), 0);
  p.flags = 14;  // no routine
  EXPECT_EQ(dst->Blt(0, 0, src.get(), nullptr, nullptr, &p), 0);
  // Both operations need a mask, and a 2 x 2 mask is refused for a 4 x 4 source. Only the dirty
  // rectangle is reset after the accepted blit, so the pixel check in the second round also relies
  // on the first accepted blit, with its zeroed mask, leaving 0 at (0, 0).
  for (BlitOp op : {BlitOp::MaskFade, BlitOp::MaskWipe}) {
    p.flags = uint32_t(op);
    p.maskSurface = nullptr;
    EXPECT_EQ(dst->Blt(0, 0, src.get(), nullptr, nullptr, &p), 0);
    p.maskSurface = small_mask.get();
    EXPECT_EQ(dst->Blt(0, 0, src.get(), nullptr, nullptr, &p), 0);
    EXPECT_EQ(At(*dst, 0, 0), 0);
    EXPECT_TRUE(RectIsEmpty(dst->dirty));
    p.maskSurface = mask.get();
    EXPECT_EQ(dst->Blt(0, 0, src.get(), nullptr, nullptr, &p), 1);
    dst->dirty = {};
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, Surface16Test, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Mmx" : "Plain"; });

}  // namespace
