// The colour effects: the HLS conversions, each effect's pins in both forms, the plain and MMX
// forms against their own formulas, strength, and the clipping of both rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "effect_surfaces.h"
#include "pixel/dib_view.h"
#include "pixel/ops/color_effects.h"
#include "support/harness.h"

namespace {

using effects_test::Form;
using effects_test::RefStep;
using effects_test::TestSurface;
using pixelops::HlsToRgb;
using pixelops::RgbToHls;

using EffectFn = int (*)(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*);

// Checks the colour effects from the inside out: first the HLS conversions alone, then whole
// effects on single pixels, then random pictures against formulas written in the tests, and last
// the clipping. Pixels are packed as 0xAARRGGBB, and the effects take the source alpha over
// unchanged. Apply runs an effect on a 1 x 1 surface for the pinned values. UseForm selects the
// plain or MMX form and must come before the effect call it is meant for.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }
// Hue goes up to 359 and needs nine bits, so it reaches into bit 24; an HLS word has no room for
// alpha.
uint32_t Hls(uint32_t h, uint32_t l, uint32_t s) { return h << 16 | l << 8 | s; }

// One pixel through an effect at full strength (the source alpha is kept).
uint32_t Apply(EffectFn fn, uint32_t pixel, const EffectParams& params) {
  // Both surfaces start with the same seeded bytes. The source pixel is then overwritten, so an
  // effect that wrote nothing would return the leftover destination pixel.
  TestSurface src(32, 1, 1), dst(32, 1, 1);
  src.px(0, 0) = pixel;
  Rect dr{0, 0, 1, 1};
  Point at{0, 0};
  EXPECT_EQ(fn(dst.get(), &dr, src.get(), &at, &params), 1);
  return dst.px(0, 0);
}

class ColorEffects : public support::EngineTest {};

TEST_F(ColorEffects, HlsConversionPins) {
  EXPECT_EQ(RgbToHls(Rgb(255, 0, 0)), Hls(0, 127, 255));
  // Largest 200 and smallest 50 give lightness 250 / 2 = 125, saturation 255 x 150 / 250 = 153 and
  // hue 60 x (100 - 50) / 150 = 20.
  EXPECT_EQ(RgbToHls(Rgb(200, 100, 50)), Hls(20, 125, 153));
  // Greys have no hue or saturation, and the alpha passed in must not show up in the result.
  for (uint32_t v = 0; v < 256; ++v) EXPECT_EQ(RgbToHls(0xFF000000u | v * 0x010101u), Hls(0, v, 0)) << v;
  EXPECT_EQ(RgbToHls(Rgb(0, 255, 0)), Hls(120, 127, 255));
  EXPECT_EQ(RgbToHls(Rgb(0, 0, 255)), Hls(240, 127, 255));
  // Halving 255 to 127 loses the odd half, so full red comes back as 2 x 127 = 254.
  EXPECT_EQ(HlsToRgb(Hls(0, 127, 255)), Rgb(254, 0, 0));
}

// Every hue, lightness and saturation gives channels inside 0..255 with alpha 0, grey at
// saturation 0, and a lightness that the conversion back keeps within one.
TEST_F(ColorEffects, HlsToRgbStaysInRange) {
  for (uint32_t h = 0; h < 360; ++h) {
    for (uint32_t l = 0; l < 256; ++l) {
      for (uint32_t s = 0; s < 256; ++s) {
        const uint32_t p = HlsToRgb(Hls(h, l, s));
        // Red is taken without a mask, so the check against 255 also proves that the alpha bits
        // are 0.
        const int32_t r = int32_t(p >> 16), g = int32_t(p >> 8 & 0xFF), b = int32_t(p & 0xFF);
        ASSERT_LE(r, 255) << h << " " << l << " " << s;
        if (s == 0) {
          ASSERT_TRUE(r == int32_t(l) && g == int32_t(l) && b == int32_t(l)) << h << " " << l;
        }
        // Lightness is half the sum of the largest and smallest channel; whole-number rounding may
        // move it by one.
        const int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
        ASSERT_LE(std::abs((mx + mn) / 2 - int32_t(l)), 1) << h << " " << l << " " << s;
      }
    }
  }
}

// Going to HLS and back is not lossless even with no change asked for. (10, 20, 30) keeps its sum
// 40 and so its lightness 20, but the spread shrinks and gives (11, 20, 29). Greys come back
// exactly.
TEST_F(ColorEffects, AdjustHlsIdentityRounding) {
  EffectParams params;  // hue 0, shift, no changes
  const struct {
    uint32_t in, out;
  } cases[] = {{Rgb(255, 0, 0), Rgb(254, 0, 0)},
               {Rgb(0, 0, 255), Rgb(0, 0, 254)},
               {Rgb(10, 20, 30), Rgb(11, 20, 29)},
               {Rgb(200, 100, 50), Rgb(200, 100, 50)}};
  for (const auto& c : cases) EXPECT_EQ(Apply(pixelops::AdjustHls32, 0x5A000000u | c.in, params), 0x5A000000u | c.out);
  for (uint32_t v = 0; v < 256; ++v) EXPECT_EQ(Apply(pixelops::AdjustHls32, v * 0x01010101u, params), v * 0x01010101u);
}

TEST_F(ColorEffects, AdjustHlsHueAndChanges) {
  const uint32_t pixel = 0xFF000000u | Rgb(200, 100, 50);  // hue 20, lightness 125, saturation 153
  auto with = [&](int32_t hue, int32_t sat, int32_t light, uint32_t colorise) {
    EffectParams p;
    // Negative changes travel as unsigned words and must be read back as signed.
    p.param[0] = uint32_t(hue), p.param[1] = uint32_t(sat), p.param[2] = uint32_t(light), p.param[3] = colorise;
    return Apply(pixelops::AdjustHls32, pixel, p);
  };
  EXPECT_EQ(with(100, 0, 0, 0), 0xFF000000u | HlsToRgb(Hls(120, 125, 153)));
  EXPECT_EQ(with(350, 0, 0, 0), 0xFF000000u | HlsToRgb(Hls(10, 125, 153)));
  EXPECT_EQ(with(-330, 0, 0, 0), with(30, 0, 0, 0));  // below 0 raised by 360
  EXPECT_EQ(with(390, 0, 0, 0), with(30, 0, 0, 0));   // reduced modulo 360
  // One added turn is not enough here: 20 - 1000 = -980 needs three turns to reach 100, which is
  // also 20 + 80.
  EXPECT_EQ(with(-1000, 0, 0, 0), with(80, 0, 0, 0));
  // With the last parameter set, the given hue replaces the pixel's 20 instead of being added to
  // it.
  EXPECT_EQ(with(200, 0, 0, 1), 0xFF000000u | HlsToRgb(Hls(200, 125, 153)));  // colourise
  EXPECT_EQ(with(0, -40, 30, 0), 0xFF000000u | HlsToRgb(Hls(20, 155, 113)));
  EXPECT_EQ(with(0, 5000, 5000, 0), 0xFF000000u | HlsToRgb(Hls(20, 255, 255)));  // held at the table ends
  EXPECT_EQ(with(0, -5000, -5000, 0), 0xFF000000u | HlsToRgb(Hls(20, 0, 0)));
}

// Each effect in both forms over random pictures against the formula of that form, at full
// strength, at a partial one, and with the strength word above 255.
TEST_F(ColorEffects, FormsAgainstTheirFormulas) {
  std::mt19937 rng(5);
  for (Form form : {Form::kPlain, Form::kMmx}) {
    effects_test::UseForm(form);
    const bool mmx = form == Form::kMmx;
    for (uint32_t strength : {0u, 1u, 100u, 255u, 1000u}) {
      EffectParams p;
      p.flags = kEffectStrengthGiven;
      p.strength = strength;
      // Strengths above 255 count as 255, so 1000 must equal full strength.
      const uint32_t a = std::min(strength, 255u);
      // Gains are in 1/128 steps, so 128 leaves a channel as it is and 257, the largest used here,
      // slightly more than doubles it.
      const uint32_t gb = rng() % 258, gg = rng() % 258, gr = rng() % 258;
      const int32_t ob = int32_t(rng() % 1281) - 768, og = int32_t(rng() % 1281) - 768,
                    orr = int32_t(rng() % 1281) - 768;
      EffectParams balance = p;
      // Blue sits in the low half of a word and green in the high half, with red alone in the
      // next. The casts to 16 bits stop the sign bits of a negative blue offset from running into
      // green.
      balance.param[0] = gb | gg << 16, balance.param[1] = gr;
      balance.param[2] = uint16_t(ob) | uint32_t(uint16_t(og)) << 16, balance.param[3] = uint16_t(orr);
      auto grey = [&](uint32_t s) {
        const uint32_t b = s & 0xFF, g = s >> 8 & 0xFF, r = s >> 16 & 0xFF;
        // The weights add up to 256 in the MMX form and to 2^24 in the plain one, so white stays
        // 255 in both. The finer weights can round differently: pure blue gives 28 with MMX and 29
        // without.
        const uint32_t v = mmx ? (29 * b + 150 * g + 77 * r) >> 8 : (b * 1920606 + g * 9841699 + r * 5014911) >> 24;
        return v * 0x010101u;
      };
      auto bal = [&](uint32_t s) {
        auto c = [&](int sh, uint32_t g, int32_t o) {
          // The offset is added before anything is clamped. A byte of 240 at gain 256 is 480, and
          // an offset of -300 then leaves 180; clamping to 255 first would have given 0.
          return uint32_t(std::clamp(int32_t(((s >> sh & 0xFF) * g) >> 7) + o, 0, 255)) << sh;
        };
        return c(0, gb, ob) | c(8, gg, og) | c(16, gr, orr);
      };
      auto neg = [](uint32_t s) { return ~s & 0xFFFFFF; };
      const struct {
        EffectFn fn;
        const EffectParams* params;
        std::function<uint32_t(uint32_t)> effect;
      } effects[] = {{pixelops::Greyscale32, &p, grey},
                     {pixelops::ColorBalance32, &balance, bal},
                     {pixelops::Negative32, &p, neg}};
      for (const auto& e : effects) {
        TestSurface src(32, 7, 3, rng()), dst(32, 7, 3, rng());  // odd width: the last pixel alone
        Rect dr{0, 0, 7, 3};
        Point at{0, 0};
        ASSERT_EQ(e.fn(dst.get(), &dr, src.get(), &at, e.params), 1);
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < 7; ++x) {
            const uint32_t s = src.px(x, y);
            // Strength mixes between the source and the effect's colour, so the old destination
            // pixel plays no part. Strength 0 gives the source and 255 the full effect.
            ASSERT_EQ(dst.px(x, y), RefStep(s, e.effect(s), a)) << FormName(form) << " " << strength << " " << x;
          }
      }
    }
  }
}

TEST_F(ColorEffects, EffectPins) {
  for (Form form : {Form::kPlain, Form::kMmx}) {
    effects_test::UseForm(form);
    EffectParams full;
    EXPECT_EQ(Apply(pixelops::Greyscale32, 0x40FFFFFFu, full), 0x40FFFFFFu) << FormName(form);
    EXPECT_EQ(Apply(pixelops::Greyscale32, 0x40FF0000u, full), 0x404C4C4Cu) << FormName(form);  // 76
    EXPECT_EQ(Apply(pixelops::Negative32, 0x80000000u | Rgb(0, 10, 255), full), 0x80000000u | Rgb(255, 245, 0));
    EffectParams none;
    none.flags = kEffectStrengthGiven;  // strength 0: the source unchanged, alpha included
    EXPECT_EQ(Apply(pixelops::Negative32, 0x12345678u, none), 0x12345678u);
    EffectParams balance;
    balance.param[0] = 128 | 128 << 16, balance.param[1] = 128;
    EXPECT_EQ(Apply(pixelops::ColorBalance32, 0x9A123456u, balance), 0x9A123456u);
    balance.param[0] = 256 | 256 << 16, balance.param[1] = 256;
    // Gain 256 doubles: 0x10 becomes 0x20, while 0xF0 and 0x81 pass 255 and are held there.
    EXPECT_EQ(Apply(pixelops::ColorBalance32, 0x9A10F081u, balance), 0x9A20FFFFu);
    balance.param[0] = 128 | 128 << 16, balance.param[1] = 128;
    balance.param[2] = uint16_t(-20) | uint32_t(uint16_t(-20)) << 16, balance.param[3] = uint16_t(-20);
    // Offset -20 at neutral gain: 16 drops below 0 and is held at 0, 240 gives 220 (0xDC) and 129
    // gives 109 (0x6D).
    EXPECT_EQ(Apply(pixelops::ColorBalance32, 0x9A10F081u, balance), 0x9A00DC6Du);
    // Gains and offsets beyond their tables are held at 257 and -768..512.
    balance.param[0] = 60000 | 60000u << 16, balance.param[1] = 257;
    balance.param[2] = uint16_t(-30000) | uint32_t(uint16_t(30000)) << 16, balance.param[3] = 0;
    // Red is 255 x 257 >> 7 = 511, held at 255. Green is 2 + 512, also held at 255, and blue is 2
    // - 768, held at 0.
    EXPECT_EQ(Apply(pixelops::ColorBalance32, 0x9AFF0101u, balance), 0x9AFFFF00u);
  }
}

TEST_F(ColorEffects, ClipsBothRectanglesAndDrawsNothingWhenEmpty) {
  EffectParams full;
  for (EffectFn fn : {pixelops::Greyscale32, pixelops::ColorBalance32, pixelops::AdjustHls32, pixelops::Negative32}) {
    // Destination area 6 x 6 at (-2, -1) from the source point (3, 4) of an 8 x 8 source.
    TestSurface src(32, 8, 8, 61), dst(32, 5, 5, 62), before(32, 5, 5, 62);
    Rect dr{-2, -1, 4, 5};
    Point at{3, 4};
    ASSERT_EQ(fn(dst.get(), &dr, src.get(), &at, &full), 1);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) {
        // The source point belongs to the rectangle's unclipped corner (-2, -1), so clipping moves
        // it along: x + 2 + 3 and y + 1 + 4. What remains is the 3 x 3 block where source and
        // destination both exist.
        const int sx = x + 5, sy = y + 5;
        const bool drawn = x < 4 && sx < 8 && sy < 8;
        if (!drawn) {
          EXPECT_EQ(dst.px(x, y), before.px(x, y)) << x << "," << y;
        } else {
          // The expected colour comes from the same effect on a single pixel, so this loop checks
          // where pixels land and not the colour formula.
          TestSurface one(32, 1, 1);
          Rect r1{0, 0, 1, 1};
          Point p1{sx, sy};
          fn(one.get(), &r1, src.get(), &p1, &full);
          EXPECT_EQ(dst.px(x, y), one.px(0, 0)) << x << "," << y;
        }
      }
    // Nothing for an empty or reversed rectangle, a point far outside, or an 8-bit source.
    TestSurface src8(8, 8, 8);
    const auto kept = dst.Bytes();
    Rect empty{2, 2, 2, 4}, reversed{4, 4, 1, 1}, whole{0, 0, 5, 5};
    // Adding the width of 5 to this x would pass the largest int32_t, so the clipping has to cope
    // with sums beyond that range.
    Point origin{0, 0}, far{INT32_MAX - 2, INT32_MIN};
    // Having nothing to draw still returns 1. The four calls run in a row, and one comparison at
    // the end shows that none of them wrote a byte.
    EXPECT_EQ(fn(dst.get(), &empty, src.get(), &origin, &full), 1);
    EXPECT_EQ(fn(dst.get(), &reversed, src.get(), &origin, &full), 1);
    EXPECT_EQ(fn(dst.get(), &whole, src.get(), &far, &full), 1);
    EXPECT_EQ(fn(dst.get(), &whole, src8.get(), &origin, &full), 1);
    EXPECT_EQ(dst.Bytes(), kept);
  }
}

}  // namespace
