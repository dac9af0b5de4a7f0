// The box blurs: against a direct window sum over random rows and every radius, the pinned
// values, the hand-offs at radius 0, the refusals, and a blur of a surface onto itself.
#include "pixel/ops/blur.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "effect_surfaces.h"
#include "support/harness.h"
#include "support/recording_pixel_ops.h"

namespace {

using effects_test::Form;
using effects_test::RefMul;
using effects_test::RefStep;
using effects_test::TestSurface;
using pixelops::Blur32;
using pixelops::Blur8;
using pixelops::BlurCoverageFill32;

// Channel sum of the 2r + 1 samples around column x of row y, end columns repeated.
uint32_t WindowSum(TestSurface& s, int32_t x, int32_t y, int32_t r, int shift, bool bytes) {
  // Columns are clamped to the whole surface, not to the source rectangle, so samples beside the
  // rectangle count and only the surface's end columns repeat. At x = 0 with r = 2, column 0 is
  // added three times. With bytes set, shift has no part.
  uint32_t sum = 0;
  for (int32_t c = x - r; c <= x + r; ++c) {
    const int32_t cc = std::clamp(c, 0, s.surface.width() - 1);
    sum += bytes ? s.byte(cc, y) : s.px(cc, y) >> shift & 0xFF;
  }
  return sum;
}

uint32_t RefAverage(uint32_t sum, int32_t r, bool amd3dnow) {
  // The 3DNow! form multiplies by a float reciprocal and cuts down; the plain one uses a 16-bit
  // fixed-point factor and adds a half before the shift. A sum of 2 at r = 1 gives 0 in the first
  // and (2 * 21845 + 32768) >> 16 = 1 in the second.
  if (amd3dnow) return std::min<uint32_t>(uint32_t(float(sum) * (1.0f / float(2 * r + 1))), 255);
  return (sum * (65536 / uint32_t(2 * r + 1)) + 32768) >> 16;
}

uint32_t RefBlurPixel(TestSurface& s, int32_t x, int32_t y, int32_t r, bool amd3dnow) {
  uint32_t p = 0;
  for (int sh = 0; sh < 32; sh += 8) p |= RefAverage(WindowSum(s, x, y, r, sh, false), r, amd3dnow) << sh;
  return p;
}

class Blur : public support::EngineTest {
 protected:
  // Passed to the blurs as their operations object; it records the calls they hand on, which the
  // radius 0 and refusal tests look at.
  support::RecordingPixelOps self;
};

TEST_F(Blur, AveragePins) {
  EXPECT_EQ(pixelops::BoxAverage(255, 1), 85u);  // (255 * floor(65536 / 3) + 32768) >> 16
  // Rounding hides the cut-down factor up to r = 71: there 65536 / 143 gives 458, and 143 * 458
  // falls 42 short of 65536, so even 255 loses only 10710 of the 32768 added for rounding.
  for (uint32_t r = 1; r <= 71; ++r)
    for (uint32_t v = 0; v < 256; ++v) ASSERT_EQ(pixelops::BoxAverage(v * (2 * r + 1), r), v) << r << " " << v;
  // At r = 72 the factor is 451, and 145 * 451 falls 141 short; 233 * 141 = 32853 passes 32768, so
  // 233 drops to 232.
  EXPECT_EQ(pixelops::BoxAverage(233 * 145, 72), 232u);
  EXPECT_EQ(pixelops::BoxAverage3DNow(2, 1), 0u);  // 2/3 truncated; the plain form rounds to 1
  EXPECT_EQ(pixelops::BoxAverage(2, 1), 1u);
  for (uint32_t r = 1; r <= 128; ++r) {
    for (uint32_t sum = 0; sum <= 255 * (2 * r + 1); sum += 7) {
      const uint32_t plain = pixelops::BoxAverage(sum, r), amd = pixelops::BoxAverage3DNow(sum, r);
      // Truncation makes it one lower; the rounded-down factor k makes the plain one lower.
      ASSERT_TRUE(amd == plain || amd + 1 == plain || amd == plain + 1) << r << " " << sum;
    }
  }
}

// Random 300-pixel rows, the source rectangle at column 5, every radius 1 to 128, the three
// ways the blurred pixel is put down, in the plain and the 3DNow! forms.
TEST_F(Blur, AgainstDirectWindowSum) {
  TestSurface src(32, 300, 2, 21);
  for (Form form : {Form::kPlain, Form::k3DNow}) {
    effects_test::UseForm(form);
    for (int32_t r = 1; r <= 128; ++r) {
      const struct {
        uint32_t flags, opacity;
      } ways[] = {{0, 255}, {kDrawOpacity, 140}, {kDrawPerPixelWeight | kDrawOpacity, 200}, {kDrawNoShortcut, 255}};
      const auto& way = ways[r % 4];
      TestSurface dst(32, 290, 2, 22), before(32, 290, 2, 22);
      DrawParams p;
      p.flags = kDrawBoxBlur | way.flags;
      p.opacity = way.opacity;
      p.blur_radius = uint32_t(r);
      // Five surface columns stay free on each side of the source rectangle, and windows near its
      // ends must read them before any repeating starts.
      Rect dr{0, 0, 290, 2}, sr{5, 0, 295, 2};
      ASSERT_EQ(Blur32(self, dst.get(), &dr, src.get(), &sr, &p), 1);
      for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 290; ++x) {
          const uint32_t b = RefBlurPixel(src, x + 5, y, r, form == Form::k3DNow);
          uint32_t want;
          // The weight uses the alpha of the blurred pixel, not that of the source pixel at this
          // place.
          if (way.flags & kDrawPerPixelWeight) {
            want = RefStep(before.px(x, y), b, RefMul(way.opacity, b >> 24));
          } else if (way.opacity == 255 && !(way.flags & kDrawNoShortcut)) {
            // At full strength the blurred word is stored whole, alpha included; with
            // kDrawNoShortcut the same opacity goes through the blend step instead, which keeps
            // the destination alpha.
            want = b;
          } else {
            want = RefStep(before.px(x, y), b, way.opacity);
          }
          ASSERT_EQ(dst.px(x, y), want) << FormName(form) << " r=" << r << " x=" << x << " y=" << y;
        }
      }
    }
  }
}

TEST_F(Blur, RowPinsAndWindowEnds) {
  TestSurface src(32, 5, 1), dst(32, 5, 1);
  const uint32_t row[5] = {0, 0, 255, 0, 0};
  for (int x = 0; x < 5; ++x) src.px(x, 0) = row[x] * 0x01010101u;
  DrawParams p;
  p.flags = kDrawBoxBlur;
  p.blur_radius = 1;
  Rect dr{0, 0, 5, 1}, sr{0, 0, 5, 1};
  ASSERT_EQ(Blur32(self, dst.get(), &dr, src.get(), &sr, &p), 1);
  // Each of the three middle windows holds the one bright column, 255 / 3 = 85; the end windows
  // miss it.
  const uint32_t want[5] = {0, 85, 85, 85, 0};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.px(x, 0), want[x] * 0x01010101u) << x;  // the blurred alpha too

  // A uniform row keeps its value to the ends for r up to 71; with 0x10000 the alpha stays.
  TestSurface flat(32, 9, 1), out(32, 9, 1);
  for (int x = 0; x < 9; ++x) flat.px(x, 0) = 0xE9E9E9E9u, out.px(x, 0) = 0x11223344u;
  p.flags = kDrawBoxBlur | kDrawNoShortcut;
  p.blur_radius = 71;
  dr = {0, 0, 9, 1}, sr = {0, 0, 9, 1};
  ASSERT_EQ(Blur32(self, out.get(), &dr, flat.get(), &sr, &p), 1);
  for (int x = 0; x < 9; ++x) EXPECT_EQ(out.px(x, 0), 0x11E9E9E9u) << x;
  // 0xE9 is 233, the value AveragePins shows dropping to 232 at this radius, hence 0xE8. The
  // earlier result is still in out, and a draw at full strength leaves none of its colour.
  p.blur_radius = 72;
  dr = {0, 0, 9, 1}, sr = {0, 0, 9, 1};
  ASSERT_EQ(Blur32(self, out.get(), &dr, flat.get(), &sr, &p), 1);
  for (int x = 0; x < 9; ++x) EXPECT_EQ(out.px(x, 0), 0x11E8E8E8u) << x;
}

TEST_F(Blur, CoverageFillPinsAndReference) {
  TestSurface cov(8, 3, 1), dst(32, 3, 1);
  // With the end columns repeated, each of the three windows contains 255 once, so the blurred
  // coverage is 85 at all three pixels.
  cov.byte(0, 0) = 0, cov.byte(1, 0) = 255, cov.byte(2, 0) = 0;
  for (int x = 0; x < 3; ++x) dst.px(x, 0) = 0x80000000u;
  DrawParams p;
  p.flags = kDrawColorSource | kDrawBoxBlur | kDrawPerPixelWeight;
  p.color = 0x00FFFFFF;  // its alpha byte is not used
  p.blur_radius = 1;
  Rect dr{0, 0, 3, 1}, sr{0, 0, 3, 1};
  ASSERT_EQ(BlurCoverageFill32(self, dst.get(), &dr, cov.get(), &sr, &p), 1);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.px(x, 0), RefStep(0x80000000u, 0xFFFFFF, 85)) << x;

  TestSurface big(8, 200, 3, 31);
  for (int32_t r : {1, 2, 9, 64, 127, 128}) {
    TestSurface out(32, 150, 3, 32), before(32, 150, 3, 32);
    p.flags = kDrawColorSource | kDrawBoxBlur | kDrawPerPixelWeight | kDrawOpacity;
    p.opacity = 180;
    p.color = 0x00336699;
    p.blur_radius = uint32_t(r);
    dr = {0, 0, 150, 3}, sr = {40, 0, 190, 3};
    ASSERT_EQ(BlurCoverageFill32(self, out.get(), &dr, big.get(), &sr, &p), 1);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 150; ++x) {
        // The blur comes first and the opacity scales its rounded result; the other order would
        // round differently.
        const uint32_t v = RefAverage(WindowSum(big, x + 40, y, r, 0, true), r, false);
        ASSERT_EQ(out.px(x, y), RefStep(before.px(x, y), 0x336699, RefMul(180, v))) << r << " " << x;
      }
  }
}

TEST_F(Blur, Mask8AgainstDirectWindowSum) {
  TestSurface src(8, 120, 2, 41);
  for (int32_t r : {1, 3, 50, 128}) {
    TestSurface dst(8, 100, 2, 42);
    DrawParams p;
    p.flags = kDrawBoxBlur;
    p.blur_radius = uint32_t(r);
    // The source rectangle ends at the surface's last column, so right-hand windows repeat that
    // column at once, while left-hand ones first read columns 0 to 19.
    Rect dr{0, 0, 100, 2}, sr{20, 0, 120, 2};
    ASSERT_EQ(Blur8(self, dst.get(), &dr, src.get(), &sr, &p), 1);
    // A mask is stored, not blended, so the average itself is expected.
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 100; ++x)
        ASSERT_EQ(dst.byte(x, y), RefAverage(WindowSum(src, x + 20, y, r, 0, true), r, false)) << r << " " << x;
  }
}

TEST_F(Blur, RadiusZeroHandsOver) {
  TestSurface d32(32, 4, 4), s32(32, 4, 4), s8(8, 4, 4), d8(8, 4, 4);
  // kDrawPerPixelWeight picks the slot after the one used without it; Blur32 and Blur8 share a
  // pair of slots and the coverage fill has its own.
  const struct {
    int op;  // 0 Blur32, 1 BlurCoverageFill32, 2 Blur8
    uint32_t flags;
    int slot;
  } cases[] = {{0, 0, 4}, {0, kDrawPerPixelWeight, 5}, {1, 0, 11}, {1, kDrawPerPixelWeight, 12},
               {2, 0, 4}, {2, kDrawPerPixelWeight, 5}};
  for (const auto& c : cases) {
    self.calls.clear();
    self.result = 9;
    DrawParams p;
    p.flags = kDrawBoxBlur | c.flags | kBlendScreen;  // nothing is checked before the hand-off
    // The sizes differ, which a blur with a radius refuses; here the 2 by 2 rectangle must reach
    // the recorder unchanged.
    Rect dr{0, 0, 4, 4}, sr{0, 0, 2, 2};
    int result = c.op == 0   ? Blur32(self, d32.get(), &dr, s32.get(), &sr, &p)
                 : c.op == 1 ? BlurCoverageFill32(self, d32.get(), &dr, s8.get(), &sr, &p)
                             : Blur8(self, d8.get(), &dr, s8.get(), &sr, &p);
    EXPECT_EQ(result, 9);
    ASSERT_EQ(self.calls.size(), 1u) << c.op;
    EXPECT_EQ(self.calls[0].slot, c.slot) << c.op;
    EXPECT_EQ(self.calls[0].src_rect, (Rect{0, 0, 2, 2}));
  }
}

TEST_F(Blur, Refusals) {
  TestSurface d32(32, 6, 6), s32(32, 6, 6), s8(8, 6, 6), d8(8, 6, 6);
  // A result of 0 is a refusal, 1 a success even when nothing is drawn, as with opacity 0 or a
  // rectangle off the surface. The same 5 by 6 rectangle gives 1 at opacity 0 and 0 without
  // kDrawOpacity, so the opacity is looked at before the size, and only under its flag.
  const struct {
    const char* what;
    int op;
    uint32_t flags, radius, opacity;
    Rect dst;
    bool other_depth;
    int result;
  } cases[] = {
      {"radius 129", 0, 0, 129, 0, {0, 0, 6, 6}, false, 0},
      {"opacity word 256", 0, kDrawOpacity, 2, 256, {0, 0, 6, 6}, false, 0},
      {"opacity 0 before the size", 0, kDrawOpacity, 2, 0, {0, 0, 5, 6}, false, 1},
      {"sizes differ", 0, 0, 2, 0, {0, 0, 5, 6}, false, 0},
      {"8-bit source", 0, 0, 2, 0, {0, 0, 6, 6}, true, 0},
      {"Add mode", 0, kBlendAdd, 2, 0, {0, 0, 6, 6}, false, 0},
      {"clipped away", 0, 0, 2, 0, {10, 10, 16, 16}, false, 1},
      {"coverage radius 129", 1, kDrawPerPixelWeight, 129, 0, {0, 0, 6, 6}, false, 0},
      {"32-bit coverage", 1, kDrawPerPixelWeight, 2, 0, {0, 0, 6, 6}, true, 0},
      {"coverage sizes differ", 1, kDrawPerPixelWeight, 2, 0, {0, 0, 6, 5}, false, 0},
      {"coverage without 0x800", 1, 0, 2, 0, {0, 0, 6, 6}, false, 0},
      {"coverage Add mode", 1, kDrawPerPixelWeight | uint32_t(kBlendAdd), 2, 0, {0, 0, 6, 6}, false, 0},
      {"coverage opacity word 256", 1, kDrawPerPixelWeight | kDrawOpacity, 2, 256, {0, 0, 6, 6}, false, 0},
      {"coverage opacity 0", 1, kDrawPerPixelWeight | kDrawOpacity, 2, 0, {0, 0, 6, 6}, false, 1},
      {"mask radius 129", 2, 0, 129, 0, {0, 0, 6, 6}, false, 0},
      {"mask 32-bit source", 2, 0, 2, 0, {0, 0, 6, 6}, true, 0},
      {"mask sizes differ", 2, 0, 2, 0, {0, 0, 6, 5}, false, 0},
      {"mask ignores mode and opacity", 2, uint32_t(kBlendAdd) | kDrawOpacity, 2, 999, {0, 0, 6, 6}, false, 1},
  };
  for (const auto& c : cases) {
    // New destinations for each case, with a snapshot of both, so that a refused call is shown to
    // have written to neither.
    TestSurface dst32(32, 6, 6, 3), dst8(8, 6, 6, 3);
    const auto before32 = dst32.Bytes(), before8 = dst8.Bytes();
    DrawParams p;
    p.flags = kDrawBoxBlur | c.flags;
    p.blur_radius = c.radius;
    p.opacity = c.opacity;
    Rect dr = c.dst, sr{0, 0, 6, 6};
    int result;
    if (c.op == 0) {
      result = Blur32(self, dst32.get(), &dr, c.other_depth ? s8.get() : s32.get(), &sr, &p);
    } else if (c.op == 1) {
      result = BlurCoverageFill32(self, dst32.get(), &dr, c.other_depth ? s32.get() : s8.get(), &sr, &p);
    } else {
      result = Blur8(self, dst8.get(), &dr, c.other_depth ? s32.get() : s8.get(), &sr, &p);
    }
    EXPECT_EQ(result, c.result) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(dst32.Bytes(), before32) << c.what;
      EXPECT_EQ(dst8.Bytes(), before8) << c.what;
    }
  }
  // No radius in the list is 0, so nothing may have been handed on.
  EXPECT_TRUE(self.calls.empty());
}

// Onto itself (a draw without a source, with and without a drawing origin) the blur gives what
// it gives from a separate copy of the surface.
TEST_F(Blur, OntoItselfAsFromACopy) {
  // The origin moves the written pixels against those read, so a pixel can be overwritten before a
  // later window needs it. -150 moves the 36-column rectangle off the 40-column surface
  // altogether.
  const struct {
    int32_t origin_x, origin_y;
  } origins[] = {{0, 0}, {3, 0}, {-3, 0}, {0, 1}, {0, -1}, {2, 1}, {-150, 0}};
  for (Form form : {Form::kPlain, Form::k3DNow}) {
    effects_test::UseForm(form);
    for (const auto& o : origins) {
      for (int32_t r : {1, 4, 128}) {
        // All three start with the same pixels. copy is only read and out receives the expected
        // result; the origin is set on the two surfaces that are written, not on copy.
        TestSurface self_surface(32, 40, 5, 51, true), copy(32, 40, 5, 51, true), out(32, 40, 5, 51, true);
        DrawParams p;
        p.flags = kDrawBoxBlur | kDrawOpacity;
        p.opacity = 200;
        p.blur_radius = uint32_t(r);
        self_surface.surface.SetOrigin(o.origin_x, o.origin_y);
        out.surface.SetOrigin(o.origin_x, o.origin_y);
        Rect dr{2, 1, 38, 4}, sr = dr, dr2 = dr, sr2 = dr;
        ASSERT_EQ(Blur32(self, self_surface.get(), &dr, self_surface.get(), &sr, &p), 1);
        ASSERT_EQ(Blur32(self, out.get(), &dr2, copy.get(), &sr2, &p), 1);
        // Whole surfaces are compared, so a stray write outside the rectangle fails as well.
        ASSERT_EQ(self_surface.Bytes(), out.Bytes()) << o.origin_x << "," << o.origin_y << " r=" << r;

        TestSurface mask(8, 40, 5, 52), mask_copy(8, 40, 5, 52), mask_out(8, 40, 5, 52);
        mask.surface.SetOrigin(o.origin_x, o.origin_y);
        mask_out.surface.SetOrigin(o.origin_x, o.origin_y);
        dr = sr = dr2 = sr2 = Rect{2, 1, 38, 4};
        ASSERT_EQ(Blur8(self, mask.get(), &dr, mask.get(), &sr, &p), 1);
        ASSERT_EQ(Blur8(self, mask_out.get(), &dr2, mask_copy.get(), &sr2, &p), 1);
        ASSERT_EQ(mask.Bytes(), mask_out.Bytes()) << o.origin_x << "," << o.origin_y << " r=" << r;
      }
    }
  }
}

}  // namespace
