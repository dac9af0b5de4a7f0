// Every channel pair through the blends, fills and compositions in all seven modes and both
// forms, against references written from the blend formulas; and against pixman where it
// computes the same thing.
#include <gtest/gtest.h>
#include <pixman.h>

#include "pixel/ops/blend_tables.h"
#include "pixel_fixtures.h"

namespace {

using namespace pixtest;

class BlendModes : public PixelTest {};

// Both ends of the opacity range with values between. 0 is not among them, but opacity 1 times a
// low source alpha still brings the effective alpha down to 0.
constexpr uint32_t kOpacities[] = {1, 2, 64, 128, 200, 254, 255};

// Destination pixel (x, y): each channel meets every source value across the picture, and the
// alpha byte varies so that keeping it is checked.
uint32_t DstAt(int x, int y) { return uint32_t((x ^ y) & 0xFF) << 24 | uint32_t(255 - x) << 16 | uint32_t(y) << 8 | x; }
// Red pairs destination 255 - x with source y, green y with x, and blue x with y, so a 256 by 256
// picture holds each of the 65536 pairs once per channel. At (10, 20) the pairs are 245 and 20, 20
// and 10, 10 and 20, and the source alpha is 30 + 100 = 130.
uint32_t SrcAt(int x, int y) {
  return uint32_t((x * 3 + y * 5) & 0xFF) << 24 | uint32_t(y) << 16 | uint32_t(x) << 8 | y;
}

// The patterns put x and y into their bytes without masking, so a surface wider or higher than 256
// would spill one channel into the next.
void Fill(DibSurface& s, uint32_t (*f)(int, int)) {
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) SetPx(s, x, y, f(x, y));
}

TEST_F(BlendModes, BlendAndAlphaBlendOverEveryPair) {
  auto src = MakeSurface(32, 256, 256, true);
  auto dst = MakeSurface(32, 256, 256);
  Fill(*src, SrcAt);
  for (bool mmx : {false, true}) {
    UseMmx(mmx);
    for (uint32_t mode = 0; mode < 7; ++mode) {
      for (uint32_t opacity : kOpacities) {
        for (bool per_pixel : {false, true}) {
          // The draw blends in place, so the destination pattern is written afresh for each
          // combination; the source is only read and is filled once.
          Fill(*dst, DstAt);
          DrawParams p;
          p.flags = mode | kDrawOpacity | kDrawNoShortcut | (per_pixel ? uint32_t(kDrawPerPixelWeight) : 0u);
          p.opacity = opacity;
          ASSERT_EQ(dst->DrawOp(nullptr, src.get(), nullptr, &p), 1);
          for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
              uint32_t s = SrcAt(x, y);
              // The per-pixel form scales the opacity by the source alpha: 128 with alpha 128
              // gives 64, and 1 with alpha 127 rounds to 0.
              uint32_t a = per_pixel ? RefMul(opacity, s >> 24) : opacity;
              // The old destination is computed again from DstAt, as the draw has overwritten it.
              // The reference takes mmx too, because the two forms may round differently.
              uint32_t want = RefBlend(mode, DstAt(x, y), s, RefWeight(a), mmx);
              ASSERT_EQ(Px(*dst, x, y), want) << "mode " << mode << " opacity " << opacity << " mmx " << mmx
                                              << " per-pixel " << per_pixel << " at " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

TEST_F(BlendModes, ColorFillOverEveryPair) {
  auto dst = MakeSurface(32, 256, 1);
  for (bool mmx : {false, true}) {
    UseMmx(mmx);
    for (uint32_t mode = 0; mode < 7; ++mode) {
      for (uint32_t alpha : {1u, 128u, 254u, 255u}) {
        for (uint32_t s = 0; s < 256; ++s) {
          // A fill has one colour per draw, so s moves with the loop and x supplies the
          // destination. Red meets 255 - x against 255 - s and blue x against s, which covers
          // their pairs once s has run from 0 to 255.
          for (int x = 0; x < 256; ++x) SetPx(*dst, x, 0, DstAt(x, int(s)));
          DrawParams p;
          p.flags = mode | kDrawColorSource | kDrawNoShortcut;
          p.color = alpha << 24 | (255 - s) << 16 | s << 8 | s;
          ASSERT_EQ(dst->DrawOp(nullptr, nullptr, nullptr, &p), 1);
          for (int x = 0; x < 256; ++x)
            ASSERT_EQ(Px(*dst, x, 0), RefBlend(mode, DstAt(x, int(s)), p.color, RefWeight(alpha), mmx))
                << "mode " << mode << " alpha " << alpha << " s " << s << " x " << x << " mmx " << mmx;
        }
      }
    }
  }
}

TEST_F(BlendModes, CoverageFillOverEveryPair) {
  auto dst = MakeSurface(32, 256, 256, true);
  auto coverage = MakeSurface(8, 256, 256);
  // Coverage equals the row number, so one draw runs through all 256 coverage values, while along
  // a row the destination's red and blue take every value.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) SetByte(*coverage, x, y, uint8_t(y));
  for (bool mmx : {false, true}) {
    UseMmx(mmx);
    for (uint32_t mode = 0; mode < 7; ++mode) {
      for (uint32_t alpha : {77u, 255u}) {
        for (uint32_t s : {0u, 1u, 90u, 128u, 201u, 255u}) {
          Fill(*dst, DstAt);
          DrawParams p;
          p.flags = mode | kDrawColorSource | kDrawPerPixelWeight;
          p.color = alpha << 24 | s << 16 | (255 - s) << 8 | s;
          ASSERT_EQ(dst->DrawOp(nullptr, coverage.get(), nullptr, &p), 1);
          for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
              ASSERT_EQ(Px(*dst, x, y), RefBlend(mode, DstAt(x, y), p.color, RefWeight(RefMul(alpha, y)), mmx))
                  << "mode " << mode << " alpha " << alpha << " s " << s << " at " << x << "," << y;
        }
      }
    }
  }
}

// Destination alpha y against effective alpha x: every pair of the compose step.
TEST_F(BlendModes, ComposeOverEveryAlphaPair) {
  auto src = MakeSurface(32, 256, 256);
  auto dst = MakeSurface(32, 256, 256, true);
  auto dst_at = [](int x, int y) {
    return uint32_t(y) << 24 | uint32_t(x * 7 & 255) << 16 | uint32_t(255 - x) << 8 | x;
  };
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) SetPx(*src, x, y, uint32_t(x) << 24 | 0x80u << 16 | uint32_t(255 - y) << 8 | y);
  // Expected result of composing: the weight comes from both alphas, the colour channels are mixed
  // as in mode 0, and the alpha byte RefBlend returns is masked off in favour of the union of the
  // two. With da 128 and a 64 the alpha is 128 + 64 * 127 / 255 = 128 + 31 = 159, the division
  // cutting down.
  auto compose = [](uint32_t d, uint32_t s, uint32_t a) {
    uint32_t da = d >> 24;
    uint32_t w = RefWeight(OverWeightTable[da][a]);
    return (da + a * (255 - da) / 255) << 24 | (RefBlend(0, d, s, w, false) & 0x00FFFFFF);
  };
  for (bool mmx : {false, true}) {
    UseMmx(mmx);
    for (uint32_t flags : {uint32_t(kDrawCompose | kDrawPerPixelWeight), uint32_t(kDrawCompose | kDrawOpacity)}) {
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) SetPx(*dst, x, y, dst_at(x, y));
      DrawParams p;
      p.flags = flags;
      // Opacity is set on both passes but counts only with kDrawOpacity: the first pass takes the
      // source alpha x alone, the second 99 for each pixel whatever its alpha.
      p.opacity = 99;
      ASSERT_EQ(dst->DrawOp(nullptr, src.get(), nullptr, &p), 1);
      for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
          uint32_t s = Px(*src, x, y);
          uint32_t a = flags & kDrawPerPixelWeight ? uint32_t(x) : 99u;
          ASSERT_EQ(Px(*dst, x, y), compose(dst_at(x, y), s, a)) << x << "," << y << " mmx " << mmx;
        }
      }
    }
    // A colour through coverage x, and a plain colour, over every destination alpha.
    auto coverage = MakeSurface(8, 256, 256);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) SetByte(*coverage, x, y, uint8_t(x));
    // Alpha 255 lets coverage x through as effective alpha x; alpha 128 scales it, so coverage 128
    // becomes 64.
    for (uint32_t color : {0xFF123456u, 0x80FEDCBAu}) {
      for (bool through_coverage : {true, false}) {
        for (int y = 0; y < 256; ++y)
          for (int x = 0; x < 256; ++x) SetPx(*dst, x, y, dst_at(x, y));
        DrawParams p;
        p.flags = kDrawColorSource | kDrawCompose | (through_coverage ? uint32_t(kDrawPerPixelWeight) : 0u);
        p.color = color;
        ASSERT_EQ(dst->DrawOp(nullptr, through_coverage ? coverage.get() : nullptr, nullptr, &p), 1);
        for (int y = 0; y < 256; ++y)
          for (int x = 0; x < 256; ++x) {
            uint32_t a = through_coverage ? RefMul(color >> 24, x) : color >> 24;
            ASSERT_EQ(Px(*dst, x, y), compose(dst_at(x, y), color, a)) << x << "," << y << " mmx " << mmx;
          }
      }
    }
  }
}

// Opaque pictures at full strength, where pixman's operators mean the same as our modes.
TEST_F(BlendModes, OpaqueFullStrengthAgreesWithPixman) {
  auto src = MakeSurface(32, 256, 256, true);
  auto dst = MakeSurface(32, 256, 256, true);
  // Pixman's operators also work with both alphas; at 255 on either side those terms drop out and
  // just the channel formula remains.
  auto opaque_dst = [](int x, int y) { return DstAt(x, y) | 0xFF000000u; };
  auto opaque_src = [](int x, int y) { return SrcAt(x, y) | 0xFF000000u; };
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) SetPx(*src, x, y, opaque_src(x, y));
  std::vector<uint32_t> pdst(65536), psrc(65536);
  struct Case {
    uint32_t mode;
    pixman_op_t op;
    // False where pixman is compared with the plain form only; the MMX results for those modes are
    // still held to RefBlend in BlendAndAlphaBlendOverEveryPair.
    bool mmx_agrees;
  } cases[] = {{kBlendNormal, PIXMAN_OP_SRC, true},         {kBlendAdd, PIXMAN_OP_ADD, true},
               {kBlendMultiply, PIXMAN_OP_MULTIPLY, false}, {kBlendScreen, PIXMAN_OP_SCREEN, false},
               {kBlendLighten, PIXMAN_OP_LIGHTEN, true},    {kBlendDarken, PIXMAN_OP_DARKEN, true}};
  for (const Case& c : cases) {
    // Pixman writes its result into pdst, so the input is rebuilt for each operator.
    for (int i = 0; i < 65536; ++i) pdst[i] = opaque_dst(i % 256, i / 256), psrc[i] = opaque_src(i % 256, i / 256);
    // The stride is in bytes, 256 pixels of 4. The image uses the vector's memory without owning
    // it, so the unref below leaves the pixels in pdst for the comparison.
    pixman_image_t* ps = pixman_image_create_bits(PIXMAN_a8r8g8b8, 256, 256, psrc.data(), 1024);
    pixman_image_t* pd = pixman_image_create_bits(PIXMAN_a8r8g8b8, 256, 256, pdst.data(), 1024);
    pixman_image_composite32(c.op, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, 256, 256);
    pixman_image_unref(ps);
    pixman_image_unref(pd);
    for (bool mmx : {false, true}) {
      if (mmx && !c.mmx_agrees) continue;
      UseMmx(mmx);
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) SetPx(*dst, x, y, opaque_dst(x, y));
      DrawParams p;
      p.flags = c.mode | kDrawNoShortcut;
      ASSERT_EQ(dst->DrawOp(nullptr, src.get(), nullptr, &p), 1);
      for (int i = 0; i < 65536; ++i)
        ASSERT_EQ(Px(*dst, i % 256, i / 256), pdst[i]) << "mode " << c.mode << " mmx " << mmx << " at " << i;
    }
  }
}

}  // namespace
