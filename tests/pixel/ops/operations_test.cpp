// The operations' checks, shortcuts and results on 4 x 4 pictures, with values worked out by
// hand from the blend formulas.
#include <gtest/gtest.h>

#include "pixel/ops/pixel_ops32.h"
#include "pixel/ops/pixel_ops8.h"
#include "pixel_fixtures.h"

namespace {

using namespace pixtest;

// Draws 32-bit and 8-bit sources, plain colours and coverage masks onto a small destination and
// compares whole pixels with literal results. SetUp gives each test a uniform destination and
// source, and Draw turns flags, opacity and colour into one DrawOp call over the whole surfaces.
// Tests that loop over the plain and MMX forms refill what an earlier draw changed before they
// check again. UseMmx has to come before the draw it is meant to affect, and the base fixture
// clears the choice when the test ends.
class Operations : public PixelTest {
 protected:
  // The destination is stored bottom-up and the source top-down, so a draw that ignored row order
  // would mix up rows once their contents differ. The alphas 0x40 and 0xFF differ so that a result
  // shows whether alpha was copied or kept.
  void SetUp() override {
    PixelTest::SetUp();
    dst = MakeSurface(32, 4, 4);
    src = MakeSurface(32, 4, 4, true);
    mask = MakeSurface(8, 4, 4);
    FillAll(*dst, 0x40102030);
    FillAll(*src, 0xFF80C0F0);
  }
  // Writes four bytes per pixel and therefore suits 32-bit surfaces only; the 8-bit mask is set
  // through SetByte.
  static void FillAll(DibSurface& s, uint32_t v) {
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x) SetPx(s, x, y, v);
  }
  static bool All(const DibSurface& s, uint32_t v) {
    for (uint32_t p : Pixels(s))
      if (p != v) return false;
    return true;
  }
  // Null rectangles stand for the whole surfaces. Opacity defaults to 0, which with kDrawOpacity
  // set draws nothing, so tests of a visible blend pass a value along with that flag.
  int Draw(uint32_t flags, DibSurface* source, uint32_t opacity = 0, uint32_t color = 0) {
    DrawParams p;
    p.flags = flags, p.opacity = opacity, p.color = color;
    return dst->DrawOp(nullptr, source, nullptr, &p);
  }
  std::unique_ptr<DibSurface> dst, src, mask;
};

// The shortcut is visible in the alpha byte. A copy brings the source's 0xFF along, whereas a real
// blend at full weight takes the colour but leaves the destination's 0x40.
TEST_F(Operations, OpaqueNormalBlendIsACopyUnlessTheShortcutIsOff) {
  for (bool mmx : {false, true}) {
    UseMmx(mmx);
    FillAll(*dst, 0x40102030);
    EXPECT_EQ(Draw(kDrawOpacity, src.get(), 255), 1);
    EXPECT_TRUE(All(*dst, 0xFF80C0F0));  // alpha included
    FillAll(*dst, 0x40102030);
    EXPECT_EQ(Draw(kDrawOpacity | kDrawNoShortcut, src.get(), 255), 1);
    EXPECT_TRUE(All(*dst, 0x4080C0F0));  // the destination keeps its alpha
  }
}

TEST_F(Operations, OpacityWordIsCheckedBeforeAnythingIsDrawn) {
  // The four combinations lead to different operations, and each must accept 0 to 255 and refuse
  // anything larger. One look at the destination after the three draws is enough, since none of
  // them may change it.
  uint32_t flags_list[] = {kDrawOpacity, kDrawOpacity | kDrawPerPixelWeight, kDrawOpacity | kDrawCompose,
                           kDrawOpacity | kDrawCompose | kDrawPerPixelWeight};
  for (uint32_t flags : flags_list) {
    EXPECT_EQ(Draw(flags, src.get(), 256), 0) << flags;
    EXPECT_EQ(Draw(flags, src.get(), 0xFFFFFFFF), 0) << flags;
    EXPECT_EQ(Draw(flags, src.get(), 0), 1) << flags;
    EXPECT_TRUE(All(*dst, 0x40102030)) << flags;
  }
}

TEST_F(Operations, UndefinedModeSevenIsRefused) {
  // One covered pixel gives the mask draw something to paint. Without it, an unchanged destination
  // would not show that the mode was refused.
  SetByte(*mask, 0, 0, 255);
  EXPECT_EQ(Draw(7, src.get()), 0);                                                           // slot 4
  EXPECT_EQ(Draw(7 | kDrawPerPixelWeight, src.get()), 0);                                     // slot 5
  EXPECT_EQ(Draw(7 | kDrawColorSource, nullptr, 0, 0x80FFFFFF), 0);                           // slot 11
  EXPECT_EQ(Draw(7 | kDrawColorSource | kDrawPerPixelWeight, mask.get(), 0, 0x80FFFFFF), 0);  // slot 12
  EXPECT_TRUE(All(*dst, 0x40102030));
}

// A source alpha a becomes a weight out of 256: 0 stays 0 and any other value becomes a + 1. Alpha
// 255 thus gives 256 and reproduces the source exactly. Differences are rounded down, so green 32
// - 16.125 gives 15, where rounding towards zero would give 16.
TEST_F(Operations, AlphaBlendWeighsBySourceAlpha) {
  for (bool mmx : {false, true}) {
    UseMmx(mmx);
    FillAll(*dst, 0x40102030);
    SetPx(*src, 0, 0, 0x00FFFFFF);  // transparent: unchanged
    SetPx(*src, 1, 0, 0xFF0000FF);  // opaque: the source colour, destination alpha kept
    SetPx(*src, 2, 0, 0x80FF0000);  // a = 128, w = 129: red 16 + floor(239 * 129 / 256) = 136
    EXPECT_EQ(Draw(kDrawPerPixelWeight, src.get()), 1);
    EXPECT_EQ(Px(*dst, 0, 0), 0x40102030u);
    EXPECT_EQ(Px(*dst, 1, 0), 0x400000FFu);
    // green 32 + floor(-32 * 129 / 256) = 15; blue 48 + floor(-48 * 129 / 256) = 23
    EXPECT_EQ(Px(*dst, 2, 0), 0x40880F17u);
    FillAll(*src, 0xFF80C0F0);
  }
}

// An 8-bit source carries no alpha of its own, so asking for per-pixel weight must give the same
// picture as a blend with the opacity alone. The second surface is drawn without that flag to
// serve as the reference.
TEST_F(Operations, AlphaBlendOfAnEightBitSourceIsABlend) {
  for (int x = 0; x < 4; ++x) SetByte(*mask, x, 0, uint8_t(x * 60));
  EXPECT_EQ(Draw(kDrawPerPixelWeight | kDrawOpacity | kDrawNoShortcut, mask.get(), 128), 1);
  auto other = MakeSurface(32, 4, 4);
  FillAll(*other, 0x40102030);
  DrawParams p;
  p.flags = kDrawOpacity | kDrawNoShortcut, p.opacity = 128;
  EXPECT_EQ(other->DrawOp(nullptr, mask.get(), nullptr, &p), 1);
  EXPECT_EQ(Pixels(*dst), Pixels(*other));
  // grey 180 at w = 129 over 0x10, 0x20, 0x30 (the grey ramp's alpha byte is 0, the destination keeps 0x40)
  EXPECT_EQ(Px(*dst, 3, 0), 0x40626A72u);
  EXPECT_EQ(Draw(kBlendAdd, mask.get()), 0);  // an 8-bit source blends only in Normal mode
}

TEST_F(Operations, MultiplyOfWhiteDiffersBetweenTheForms) {
  auto row = MakeSurface(32, 256, 1);
  auto white = MakeSurface(32, 256, 1);
  for (int x = 0; x < 256; ++x) SetPx(*white, x, 0, 0xFFFFFFFF);
  for (bool mmx : {false, true}) {
    UseMmx(mmx);
    // The row holds each grey level once, with the column as its value, so the loop below covers
    // the full range of destination values.
    for (int x = 0; x < 256; ++x) SetPx(*row, x, 0, 0xFF000000u | uint32_t(x) * 0x010101u);
    DrawParams p;
    p.flags = kBlendMultiply;
    ASSERT_EQ(row->DrawOp(nullptr, white.get(), nullptr, &p), 1);
    for (uint32_t d = 0; d < 256; ++d) {
      // The MMX product is q = floor(255 * d / 256), which is d - 1 for d from 1 to 255, with 1
      // added back once q reaches 128. So d = 128 gives q = 127 and stays 127, while d = 129 gives
      // 128 and is raised to 129. The plain form divides by 255 with rounding and returns d
      // itself.
      uint32_t want = mmx && d >= 1 && d <= 128 ? d - 1 : d;
      ASSERT_EQ(Px(*row, int(d), 0), 0xFF000000u | want * 0x010101u) << d << " mmx " << mmx;
    }
  }
}

// Each channel saturates separately: red 0xF0 + 0x20 stops at 0xFF instead of carrying over, and
// green 0x10 - 0x80 stops at 0. The source's alpha of 0 does not weaken the draw, because
// per-pixel weight is not requested.
TEST_F(Operations, AddAndSubtractClamp) {
  for (bool mmx : {false, true}) {
    UseMmx(mmx);
    FillAll(*dst, 0x40F01030);
    FillAll(*src, 0x00208040);
    EXPECT_EQ(Draw(kBlendAdd, src.get()), 1);
    EXPECT_TRUE(All(*dst, 0x40FF9070));
    FillAll(*dst, 0x40F01030);
    EXPECT_EQ(Draw(kBlendSubtract, src.get()), 1);
    EXPECT_TRUE(All(*dst, 0x40D00000));
  }
}

TEST_F(Operations, StretchesBlendOnlyInNormalMode) {
  auto big = MakeSurface(32, 8, 8);
  Rect whole{0, 0, 8, 8};
  DrawParams p;
  p.flags = kBlendAdd;
  EXPECT_EQ(dst->DrawOp(nullptr, big.get(), &whole, &p), 0);
  p.flags = uint32_t(kBlendAdd) | kDrawPerPixelWeight;
  EXPECT_EQ(dst->DrawOp(nullptr, big.get(), &whole, &p), 0);
  EXPECT_TRUE(All(*dst, 0x40102030));
  // The same mode at equal sizes succeeds, which ties the two refusals above to the stretch and
  // not to Add itself.
  p.flags = kBlendAdd;
  EXPECT_EQ(dst->DrawOp(nullptr, src.get(), nullptr, &p), 1);
}

TEST_F(Operations, ColorFills) {
  for (bool mmx : {false, true}) {
    UseMmx(mmx);
    FillAll(*dst, 0x40102030);
    EXPECT_EQ(Draw(kDrawColorSource, nullptr, 0, 0xFF112233), 1);
    EXPECT_TRUE(All(*dst, 0xFF112233));  // opaque Normal: a fill, alpha included
    FillAll(*dst, 0x40102030);
    EXPECT_EQ(Draw(kDrawColorSource | kDrawNoShortcut, nullptr, 0, 0xFF112233), 1);
    EXPECT_TRUE(All(*dst, 0x40112233));
    FillAll(*dst, 0x40102030);
    EXPECT_EQ(Draw(kDrawColorSource | uint32_t(kBlendAdd), nullptr, 0, 0x80FFFFFF), 1);
    EXPECT_TRUE(All(*dst, 0x4090A0B0));  // + floor(255 * 129 / 256) = 128 each
    // The destination is deliberately not refilled: a colour of alpha 0 must report success and
    // leave the previous result standing.
    EXPECT_EQ(Draw(kDrawColorSource | uint32_t(kBlendAdd), nullptr, 0, 0x00FFFFFF), 1);
    EXPECT_TRUE(All(*dst, 0x4090A0B0));
    // Word 8 is not read by the colour operations.
    FillAll(*dst, 0x40102030);
    EXPECT_EQ(Draw(kDrawColorSource | kDrawOpacity | kDrawNoShortcut, nullptr, 999, 0xFF112233), 1);
    EXPECT_TRUE(All(*dst, 0x40112233));
  }
}

TEST_F(Operations, FillAndMaskFill) {
  for (bool mmx : {false, true}) {
    UseMmx(mmx);
    EXPECT_EQ(dst->FillRect(nullptr, 0x00000000), 1);
    EXPECT_TRUE(All(*dst, 0));
    EXPECT_EQ(dst->FillRect(nullptr, 0x80FFFFFF), 1);
    EXPECT_TRUE(All(*dst, 0x80FFFFFF));  // stored, not blended
    DrawParams p;
    p.flags = kDrawColorSource | kDrawChannelMask;
    p.color = 0x12345678;
    // The rows run in order on one surface, so each expected value includes what earlier rows left
    // behind. The alpha mask turns 0x80FFFFFF into 0x12FFFFFF, and the zero mask must leave that
    // as it is. Reordering the rows would need new expected values.
    for (auto [m, want] : {std::pair{0xFF000000u, 0x12FFFFFFu},
                           {0u, 0x12FFFFFFu},
                           {0xFFFFFFFFu, 0x12345678u},
                           {0x0000FF00u, 0x12345678u}}) {
      p.channel_mask = m;
      EXPECT_EQ(dst->DrawOp(nullptr, nullptr, nullptr, &p), 1);
      EXPECT_TRUE(All(*dst, want)) << std::hex << m;
    }
  }
}

TEST_F(Operations, CoverageFill) {
  for (bool mmx : {false, true}) {
    UseMmx(mmx);
    FillAll(*dst, 0x40102030);
    SetByte(*mask, 1, 0, 255);
    SetByte(*mask, 2, 0, 128);
    // The colour's alpha is 255, so the coverage byte alone decides the weight: 0, 256 and 129 for
    // the first three pixels.
    EXPECT_EQ(Draw(kDrawColorSource | kDrawPerPixelWeight, mask.get(), 0, 0xFFF0E0D0), 1);
    EXPECT_EQ(Px(*dst, 0, 0), 0x40102030u);  // coverage 0
    EXPECT_EQ(Px(*dst, 1, 0), 0x40F0E0D0u);  // full strength, destination alpha kept
    // w = 129: 16 + floor(224 * 129 / 256) = 128, 32 + floor(192 * 129 / 256) = 128, 48 + 80 = 128
    EXPECT_EQ(Px(*dst, 2, 0), 0x40808080u);
    EXPECT_EQ(Draw(kDrawColorSource | kDrawPerPixelWeight, src.get(), 0, 0xFFF0E0D0), 0);  // 32-bit coverage
  }
  // Coverage is matched pixel to pixel and never stretched, so a 2 x 2 mask for a 4 x 4
  // destination is refused.
  auto small = MakeSurface(8, 2, 2);
  EXPECT_EQ(Draw(kDrawColorSource | kDrawPerPixelWeight, small.get(), 0, 0xFFF0E0D0), 0);  // sizes differ
}

// Composing takes the destination's alpha into account. For two alphas of 128 the source's share
// is 255 * 128 / (128 + 128 * 127 / 255), about 170 of 255, so white over black gives 170 (0xAA).
// Over a transparent destination the share is full whatever the source's alpha is.
TEST_F(Operations, ComposeCases) {
  for (bool mmx : {false, true}) {
    UseMmx(mmx);
    FillAll(*dst, 0x00102030);
    SetPx(*dst, 1, 0, 0x80000000);
    SetPx(*dst, 2, 0, 0xFF000000);
    SetPx(*dst, 3, 0, 0x40203040);
    FillAll(*src, 0x80FFFFFF);
    SetPx(*src, 3, 0, 0x00ABCDEF);
    EXPECT_EQ(Draw(kDrawCompose | kDrawPerPixelWeight, src.get()), 1);
    EXPECT_EQ(Px(*dst, 0, 0), 0x80FFFFFFu);  // over dA = 0: the colour exactly, alpha a
    EXPECT_EQ(Px(*dst, 1, 0), 0xBFAAAAAAu);  // dA = a = 128: weight 171 (255 -> 170), alpha 191
    EXPECT_EQ(Px(*dst, 2, 0), 0xFF808080u);  // over opaque: weight of 128 -> 129, alpha stays
    EXPECT_EQ(Px(*dst, 3, 0), 0x40203040u);  // transparent source over dA > 0: unchanged
    // Only the destination's alpha changes from the case before, from 0x40 to 0. The transparent
    // source now replaces the colour, because nothing visible lies beneath it.
    SetPx(*dst, 3, 0, 0x00203040);
    EXPECT_EQ(Draw(kDrawCompose | kDrawPerPixelWeight, src.get()), 1);
    EXPECT_EQ(Px(*dst, 3, 0), 0x00ABCDEFu);  // over dA = 0: takes the colour, alpha stays 0
    // Colour sources ignore word 8; coverage 255 with an opaque colour gives the colour.
    FillAll(*dst, 0x80000000);
    // The colour has the alpha and white of the source above, so the result must equal pixel (1,
    // 0) there. An opacity word of 3 that was honoured would leave the picture almost black.
    EXPECT_EQ(Draw(kDrawColorSource | kDrawCompose | kDrawOpacity, nullptr, 3, 0x80FFFFFF), 1);
    EXPECT_TRUE(All(*dst, 0xBFAAAAAA));
    FillAll(*dst, 0x40102030);
    SetByte(*mask, 0, 0, 255);
    SetByte(*mask, 1, 0, 0);
    EXPECT_EQ(Draw(kDrawColorSource | kDrawCompose | kDrawPerPixelWeight, mask.get(), 0, 0xFF445566), 1);
    EXPECT_EQ(Px(*dst, 0, 0), 0xFF445566u);
    EXPECT_EQ(Px(*dst, 1, 0), 0x40102030u);
  }
  // Refusals: a mode, a stretch, the wrong source depth.
  EXPECT_EQ(Draw(kDrawCompose | uint32_t(kBlendAdd), src.get()), 0);
  EXPECT_EQ(Draw(kDrawCompose, mask.get()), 0);
  EXPECT_EQ(Draw(kDrawColorSource | kDrawCompose | kDrawPerPixelWeight, src.get(), 0, 0xFF000000), 0);
  EXPECT_EQ(Draw(kDrawColorSource | kDrawCompose | uint32_t(kBlendAdd), nullptr, 0, 0xFF000000), 0);
  auto small = MakeSurface(32, 2, 2);
  EXPECT_EQ(Draw(kDrawCompose, small.get()), 0);
}

TEST_F(Operations, ClippingLeavesNothingAndSucceeds) {
  // An origin of 10 moves the draws past the right edge of a 4-pixel-wide surface. Having nothing
  // left to draw counts as success, so callers need not test for visibility first.
  dst->SetOrigin(10, 0);
  EXPECT_EQ(Draw(kDrawOpacity | kDrawNoShortcut, src.get(), 100), 1);
  EXPECT_EQ(Draw(kDrawColorSource | uint32_t(kBlendAdd), nullptr, 0, 0x80FFFFFF), 1);
  EXPECT_EQ(dst->FillRect(nullptr, 0), 1);
  EXPECT_TRUE(All(*dst, 0x40102030));
  // Partly inside the clip: only the clipped part changes.
  dst->SetOrigin(0, 0);
  // Right and bottom are exclusive, so this clip holds two pixels: columns 1 and 2 of row 1.
  Rect clip{1, 1, 3, 2};
  dst->SetClip(&clip);
  EXPECT_EQ(dst->FillRect(nullptr, 0xAAAAAAAA), 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(Px(*dst, x, y), (y == 1 && x >= 1 && x < 3) ? 0xAAAAAAAAu : 0x40102030u) << x << "," << y;
}

TEST_F(Operations, SurfacesTakeTheImplementationOfTheirDepth) {
  // The casts look at the object's actual class, which a successful draw alone would not reveal.
  EXPECT_NE(dynamic_cast<PixelOps32*>(dst->pixel_ops()), nullptr);
  EXPECT_NE(dynamic_cast<PixelOps8*>(mask->pixel_ops()), nullptr);
  // A 24-bit surface gets the 32-bit operations, which refuse to write into it.
  DibSurface rgb(24);
  ASSERT_EQ(rgb.Create(4, 4), 1);
  EXPECT_NE(dynamic_cast<PixelOps32*>(rgb.pixel_ops()), nullptr);
  EXPECT_EQ(rgb.FillRect(nullptr, 0xFFFFFFFF), 0);
  EXPECT_EQ(rgb.DrawOp(nullptr, src.get(), nullptr, nullptr), 0);
  // ... and a 24-bit source is not read as if it had another depth.
  EXPECT_EQ(dst->DrawOp(nullptr, &rgb, nullptr, nullptr), 0);
}

}  // namespace
