// Copy, XOR and AND-colour blits: no level and no lookup table.
#include "blit16/blit_walk.h"

namespace {
using namespace blit16_detail;

struct CopyOp : OpBase {
  static constexpr bool kBlockMove = true;
  static constexpr bool kPairs = true;
  static int32_t Color(uint16_t s, uint16_t, uint16_t, const Ctx&) { return s & kPixelColor; }
  static uint32_t Color32(uint32_t s, uint32_t, const Ctx&) { return s & 0x7FFF7FFFu; }
  static __m128i Lanes4(__m128i s, __m128i, __m128i, const Lanes&, __m128i&) {
    return _mm_and_si128(s, Splat(kPixelColor));
  }
};

struct XorOp : OpBase {
  static constexpr bool kPairs = true;
  static int32_t Color(uint16_t s, uint16_t d, uint16_t, const Ctx&) { return (s ^ d) & kPixelColor; }
  static uint32_t Color32(uint32_t s, uint32_t d, const Ctx&) { return (s ^ d) & 0x7FFF7FFFu; }
  static __m128i Lanes4(__m128i s, __m128i d, __m128i, const Lanes&, __m128i&) {
    return _mm_and_si128(_mm_xor_si128(s, d), Splat(kPixelColor));
  }
};

// The caller's copy of the parameters carries andColour with bit 15 set; the marker variant
// alone decides bit 15 either way.
struct AndColourOp : OpBase {
  static constexpr bool kPairs = true;
  static int32_t Color(uint16_t s, uint16_t, uint16_t, const Ctx& c) { return s & c.andColour & kPixelColor; }
  static uint32_t Color32(uint32_t s, uint32_t, const Ctx& c) {
    return s & (uint32_t(c.andColour) << 16 | c.andColour) & 0x7FFF7FFFu;
  }
  static __m128i Lanes4(__m128i s, __m128i, __m128i, const Lanes& l, __m128i&) {
    return _mm_and_si128(_mm_and_si128(s, l.andColour), Splat(kPixelColor));
  }
};

}  // namespace

BLIT16_DEFINE_OP(Copy, CopyOp)
BLIT16_DEFINE_OP(Xor, XorOp)
BLIT16_DEFINE_OP(AndColour, AndColourOp)
