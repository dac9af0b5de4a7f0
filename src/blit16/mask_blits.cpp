// Mask transitions from the destination picture to the source picture: MaskFade blends each
// pixel at a level that follows its mask value and the progress, MaskWipe switches it over
// once the progress passes its mask value. Only the blue field of a mask pixel counts.
#include "blit16/blit_walk.h"

namespace {
using namespace blit16_detail;

__m128i MaskValues(__m128i m, const Lanes& l) { return _mm_and_si128(_mm_xor_si128(m, l.maskInvert), Splat(0x1F)); }

struct MaskFadeOp : OpBase {
  static constexpr uint32_t kMaxLevel = 64;
  static constexpr bool kUsesMask = true;
  static int32_t Color(uint16_t s, uint16_t d, uint16_t mk, const Ctx& c) {
    const int32_t m = (mk ^ c.maskInvert) & 0x1F;
    const int32_t stretched = m == 0 ? 0 : m + 1;  // mask values 0 and 1 lie two levels apart
    return TableBlend(uint32_t(std::clamp(stretched + int32_t(c.level) - 32, 0, 32)), s, d);
  }
  static __m128i Lanes4(__m128i s, __m128i d, __m128i mk, const Lanes& l, __m128i&) {
    __m128i m = MaskValues(mk, l);
    m = _mm_sub_epi16(m, _mm_cmpgt_epi16(m, _mm_setzero_si128()));
    const __m128i a = _mm_min_epi16(_mm_subs_epu16(_mm_add_epi16(m, l.level), l.k32), l.k32);
    return BlendLanes(s, d, a, _mm_sub_epi16(l.k32, a));
  }
};

struct MaskWipeOp : OpBase {
  static constexpr bool kUsesMask = true;
  static int32_t Color(uint16_t s, uint16_t d, uint16_t mk, const Ctx& c) {
    const uint32_t m = (mk ^ c.maskInvert) & 0x1F;
    return m < c.level ? s & kPixelColor : d & kPixelColor;
  }
  static __m128i Lanes4(__m128i s, __m128i d, __m128i mk, const Lanes& l, __m128i&) {
    const __m128i a = _mm_and_si128(_mm_cmpgt_epi16(l.level, MaskValues(mk, l)), l.k32);
    return BlendLanes(s, d, a, _mm_sub_epi16(l.k32, a));
  }
};

}  // namespace

BLIT16_DEFINE_OP(MaskFade, MaskFadeOp)
BLIT16_DEFINE_OP(MaskWipe, MaskWipeOp)
