// The 8-bit implementation through its interface: one table of every slot's answers and
// refusals, then the masked copy, the copies and stretches, and the fills pixel by pixel.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "effect_surfaces.h"
#include "pixel/ops/color_effects.h"
#include "pixel/ops/pixel_ops.h"
#include "support/harness.h"

namespace {

using effects_test::TestSurface;

// Runs the 8-bit pixel operations on small surfaces and compares the bytes with values computed in
// the test. Most tests call the implementation for depth 8 directly, with a destination, a source,
// their rectangles and the draw parameters. Surfaces built with equal seeds are expected to start
// with equal bytes, so a twin serves as the picture before the draw. Result 1 means the request
// was accepted, even if nothing had to be written, and 0 means it was refused, so several tests
// check both result and bytes. The last two tests reach the operations through a surface instead.
class MaskOps : public support::EngineTest {
 protected:
  // The reference is bound while the fixture is constructed, which GoogleTest does before SetUp,
  // so the lookup must already work then. The fixture does not own the object and never frees it.
  PixelOps& ops = *PixelOpsForDepth(8);
};

// Each row: the slot, the flags, the colour word, the opacity word, the source depth, whether
// the source has another size, the result, and whether the destination changes.
TEST_F(MaskOps, EverySlotAndItsRefusals) {
  // Several rows differ from a neighbour in one respect, which ties the refusal to that respect.
  // Opacity 200 is refused where 255 succeeds, because an 8-bit blend works only as an opaque
  // copy. Opacity 0 and a fully transparent colour succeed without writing, and the transparent
  // colour does so even in Add mode, so that exit comes before the refusal of the mode.
  const struct {
    const char* what;
    int slot;
    uint32_t flags, color, opacity;
    int src_depth;
    bool other_size;
    int result;
    bool changes;
  } rows[] = {
      {"blur", 0, kDrawBoxBlur, 0, 0, 8, false, 1, true},
      {"blur of a 32-bit source", 0, kDrawBoxBlur, 0, 0, 32, false, 0, false},
      {"blur of another size", 0, kDrawBoxBlur, 0, 0, 8, true, 0, false},
      {"mask copy from 8 bits", 1, kDrawChannelMask, 0, 0, 8, false, 1, true},
      {"mask copy from 32 bits", 1, kDrawChannelMask, 0, 0, 32, false, 1, true},
      {"mask copy of another size", 1, kDrawChannelMask, 0, 0, 8, true, 0, false},
      {"copy", 2, 0, 0, 0, 8, false, 1, true},
      {"copy stretched", 2, 0, 0, 0, 8, true, 1, true},
      {"copy of a 32-bit source", 2, 0, 0, 0, 32, false, 0, false},
      {"opaque Normal blend", 4, kDrawOpacity, 0, 255, 8, false, 1, true},
      {"translucent blend", 4, kDrawOpacity, 0, 200, 8, false, 0, false},
      {"blend without a shortcut", 4, kDrawNoShortcut, 0, 0, 8, false, 0, false},
      {"blend in Add mode", 4, kBlendAdd, 0, 0, 8, false, 0, false},
      {"blend at opacity 0", 4, kDrawOpacity | kDrawNoShortcut, 0, 0, 8, false, 1, false},
      {"blend with opacity word 256", 4, kDrawOpacity, 0, 256, 8, false, 0, false},
      {"fill", 10, 0, 0x12345678, 0, 8, false, 1, true},
      {"opaque colour fill", 11, kDrawColorSource, 0xFF000042, 0, 8, false, 1, true},
      {"translucent colour fill", 11, kDrawColorSource, 0x80000042, 0, 8, false, 0, false},
      {"transparent colour fill", 11, kDrawColorSource | uint32_t(kBlendAdd), 0x00000042, 0, 8, false, 1, false},
      {"opaque colour fill in Add mode", 11, kDrawColorSource | uint32_t(kBlendAdd), 0xFF000042, 0, 8, false, 0, false},
  };
  for (const auto& r : rows) {
    // The surfaces are rebuilt for each row, so a write made by one row cannot hide a missing
    // write in the next. Destination and sources get different seeds, since equal contents would
    // make a successful copy look like no change.
    TestSurface dst(8, 6, 4, 1), src8(8, r.other_size ? 3 : 6, r.other_size ? 2 : 4, 2), src32(32, 6, 4, 3);
    const auto before = dst.Bytes();
    DrawParams p;
    p.flags = r.flags;
    p.color = r.color;
    p.opacity = r.opacity;
    // Radius and channel mask are set for all rows alike; the flags and the slot decide whether an
    // operation has a use for them.
    p.blur_radius = 2;
    p.channel_mask = 0xFF00FF00u;
    DibSurface* src = r.src_depth == 8 ? src8.get() : src32.get();
    // The source rectangle spans the whole source. With another size it is 3 x 2 against a
    // destination of 6 x 4, which asks for a stretch by two in both directions.
    Rect dr{0, 0, 6, 4}, sr{0, 0, src->width(), src->height()};
    // A slot number without a case below leaves -1 here, which matches neither 0 nor 1, so a
    // mistyped row fails instead of passing unnoticed.
    int result = -1;
    switch (r.slot) {
      case 0: result = ops.Blur(dst.get(), &dr, src, &sr, &p); break;
      case 1: result = ops.MaskCopy(dst.get(), &dr, src, &sr, &p); break;
      case 2: result = ops.Copy(dst.get(), &dr, src, &sr, &p); break;
      case 4: result = ops.Blend(dst.get(), &dr, src, &sr, &p); break;
      case 10: result = ops.FillRect(dst.get(), &dr, src, &sr, &p); break;
      case 11: result = ops.ColorFill(dst.get(), &dr, src, &sr, &p); break;
    }
    // The checks are EXPECT and carry the row's name, so one failing row does not keep the later
    // ones from running.
    EXPECT_EQ(result, r.result) << r.what;
    EXPECT_EQ(dst.Bytes() != before, r.changes) << r.what;
  }

  // Every other slot refuses without looking at its arguments (null everywhere).
  EXPECT_EQ(ops.RuleTransition(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ops.AlphaBlend(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ops.Compose(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ops.AlphaCompose(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ops.BlurCoverageFill(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ops.MaskFill(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ops.CoverageFill(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ops.ColorCompose(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ops.CoverageCompose(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ops.Greyscale(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ops.ColorBalance(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ops.AdjustHls(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ops.Negative(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// Works out the wanted byte bit by bit: selected bits come from the source and the rest stay as
// they were in the destination. With a selected nibble 0x0F, an old byte 0xA5 and a source byte
// 0x3C, the result is 0xA0 | 0x0C = 0xAC.
TEST_F(MaskOps, MaskCopyChannelsAndBits) {
  TestSurface src32(32, 4, 4, 5), src8(8, 4, 4, 6);
  // Mask 0x0F00FF00 selects bits in two channels of a 32-bit source: the alpha channel wins and
  // only its low nibble is copied, while the green bits have no effect. Mask 0x00FFFFFF on an
  // 8-bit source selects nothing, yet the call still returns 1.
  const struct {
    uint32_t mask;
    bool from32;
  } cases[] = {{0xFF000000u, true}, {0x0000FF00u, true},  {0x00FF0000u, true},  {0x000000FFu, true},
               {0x0F00FF00u, true}, {0x0F000000u, false}, {0xFF000000u, false}, {0x00FFFFFFu, false}};
  for (const auto& c : cases) {
    TestSurface dst(8, 4, 4, 7), before(8, 4, 4, 7);
    DrawParams p;
    p.flags = kDrawChannelMask;
    p.channel_mask = c.mask;
    Rect dr{0, 0, 4, 4}, sr{0, 0, 4, 4};
    // A refusal must stop the test here, because the pixel checks below describe a copy that took
    // place.
    ASSERT_EQ(ops.MaskCopy(dst.get(), &dr, c.from32 ? src32.get() : src8.get(), &sr, &p), 1);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        uint8_t want;
        if (c.from32) {
          // The highest channel the mask selects, and only its selected bits.
          const int shift = c.mask & 0xFF000000u ? 24 : c.mask & 0xFF0000u ? 16 : c.mask & 0xFF00u ? 8 : 0;
          // The shift binds tighter than the &, so the channel is first brought down to the low
          // byte and then masked with the mask byte taken from the same position.
          const uint8_t mb = uint8_t(c.mask >> shift);
          want = uint8_t((before.byte(x, y) & ~mb) | (src32.px(x, y) >> shift & mb));
        } else {
          // An 8-bit source is governed by the mask's top byte alone. For 0x00FFFFFF that byte is
          // 0, and the wanted value falls back to the old destination byte.
          const uint8_t mb = uint8_t(c.mask >> 24);
          want = uint8_t((src8.byte(x, y) & mb) | (before.byte(x, y) & ~mb));
        }
        ASSERT_EQ(dst.byte(x, y), want) << std::hex << c.mask << " " << x << "," << y;
      }
  }
}

// The masked copy reads the normalised source forward and clips both rectangles.
TEST_F(MaskOps, MaskCopyNormalisesAndClips) {
  TestSurface src(8, 6, 6, 8), dst(8, 4, 4, 9), before(8, 4, 4, 9);
  DrawParams p;
  p.flags = kDrawChannelMask;
  p.channel_mask = 0xFF000000u;
  // Both rectangles are 6 x 6, so nothing is stretched. Clipping to the 4 x 4 destination leaves
  // columns 0 to 3 and rows 1 to 3.
  Rect dr{-1, 1, 5, 7}, sr{6, 0, 0, 6};  // mirrored, and larger than the destination
  ASSERT_EQ(ops.MaskCopy(dst.get(), &dr, src.get(), &sr, &p), 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Destination (0, 1) lies one column inside the rectangle's left edge at -1 and on its top
      // row, so it reads source (1, 0). If the mirror were honoured it would read column 4
      // instead. Row 0 is above the rectangle and keeps its bytes.
      const uint8_t want = y >= 1 ? src.byte(x + 1, y - 1) : before.byte(x, y);
      ASSERT_EQ(dst.byte(x, y), want) << x << "," << y;
    }
}

TEST_F(MaskOps, CopiesMirroredFlippedAndOntoThemselves) {
  TestSurface src(8, 3, 2, 10);
  // A mirror is expressed by left > right and a flip by top > bottom in the source rectangle; no
  // flag is involved, and the parameters can be null.
  const struct {
    Rect sr;
    bool mirror, flip;
  } cases[] = {{{0, 0, 3, 2}, false, false},
               {{3, 0, 0, 2}, true, false},
               {{0, 2, 3, 0}, false, true},
               {{3, 2, 0, 0}, true, true}};
  for (const auto& c : cases) {
    TestSurface dst(8, 3, 2, 11);
    Rect dr{0, 0, 3, 2}, sr = c.sr;
    ASSERT_EQ(ops.Copy(dst.get(), &dr, src.get(), &sr, nullptr), 1);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        ASSERT_EQ(dst.byte(x, y), src.byte(c.mirror ? 2 - x : x, c.flip ? 1 - y : y)) << c.mirror << c.flip;
  }
  // Onto itself, shifted by the drawing origin: as memmove would.
  for (int32_t dx : {-2, 0, 2})
    for (int32_t dy : {-1, 0, 1}) {
      // The 4 x 4 block starts at (2, 1) in an 8 x 6 surface, so shifts of up to 2 columns and 1
      // row land exactly within its edges and nothing is clipped.
      TestSurface self(8, 8, 6, 12, true), copy(8, 8, 6, 12, true);
      // The origin moves the destination but not the source. With dx = 2 the block goes from
      // columns 2-5 to columns 4-7, so columns 4 and 5 are both read and written, and a plain
      // forward copy would read bytes it had already replaced.
      self.surface.SetOrigin(dx, dy);
      Rect dr{2, 1, 6, 5}, sr = dr;
      ASSERT_EQ(ops.Copy(self.get(), &dr, self.get(), &sr, nullptr), 1);
      for (int y = 1; y < 5; ++y)
        for (int x = 2; x < 6; ++x) ASSERT_EQ(self.byte(x + dx, y + dy), copy.byte(x, y)) << dx << "," << dy;
    }
}

// A mirrored or flipped copy within one surface gives what a copy from a snapshot of it gives
// (a draw without a source and with the mirror or flip flag).
TEST_F(MaskOps, MirroredCopyWithinASurfaceReadsTheSourceFirst) {
  // The fixed seed makes each run draw the same rounds, so a round number in a failure message can
  // be reproduced.
  std::mt19937 rng(21);
  for (int round = 0; round < 400; ++round) {
    const int32_t w = 1 + int32_t(rng() % 9), h = 1 + int32_t(rng() % 9);
    const uint32_t seed = rng();
    TestSurface self(8, w, h, seed), snapshot(8, w, h, seed), expected(8, w, h, seed);
    // The block is at least 1 x 1 and no larger than the surface. That keeps the moduli below at 1
    // or more and both positions inside the surface, so clipping plays no part.
    const int32_t cw = 1 + int32_t(rng() % w), ch = 1 + int32_t(rng() % h);
    const int32_t sx = int32_t(rng() % (w - cw + 1)), sy = int32_t(rng() % (h - ch + 1));
    const int32_t dx = int32_t(rng() % (w - cw + 1)), dy = int32_t(rng() % (h - ch + 1));
    // At least one of the two is set, since without a mirror the flip is forced. A plain shifted
    // copy is left to the test above.
    const bool mirror = rng() % 2, flip = !mirror || rng() % 2;
    Rect s{sx, sy, sx + cw, sy + ch};
    if (mirror) std::swap(s.left, s.right);
    if (flip) std::swap(s.top, s.bottom);
    Rect d1{dx, dy, dx + cw, dy + ch}, d2 = d1, s1 = s, s2 = s;
    // The reference comes from the same Copy, but with separate source and destination, where no
    // write can disturb a later read.
    ASSERT_EQ(ops.Copy(expected.get(), &d2, snapshot.get(), &s2, nullptr), 1);
    ASSERT_EQ(ops.Copy(self.get(), &d1, self.get(), &s1, nullptr), 1);
    // Comparing the whole surface also catches bytes written outside the destination block.
    ASSERT_EQ(self.Bytes(), expected.Bytes())
        << "round " << round << " " << w << "x" << h << " src " << sx << "," << sy << " dst " << dx << "," << dy
        << " size " << cw << "x" << ch << " mirror " << mirror << " flip " << flip;
  }
}

// A 2 x 2 source stretched to 4 x 4: nearest repeats each byte; bilinear interpolates the four
// samples with fx and fy stepping 0, 64, 128, 192.
TEST_F(MaskOps, Stretches) {
  TestSurface src(8, 2, 2);
  src.byte(0, 0) = 0, src.byte(1, 0) = 200, src.byte(0, 1) = 100, src.byte(1, 1) = 40;
  for (bool bilinear : {false, true}) {
    TestSurface dst(8, 4, 4);
    DrawParams p;
    p.flags = bilinear ? uint32_t(kDrawBilinear) : 0u;
    Rect dr{0, 0, 4, 4}, sr{0, 0, 2, 2};
    ASSERT_EQ(ops.Copy(dst.get(), &dr, src.get(), &sr, &p), 1);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        int want;
        if (bilinear) {
          // The shift rounds down for negative differences as well. At (3, 1) top is 150 and
          // bottom is 55, and -95 * 64 / 256 = -23.75 becomes -24, giving 126; rounding towards
          // zero would give 127.
          auto lerp = [](int a, int b, int f) { return a + (((b - a) * f) >> 8); };
          const int top = lerp(0, 200, 64 * x), bottom = lerp(100, 40, 64 * x);
          want = lerp(top, bottom, 64 * y);
        } else {
          want = src.byte(x / 2, y / 2);
        }
        ASSERT_EQ(dst.byte(x, y), want) << bilinear << " " << x << "," << y;
      }
  }
}

TEST_F(MaskOps, FillsWriteTheLowByteInsideTheClip) {
  TestSurface dst(8, 5, 5, 13), before(8, 5, 5, 13);
  // The clip covers columns 1-3 and rows 1-4. Together with the 3 x 3 fill it leaves a 2 x 2 block
  // starting at (1, 1).
  Rect clip{1, 1, 4, 5};
  dst.surface.SetClip(&clip);
  DrawParams p;
  p.color = 0xAABBCC37;
  Rect dr{0, 0, 3, 3};
  ASSERT_EQ(ops.FillRect(dst.get(), &dr, nullptr, nullptr, &p), 1);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
      ASSERT_EQ(dst.byte(x, y), inside ? 0x37 : before.byte(x, y)) << x << "," << y;
    }
  p.flags = kDrawColorSource;
  p.color = 0xFF000099;
  dr = {0, 0, 5, 5};
  ASSERT_EQ(ops.ColorFill(dst.get(), &dr, nullptr, nullptr, &p), 1);
  // Pixel (3, 4) is the last one inside the clip and (0, 0) lies outside it, so the pair shows
  // that the colour fill covers the clip and stops at its edge.
  EXPECT_EQ(dst.byte(3, 4), 0x99);
  EXPECT_EQ(dst.byte(0, 0), before.byte(0, 0));
}

// Through the surface's own draw: the 8-bit blend and the 32-bit slots of this work arrive.
TEST_F(MaskOps, ReachedThroughDrawOp) {
  TestSurface mask(8, 4, 4, 14), src(8, 4, 4, 15);
  DrawParams p;
  p.flags = kDrawOpacity;
  p.opacity = 255;
  EXPECT_EQ(mask.surface.DrawOp(nullptr, src.get(), nullptr, &p), 1);
  EXPECT_EQ(mask.Bytes(), src.Bytes());
  // The same surfaces are now asked to compose, which the 8-bit implementation refuses; the flags
  // alone choose the operation.
  p.flags = kDrawCompose;
  EXPECT_EQ(mask.surface.DrawOp(nullptr, src.get(), nullptr, &p), 0);

  TestSurface pic(32, 4, 1), out(32, 4, 1);
  for (int x = 0; x < 4; ++x) pic.px(x, 0) = 0xFF000000u | uint32_t(x * 60) << 16;
  // The reset drops the opacity and flags of the 8-bit draws, so the 32-bit draws start from
  // default parameters.
  p = DrawParams{};
  p.flags = kDrawRuleTransition;
  p.color = 100;  // the source alpha (255) is the rule: nothing of it shows yet
  EXPECT_EQ(out.surface.DrawOp(nullptr, pic.get(), nullptr, &p), 1);
  p.flags = kDrawBoxBlur;
  p.blur_radius = 1;
  EXPECT_EQ(out.surface.DrawOp(nullptr, pic.get(), nullptr, &p), 1);
  EXPECT_EQ(out.px(1, 0), 0xFF3C0000u);  // (0 + 60 + 120) / 3
  EffectParams e;
  Rect r{0, 0, 4, 1};
  Point at{0, 0};
  EXPECT_EQ(out.surface.pixel_ops()->Negative(out.get(), &r, pic.get(), &at, &e), 1);
  // Pixel 0 of the picture is 0xFF000000: its colour channels are inverted and its alpha stays
  // 255.
  EXPECT_EQ(out.px(0, 0), 0xFFFFFFFFu);
}

// A 24-bit surface takes the 32-bit operations: those of this work refuse to write into it.
TEST_F(MaskOps, OtherDepthDestinationsAreRefused) {
  DibSurface rgb(24);
  ASSERT_EQ(rgb.Create(4, 4), 1);
  TestSurface src(32, 4, 4), cov(8, 4, 4);
  // The 24-bit surface hands out the implementation here, so the depth of the destination has to
  // be checked inside each operation.
  PixelOps& ops32 = *rgb.pixel_ops();
  DrawParams p;
  p.color = 100;
  p.blur_radius = 2;
  p.flags = kDrawPerPixelWeight;
  Rect dr{0, 0, 4, 4}, sr{0, 0, 4, 4};
  EXPECT_EQ(ops32.RuleTransition(&rgb, &dr, src.get(), &sr, &p), 0);
  EXPECT_EQ(ops32.Blur(&rgb, &dr, src.get(), &sr, &p), 0);
  EXPECT_EQ(ops32.BlurCoverageFill(&rgb, &dr, cov.get(), &sr, &p), 0);
  // Four pixels of 3 bytes make 12 bytes a row, already a multiple of 4, so 4 * 12 bytes cover the
  // picture without padding. Negative returns 1 here, so only this comparison shows that it wrote
  // nothing.
  std::vector<uint8_t> before(rgb.view().bits(), rgb.view().bits() + 4 * 12);
  EffectParams e;
  Point at{0, 0};
  EXPECT_EQ(ops32.Negative(&rgb, &dr, src.get(), &at, &e), 1);
  EXPECT_EQ(std::vector<uint8_t>(rgb.view().bits(), rgb.view().bits() + 4 * 12), before);
}

}  // namespace
