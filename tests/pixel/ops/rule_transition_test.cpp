// The rule transition: the remap table, every pixel against a reference over a 256-step ramp,
// the order of its checks and refusals, and the rule rectangle's placement.
#include "pixel/ops/rule_transition.h"

#include <gtest/gtest.h>

#include <climits>

#include "effect_surfaces.h"
#include "pixel/ops/pixel_ops.h"
#include "support/harness.h"
#include "support/recording_pixel_ops.h"

namespace {

using effects_test::Form;
using effects_test::RefMul;
using effects_test::RefStep;
using effects_test::TestSurface;
using pixelops::RuleTransition32;

// The effective alpha of a rule value r, written from the transition's description.
uint32_t RefRuleAlpha(uint32_t progress, uint32_t softness, uint32_t opacity, uint32_t r) {
  // Above 256 the transition is in its second half: 256 is taken off and the result is inverted at
  // the end. Progress 384 therefore uses the same edge as 128 with the two sides exchanged, while
  // 256 itself still counts as the first half.
  const bool out = progress > 256;
  const int32_t p = int32_t(out ? progress - 256 : progress);
  int32_t v;
  // The comparison is signed because p - 1 is -1 at progress 0; as an unsigned number it would be
  // huge and each rule value would count as passed.
  if (int32_t(r) < p - 1) {
    v = 255;
  } else if (softness && int32_t(r) < p - 1 + int32_t(softness)) {
    // The ramp falls from 255 at r = p - 1 towards 0 over softness steps. For p = 128 and softness
    // 64, r = 190 gives 255 - 63 * 255 / 64 = 255 - 251 = 4, and r = 191 is already past the ramp.
    v = 255 - (int32_t(r) - (p - 1)) * 255 / int32_t(softness);
  } else {
    v = 0;
  }
  // The inversion comes before the opacity is applied. The other way round, a low opacity would
  // turn into a high alpha in the second half.
  return RefMul(opacity, uint32_t(out ? 255 - v : v));
}

// Sets up the engine and the pixel tables and supplies a recorder in place of the real operations.
// RuleTransition32 receives it as the object to hand work over to, so an empty call list shows
// that the transition did the drawing itself.
class RuleTransition : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetUpPixelLibrary();  // the remap reads the blend tables
  }
  support::RecordingPixelOps self;
};

TEST_F(RuleTransition, RemapPins) {
  uint8_t remap[256];
  pixelops::BuildRuleRemap(128, 0, 0, 255, remap);
  EXPECT_EQ(remap[126], 255);
  EXPECT_EQ(remap[127], 0);
  pixelops::BuildRuleRemap(128, 64, 0, 255, remap);
  EXPECT_EQ(remap[126], 255);
  EXPECT_EQ(remap[127], 255);
  EXPECT_EQ(remap[190], 4);
  EXPECT_EQ(remap[191], 0);
  // The third argument inverts the table: with 255 there, the entries 126 and 127 swap their
  // values compared with the first call.
  pixelops::BuildRuleRemap(128, 0, 255, 255, remap);  // 384 folded
  EXPECT_EQ(remap[126], 0);
  EXPECT_EQ(remap[127], 255);
  // The ramp would run from 254 to 765, but the table ends at 255. The division 1 * 255 / 511 is 0
  // in integers, so the last entry still has the full opacity of 128.
  pixelops::BuildRuleRemap(255, 511, 0, 128, remap);  // the ramp stops at the table's end
  EXPECT_EQ(remap[253], RefMul(128, 255));
  EXPECT_EQ(remap[255], RefMul(128, 255 - 1 * 255 / 511));
}

// A 256 x 1 rule ramp (rule value = column) over random pictures, for a table of progress,
// softness and opacity values, each with and without the source alpha, in both forms.
TEST_F(RuleTransition, RampAgainstPerPixelReference) {
  // The values sit on the edges. Progress 1 shows no source and 2 shows rule value 0 alone, while
  // 257 shows the source everywhere. With progress 100, softness 156 ends the ramp just before
  // 255, whereas 157 still gives rule value 255 an alpha of 2.
  const struct {
    uint32_t progress, softness, opacity;
  } cases[] = {{1, 0, 255},   {2, 0, 255},    {128, 0, 255},   {128, 64, 255}, {128, 64, 100}, {200, 511, 255},
               {255, 1, 255}, {255, 300, 77}, {257, 0, 255},   {300, 17, 255}, {384, 0, 255},  {384, 64, 200},
               {511, 0, 255}, {511, 511, 1},  {100, 156, 255}, {100, 157, 255}};
  TestSurface rule(8, 256, 1);
  for (int x = 0; x < 256; ++x) rule.byte(x, 0) = uint8_t(x);
  for (Form form : {Form::kPlain, Form::kMmx}) {
    effects_test::UseForm(form);
    for (const auto& c : cases) {
      for (uint32_t extra : {0u, uint32_t(kDrawPerPixelWeight)}) {
        for (bool use_rule : {true, false}) {
          // Without a rule surface the source alpha already is the rule, so it cannot be a weight
          // too; the table of refusals below covers that request.
          if (extra && !use_rule) continue;
          TestSurface dst(32, 256, 1, 3);
          TestSurface before(32, 256, 1, 3);
          // Without a rule surface the source alpha is the rule: give it the ramp too.
          TestSurface source(32, 256, 1, 7);
          if (!use_rule)
            for (int x = 0; x < 256; ++x) source.px(x, 0) = (source.px(x, 0) & 0xFFFFFF) | uint32_t(x) << 24;
          DrawParams p;
          p.flags = kDrawRuleTransition | kDrawOpacity | extra;
          p.color = c.progress;
          p.softness = c.softness;
          p.opacity = c.opacity;
          p.rule = use_rule ? rule.get() : nullptr;
          Rect dr{0, 0, 256, 1}, sr{0, 0, 256, 1};
          ASSERT_EQ(RuleTransition32(self, dst.get(), &dr, source.get(), &sr, &p), 1);
          for (int x = 0; x < 256; ++x) {
            const uint32_t s = source.px(x, 0);
            uint32_t a = RefRuleAlpha(c.progress, c.softness, c.opacity, uint32_t(x));
            // The source alpha scales the rule's alpha after the opacity has been applied, and
            // each product is rounded on its own, so the order can matter for the last unit.
            if (extra) a = RefMul(a, s >> 24);
            ASSERT_EQ(dst.px(x, 0), RefStep(before.px(x, 0), s, a))
                << FormName(form) << " P=" << c.progress << " S=" << c.softness << " op=" << c.opacity
                << " extra=" << extra << " rule=" << use_rule << " x=" << x;
          }
        }
      }
    }
  }
  // None of the cases uses progress 256, the one value that hands the draw over, so the recorder
  // must have stayed unused.
  EXPECT_TRUE(self.calls.empty());
}

TEST_F(RuleTransition, HardEdgePins) {
  TestSurface rule(8, 256, 1);
  for (int x = 0; x < 256; ++x) rule.byte(x, 0) = uint8_t(x);
  for (uint32_t progress : {128u, 384u}) {
    TestSurface dst(32, 256, 1, 3), before(32, 256, 1, 3), src(32, 256, 1, 9);
    DrawParams p;
    p.flags = kDrawRuleTransition;
    p.color = progress;
    p.rule = rule.get();
    Rect dr{0, 0, 256, 1}, sr{0, 0, 256, 1};
    ASSERT_EQ(RuleTransition32(self, dst.get(), &dr, src.get(), &sr, &p), 1);
    for (int x = 0; x < 256; ++x) {
      // Without softness the edge lies at r < 128 - 1, so columns 0 to 126 show the source.
      // Progress 384 folds to the same edge and shows the other columns, and the two pictures
      // complement each other.
      const bool shows_source = progress == 128 ? x <= 126 : x >= 127;
      const uint32_t want = shows_source ? (src.px(x, 0) & 0xFFFFFF) | (before.px(x, 0) & 0xFF000000) : before.px(x, 0);
      ASSERT_EQ(dst.px(x, 0), want) << progress << " " << x;
    }
  }
}

TEST_F(RuleTransition, ProgressHalfHandsOverBeforeAnyCheck) {
  TestSurface dst(32, 8, 8), src8(8, 4, 4);
  for (uint32_t extra : {0u, uint32_t(kDrawPerPixelWeight)}) {
    self.calls.clear();
    // 7 is neither of the usual results, so getting it back shows that the answer of the operation
    // called is passed on unchanged.
    self.result = 7;
    DrawParams p;
    p.flags = kDrawRuleTransition | extra | kBlendAdd;
    // At 256 the source shows fully, so the draw becomes an ordinary blend. The sizes, the 8-bit
    // source, Add mode and the softness would each be refused by the transition's own checks, so
    // reaching the recorder proves the handover comes first.
    p.color = 256;
    p.softness = 9999;  // would be refused later
    Rect dr{0, 0, 8, 8}, sr{0, 0, 4, 4};
    EXPECT_EQ(RuleTransition32(self, dst.get(), &dr, src8.get(), &sr, &p), 7);
    ASSERT_EQ(self.calls.size(), 1u);
    EXPECT_EQ(self.calls[0].slot, extra ? 5 : 4);
    EXPECT_EQ(self.calls[0].dst_rect, (Rect{0, 0, 8, 8}));
    EXPECT_EQ(self.calls[0].src_rect, (Rect{0, 0, 4, 4}));
    // The pointer itself is compared: the caller's parameters are forwarded, not a copy of them.
    EXPECT_EQ(self.calls[0].params, &p);
  }
}

TEST_F(RuleTransition, ChecksInOrderAndRefusalsDrawNothing) {
  TestSurface rule8(8, 4, 4), rule32(32, 4, 4), src8(8, 4, 4);
  // Rows that combine Add mode with another condition pin the order. Progress 512, opacity 0 and a
  // fully clipped rectangle return 1 despite Add, so they are settled before the mode is checked,
  // while Add alone returns 0. The rule is as large as the source, so an offset of one pixel in
  // any direction already leaves it. INT32_MAX plus the width of 4 would wrap to a negative number
  // and seem to fit.
  const struct {
    const char* what;
    uint32_t flags, progress, softness, opacity;
    Rect dst;
    int32_t rule_x, rule_y;
    int rule;  // 0 none, 8, 32
    bool eight_bit_source;
    int result;
  } cases[] = {
      {"sizes differ", 0, 100, 0, 0, {0, 0, 3, 4}, 0, 0, 8, false, 0},
      {"sizes differ before a bad progress", 0, 600, 0, 0, {0, 0, 3, 4}, 0, 0, 8, false, 0},
      {"progress above 512", 0, 513, 0, 0, {0, 0, 4, 4}, 0, 0, 8, false, 0},
      {"softness above 511", 0, 100, 512, 0, {0, 0, 4, 4}, 0, 0, 8, false, 0},
      {"8-bit source", 0, 100, 0, 0, {0, 0, 4, 4}, 0, 0, 8, true, 0},
      {"progress 0", 0, 0, 0, 0, {0, 0, 4, 4}, 0, 0, 0, false, 1},
      {"progress 512", kBlendAdd, 512, 0, 0, {0, 0, 4, 4}, 0, 0, 0, false, 1},
      {"opacity word 256", kDrawOpacity, 100, 0, 256, {0, 0, 4, 4}, 0, 0, 8, false, 0},
      {"opacity 0", kDrawOpacity | uint32_t(kBlendAdd), 100, 0, 0, {0, 0, 4, 4}, 0, 0, 8, false, 1},
      {"clipped away before the mode", kBlendAdd, 100, 0, 0, {40, 40, 44, 44}, 0, 0, 8, false, 1},
      {"mode other than Normal", kBlendAdd, 100, 0, 0, {0, 0, 4, 4}, 0, 0, 8, false, 0},
      {"source alpha without a rule", kDrawPerPixelWeight, 100, 0, 0, {0, 0, 4, 4}, 0, 0, 0, false, 0},
      {"source alpha with a 32-bit rule", kDrawPerPixelWeight, 100, 0, 0, {0, 0, 4, 4}, 0, 0, 32, false, 0},
      {"32-bit rule", 0, 100, 0, 0, {0, 0, 4, 4}, 0, 0, 32, false, 0},
      {"rule one pixel right", 0, 100, 0, 0, {0, 0, 4, 4}, 1, 0, 8, false, 0},
      {"rule one pixel down", 0, 100, 0, 0, {0, 0, 4, 4}, 0, 1, 8, false, 0},
      {"rule one pixel left", 0, 100, 0, 0, {0, 0, 4, 4}, -1, 0, 8, false, 0},
      {"rule one pixel up", 0, 100, 0, 0, {0, 0, 4, 4}, 0, -1, 8, false, 0},
      {"rule offset that wraps in 32 bits", 0, 100, 0, 0, {0, 0, 4, 4}, INT32_MAX, 0, 8, false, 0},
      {"rule offset that wraps up", 0, 100, 0, 0, {0, 0, 4, 4}, 0, INT32_MIN, 8, false, 0},
      {"rule fits", 0, 100, 0, 0, {0, 0, 4, 4}, 0, 0, 8, false, 1},
  };
  for (const auto& c : cases) {
    TestSurface dst(32, 8, 8, 5), src(32, 4, 4, 6);
    const auto before = dst.Bytes();
    DrawParams p;
    p.flags = kDrawRuleTransition | c.flags;
    p.color = c.progress;
    p.softness = c.softness;
    p.opacity = c.opacity;
    p.rule_x = c.rule_x;
    p.rule_y = c.rule_y;
    p.rule = c.rule == 8 ? rule8.get() : c.rule == 32 ? rule32.get() : nullptr;
    Rect dr = c.dst, sr{0, 0, 4, 4};
    EXPECT_EQ(RuleTransition32(self, dst.get(), &dr, c.eight_bit_source ? src8.get() : src.get(), &sr, &p), c.result)
        << c.what;
    // The remainder picks out progress 0 and 512, which succeed without drawing. The row that fits
    // is left out because it may change the picture.
    if (c.result == 0 || c.progress % 512 == 0 || (c.opacity == 0 && (c.flags & kDrawOpacity))) {
      EXPECT_EQ(dst.Bytes(), before) << c.what;
    }
  }
  EXPECT_TRUE(self.calls.empty());
}

// The rule pixel of source pixel (x, y) is (x + rule x, y + rule y), also after clipping.
TEST_F(RuleTransition, RuleOffsetFollowsTheClippedSource) {
  TestSurface rule(8, 16, 16, 11), src(32, 10, 10, 12);
  TestSurface dst(32, 6, 6, 13), before(32, 6, 6, 13);
  DrawParams p;
  p.flags = kDrawRuleTransition | kDrawPerPixelWeight;
  p.color = 140;
  p.softness = 30;
  p.rule_x = 5;
  p.rule_y = 2;
  p.rule = rule.get();
  // The destination's clip trims one column and one row at its top-left.
  Rect clip{1, 1, 6, 6};
  dst.surface.SetClip(&clip);
  // Destination (x, y) reads source (x + 2, y + 1). For the first pixel inside the clip, (1, 1),
  // that is source (3, 2) and rule (8, 4). An offset taken from the unclipped corner would read
  // rule (7, 3) there.
  Rect dr{0, 0, 8, 8}, sr{2, 1, 10, 9};
  ASSERT_EQ(RuleTransition32(self, dst.get(), &dr, src.get(), &sr, &p), 1);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      uint32_t want = before.px(x, y);
      if (x >= 1 && y >= 1) {
        const int sx = x + 2, sy = y + 1;
        const uint32_t s = src.px(sx, sy);
        want = RefStep(want, s, RefMul(RefRuleAlpha(140, 30, 255, rule.byte(sx + 5, sy + 2)), s >> 24));
      }
      EXPECT_EQ(dst.px(x, y), want) << x << "," << y;
    }
  }
}

}  // namespace
