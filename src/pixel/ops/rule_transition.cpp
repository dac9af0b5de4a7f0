// The rule transition's checks, its remap table and its row routines (plain and MMX lanes).
#include "pixel/ops/rule_transition.h"

#include <algorithm>

#include "pixel/dib_surface.h"
#include "pixel/ops/lane_step.h"
#include "pixel/ops/pixel_ops.h"
#include "pixel/ops/pixel_ops_common.h"

namespace pixelops {

namespace {

// Draws a 32-bit source over a 32-bit destination with an alpha looked up per pixel from a grey
// rule value, or from the source's own alpha when there is no rule surface. RuleTransition32
// refuses or clips the call, has BuildRuleRemap fold progress, softness, direction and opacity
// into one 256-entry table, and packs that table with the row pointers and skips. A plain or a
// two-pixel row routine then walks the rows, both taking their alphas from RuleAlpha.
struct RuleRows {
  uint32_t* dst;
  const uint32_t* src;
  const uint8_t* rule;  // null: the source's alpha is the rule
  intptr_t dst_skip, src_skip, rule_skip;
  int32_t width, height;
  const uint8_t* remap;
};

// kSourceAlpha: the remapped rule value is weighed by the source pixel's alpha as well.
template <bool kSourceAlpha>
uint32_t RuleAlpha(const RuleRows& r, const uint8_t* rule, uint32_t s, int32_t x) {
  if constexpr (kSourceAlpha) {
    // No null test on the rule here: RuleTransition32 refuses kDrawPerPixelWeight without a rule
    // surface.
    return MulTable[r.remap[rule[x]]][s >> 24];
  } else {
    return r.remap[rule ? rule[x] : s >> 24];
  }
}

template <bool kSourceAlpha>
void RuleRowsPlain(const RuleRows& r) {
  uint32_t* d = r.dst;
  const uint32_t* s = r.src;
  const uint8_t* rule = r.rule;
  for (int32_t y = 0; y < r.height; ++y) {
    for (int32_t x = 0; x < r.width; ++x) {
      uint32_t a = RuleAlpha<kSourceAlpha>(r, rule, s[x], x);
      d[x] = NormalStep(d[x], s[x], WeightTable[a].lane[0]);
    }
    d = Advance(d + r.width, r.dst_skip);
    s = Advance(s + r.width, r.src_skip);
    // A null rule must stay null from row to row, since RuleAlpha tests it at each pixel to fall
    // back on the source's alpha.
    if (rule) rule += r.width + r.rule_skip;
  }
}

template <bool kSourceAlpha>
void RuleRowsMmx(const RuleRows& r) {
  uint32_t* d = r.dst;
  const uint32_t* s = r.src;
  const uint8_t* rule = r.rule;
  for (int32_t y = 0; y < r.height; ++y) {
    int32_t x = 0;
    // A width of 5 takes pairs at x = 0 and 2 and leaves pixel 4 to the single step below.
    for (; x + 1 < r.width; x += 2) {
      __m128i w = _mm_unpacklo_epi64(WeightLanes(RuleAlpha<kSourceAlpha>(r, rule, s[x], x)),
                                     WeightLanes(RuleAlpha<kSourceAlpha>(r, rule, s[x + 1], x + 1)));
      Store2(d + x, NormalStep2(Load2(d + x), Load2(s + x), w));
    }
    if (x < r.width) {
      __m128i w = WeightLanes(RuleAlpha<kSourceAlpha>(r, rule, s[x], x));
      Store1(d + x, NormalStep2(Load1(d + x), Load1(s + x), w));
    }
    d = Advance(d + r.width, r.dst_skip);
    s = Advance(s + r.width, r.src_skip);
    if (rule) rule += r.width + r.rule_skip;
  }
}

}  // namespace

// Values below progress - 1 get the full alpha, the next softness values ramp down, and the rest
// get the other end. With progress 101, softness 50 and inv 0, entries 0 to 99 are mul[255], entry
// 125 is mul[255 - 25 * 255 / 50] = mul[128], and entries from 150 on are mul[0].
void BuildRuleRemap(uint32_t progress, uint32_t softness, uint32_t inv, uint32_t opacity, uint8_t remap[256]) {
  const uint8_t* mul = MulTable[opacity];
  const int32_t first = int32_t(progress) - 1;
  // The cap keeps the ramp inside the table. Softness 0 makes the ramp empty, so its division
  // never sees a zero divisor.
  const int32_t ramp_end = std::min<int32_t>(first + int32_t(softness), 256);
  int32_t i = 0;
  for (; i < first; ++i) remap[i] = mul[255 ^ inv];
  for (; i < ramp_end; ++i) remap[i] = mul[uint32_t(255 - (i - first) * 255 / int32_t(softness)) ^ inv];
  for (; i < 256; ++i) remap[i] = mul[inv];
}

// Returns 0 for a refused call and 1 when the pixels are drawn or there is nothing to draw; at
// progress 256 the result is the blend's own.
int RuleTransition32(PixelOps& self, DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                     const DrawParams* params) {
  // Never write 4-byte pixels into a surface of another depth.
  if (!Is32(dst) || !src || !params) return 0;
  const uint32_t flags = params->flags;
  uint32_t progress = params->color;
  const uint32_t softness = params->softness;
  // This must precede the size check: the blends are handed rectangles of differing sizes too.
  if (progress == 256) {
    return (flags & kDrawPerPixelWeight) ? self.AlphaBlend(dst, dst_rect, src, src_rect, params)
                                         : self.Blend(dst, dst_rect, src, src_rect, params);
  }
  if (SizeDiffers(*dst_rect, *src_rect)) return 0;
  if (progress > 512 || softness > 511 || !Is32(src)) return 0;
  // After the range check only 0 and 512 have these bits clear, the two ends where the destination
  // stays as it is.
  if ((progress & 0x1FF) == 0) return 1;
  uint32_t opacity = 0;
  if (!GetOpacity(params, &opacity)) return 0;
  if (opacity == 0) return 1;
  const Rect bounds = SourceBounds(src);
  if (!dst->ClipBlit(dst_rect, src_rect, &bounds)) return 1;
  if ((flags & kDrawBlendMask) != kBlendNormal) return 0;

  uint32_t inv = 0;
  // Progress 300 becomes 44 with inv 255, and the XOR in the remap turns each ramp value v into
  // 255 - v.
  if (progress > 256) {
    progress -= 256;
    inv = 255;
  }
  const int32_t width = dst_rect->right - dst_rect->left, height = dst_rect->bottom - dst_rect->top;

  // Any rule surface must be 8-bit: it is read as one byte per pixel.
  DibSurface* rule_surface = params->rule;
  if (rule_surface && !Is8(rule_surface)) return 0;
  if ((flags & kDrawPerPixelWeight) && !rule_surface) return 0;
  RuleRows rows{};
  if (rule_surface) {
    // 64-bit, so no rule offset can wrap the rectangle back inside.
    const int64_t left = int64_t(src_rect->left) + params->rule_x, top = int64_t(src_rect->top) + params->rule_y;
    const int64_t right = int64_t(src_rect->right) + params->rule_x,
                  bottom = int64_t(src_rect->bottom) + params->rule_y;
    if (left < 0 || top < 0 || right > rule_surface->width() || bottom > rule_surface->height()) return 0;
    const DibView& rv = rule_surface->view();
    rows.rule = PixelAt<uint8_t>(rv.top_row(), rv.row_step(), int32_t(left), int32_t(top));
    rows.rule_skip = intptr_t(rv.row_step()) - width;
  }

  uint8_t remap[256];
  BuildRuleRemap(progress, softness, inv, opacity, remap);
  const DibView& dv = dst->view();
  const DibView& sv = src->view();
  rows.dst = PixelAt<uint32_t>(dv.top_row(), dv.row_step(), dst_rect->left, dst_rect->top);
  rows.src = PixelAt<uint32_t>(sv.top_row(), sv.row_step(), src_rect->left, src_rect->top);
  rows.dst_skip = intptr_t(dv.row_step()) - intptr_t(width) * 4;
  rows.src_skip = intptr_t(sv.row_step()) - intptr_t(width) * 4;
  rows.width = width;
  rows.height = height;
  // The table lives on this call's stack, so rows must not outlive the call.
  rows.remap = remap;

  const bool mmx = UseMmx();
  if (flags & kDrawPerPixelWeight) {
    mmx ? RuleRowsMmx<true>(rows) : RuleRowsPlain<true>(rows);
  } else {
    mmx ? RuleRowsMmx<false>(rows) : RuleRowsPlain<false>(rows);
  }
  return 1;
}

}  // namespace pixelops
