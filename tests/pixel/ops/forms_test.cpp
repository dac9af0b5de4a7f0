// The plain and MMX forms on random pictures of odd sizes: equal wherever the two forms are
// meant to agree, and different only in Multiply, Screen and the substitution of transparent
// neighbours in the MMX bilinear copy.
#include <gtest/gtest.h>

#include <random>

#include "pixel_fixtures.h"

namespace {

using namespace pixtest;

// Alpha (or coverage) bytes mostly 0 or 255, as in text and sprites, so that the short cuts
// for nothing and full strength are taken.
void MostlyClearOrFull(DibSurface& s, std::mt19937& rng) {
  const int step = s.view().bit_count() / 8;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      uint8_t& v = s.view().Row(y)[x * step + step - 1];
      uint32_t r = rng() % 8;
      v = r < 4 ? 0 : r < 7 ? 255 : v;
    }
}

class Forms : public PixelTest {
 protected:
  // Runs the same draw in both forms on copies of one destination.
  std::pair<std::vector<uint32_t>, std::vector<uint32_t>> BothForms(const DibSurface& dst, DibSurface* src,
                                                                    const Rect* dst_rect, const Rect* src_rect,
                                                                    const DrawParams& p, int* result) {
    std::vector<uint32_t> out[2];
    int results[2];
    for (int mmx = 0; mmx < 2; ++mmx) {
      UseMmx(mmx);
      auto d = MakeSurface(32, dst.width(), dst.height());
      CopyPixels(dst, *d);
      results[mmx] = d->DrawOp(dst_rect, src, src_rect, &p);
      out[mmx] = Pixels(*d);
    }
    EXPECT_EQ(results[0], results[1]);
    *result = results[0];
    return {out[0], out[1]};
  }
};

TEST_F(Forms, AgreeOnRandomPicturesExceptWhereTheyAreMeantTo) {
  std::mt19937 rng(2024);
  const uint32_t op_flags[] = {
      0,                                                      // Blend
      kDrawPerPixelWeight,                                    // AlphaBlend
      kDrawCompose,                                           // Compose
      kDrawCompose | kDrawPerPixelWeight,                     // AlphaCompose
      kDrawChannelMask,                                       // MaskCopy
      kDrawColorSource,                                       // ColorFill
      kDrawColorSource | kDrawPerPixelWeight,                 // CoverageFill
      kDrawColorSource | kDrawCompose,                        // ColorCompose
      kDrawColorSource | kDrawCompose | kDrawPerPixelWeight,  // CoverageCompose
      kDrawColorSource | kDrawChannelMask,                    // MaskFill
  };
  int drawn = 0;
  for (int round = 0; round < 6000; ++round) {
    const int w = 1 + int(rng() % 13), h = 1 + int(rng() % 5);
    auto dst = MakeSurface(32, w, h);
    Randomize(*dst, rng);
    const uint32_t op = op_flags[rng() % std::size(op_flags)];
    const bool coverage = (op & kDrawColorSource) && (op & kDrawPerPixelWeight);
    const bool eight = coverage || ((op == 0 || op == kDrawChannelMask) && rng() % 4 == 0);
    auto src = MakeSurface(eight ? 8 : 32, w, h, rng() % 2);
    Randomize(*src, rng);
    if (rng() % 2) MostlyClearOrFull(*src, rng), MostlyClearOrFull(*dst, rng);
    DrawParams p;
    uint32_t mode = (op & (kDrawCompose | kDrawChannelMask)) || (eight && !coverage) ? 0 : rng() % 7;
    p.flags = op | mode | kDrawOpacity | (rng() % 2 ? uint32_t(kDrawNoShortcut) : 0u);
    p.opacity = rng() % 3 ? rng() % 256 : 255;
    p.color = uint32_t(rng()) | (rng() % 2 ? 0xFF000000u : 0);
    p.channel_mask = uint32_t(rng());
    int result;
    auto [plain, mmx] = BothForms(*dst, src.get(), nullptr, nullptr, p, &result);
    EXPECT_EQ(result, 1) << "round " << round << " flags " << std::hex << p.flags;
    if (mode == kBlendMultiply || mode == kBlendScreen) continue;
    ASSERT_EQ(plain, mmx) << "round " << round << " flags " << std::hex << p.flags << " size " << std::dec << w << "x"
                          << h;
    ++drawn;
  }
  EXPECT_GT(drawn, 4000);
}

TEST_F(Forms, StretchedDrawsAgreeWithoutTransparentSamples) {
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    const int sw = 2 + int(rng() % 9), sh = 2 + int(rng() % 9);
    auto src = MakeSurface(32, sw, sh);
    Randomize(*src, rng);
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x) SetPx(*src, x, y, Px(*src, x, y) | 0x01000000);
    auto dst = MakeSurface(32, 17, 13);
    Randomize(*dst, rng);
    Rect d{int(rng() % 4), int(rng() % 4), 0, 0};
    d.right = d.left + 1 + int(rng() % 16), d.bottom = d.top + 1 + int(rng() % 12);
    DrawParams p;
    p.flags = kDrawBilinear | kDrawOpacity | (rng() % 2 ? uint32_t(kDrawPerPixelWeight) : 0u) |
              (rng() % 2 ? uint32_t(kDrawDeadZone) : 0u);
    p.opacity = rng() % 2 ? 255 : rng() % 256;
    int result;
    auto [plain, mmx] = BothForms(*dst, src.get(), &d, nullptr, p, &result);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(plain, mmx) << "round " << round;
  }
}

TEST_F(Forms, OnlyThePlainBilinearCopySubstitutesTransparentNeighbours) {
  auto src = MakeSurface(32, 2, 2);
  SetPx(*src, 0, 0, 0x00000000), SetPx(*src, 1, 0, 0xFFFFFFFF);
  SetPx(*src, 0, 1, 0xFFFFFFFF), SetPx(*src, 1, 1, 0xFFFFFFFF);
  auto dst = MakeSurface(32, 4, 4);
  DrawParams p;
  p.flags = kDrawBilinear;
  int result;
  auto [plain, mmx] = BothForms(*dst, src.get(), nullptr, nullptr, p, &result);
  // Pixel (1, 0): fx = 64 between the transparent top-left and white.
  EXPECT_EQ(plain[1], 0x3FFFFFFFu);  // the transparent sample took white's colour
  EXPECT_EQ(mmx[1], 0x3F3F3F3Fu);    // black bleeds in
  // Per-pixel alpha blends substitute in both forms.
  p.flags = kDrawBilinear | kDrawPerPixelWeight;
  auto [plain2, mmx2] = BothForms(*dst, src.get(), nullptr, nullptr, p, &result);
  EXPECT_EQ(plain2, mmx2);
}

}  // namespace
