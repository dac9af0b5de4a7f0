// Blend blits: the level-L blend of source and destination everywhere (Blend), for marked
// sources only (CopyBlendMarked), onto unmarked destinations only (BlendOntoUnmarked) or onto
// one destination colour only (BlendOntoColour); the others take the source colour. The MMX
// forms fold that choice into the lane weights (32 and 0 copy the source).
#include "blit16/blit_walk.h"

namespace {
using namespace blit16_detail;

__m128i WeightedBlend(__m128i s, __m128i d, __m128i blendLanes, const Lanes& l) {
  const __m128i a = Select(blendLanes, l.level, l.k32);
  return BlendLanes(s, d, a, _mm_sub_epi16(l.k32, a));
}

struct BlendOp : OpBase {
  static int32_t Color(uint16_t s, uint16_t d, uint16_t, const Ctx& c) { return TableBlend(c.level, s, d); }
  static __m128i Lanes4(__m128i s, __m128i d, __m128i, const Lanes& l, __m128i&) {
    return BlendLanes(s, d, l.level, _mm_sub_epi16(l.k32, l.level));
  }
};

// No key filter: an unmarked source of the key colour is left out by the rule itself.
struct CopyBlendMarkedOp : OpBase {
  static constexpr KeyPolicy kKeys = KeyPolicy::kNone;
  static int32_t Color(uint16_t s, uint16_t d, uint16_t, const Ctx& c) {
    if (s & kPixelMarker) return TableBlend(c.level, s, d);
    if (s == c.key) return -1;
    return s & kPixelColor;
  }
  static __m128i Lanes4(__m128i s, __m128i d, __m128i, const Lanes& l, __m128i& write) {
    write = _mm_andnot_si128(_mm_cmpeq_epi16(s, l.key), write);
    return WeightedBlend(s, d, MarkedLanes(s), l);
  }
};

struct BlendOntoUnmarkedOp : OpBase {
  static int32_t Color(uint16_t s, uint16_t d, uint16_t, const Ctx& c) {
    return (d & kPixelMarker) ? s & kPixelColor : TableBlend(c.level, s, d);
  }
  static __m128i Lanes4(__m128i s, __m128i d, __m128i, const Lanes& l, __m128i&) {
    return WeightedBlend(s, d, _mm_xor_si128(MarkedLanes(d), _mm_set1_epi16(-1)), l);
  }
};

struct BlendOntoColourOp : OpBase {
  static int32_t Color(uint16_t s, uint16_t d, uint16_t, const Ctx& c) {
    return (d & kPixelColor) == c.destColour ? TableBlend(c.level, s, d) : s & kPixelColor;
  }
  static __m128i Lanes4(__m128i s, __m128i d, __m128i, const Lanes& l, __m128i&) {
    return WeightedBlend(s, d, _mm_cmpeq_epi16(_mm_and_si128(d, Splat(kPixelColor)), l.destColour), l);
  }
};

}  // namespace

BLIT16_DEFINE_OP(Blend, BlendOp)
BLIT16_DEFINE_OP(CopyBlendMarked, CopyBlendMarkedOp)
BLIT16_DEFINE_OP(BlendOntoUnmarked, BlendOntoUnmarkedOp)
BLIT16_DEFINE_OP(BlendOntoColour, BlendOntoColourOp)
