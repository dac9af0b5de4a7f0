// Add and subtract blits: the destination plus or minus the source weighted by L/32, clamped
// per field. The plain forms read AddTable and SubTable, the MMX forms multiply fields scaled
// to v x 64 and saturate.
#include "blit16/blit_walk.h"

namespace {
using namespace blit16_detail;

struct AddOp : OpBase {
  static int32_t Color(uint16_t s, uint16_t d, uint16_t, const Ctx& c) {
    return PairLookup(AddTable[c.level], Pair(s, d));
  }
  static __m128i Lanes4(__m128i s, __m128i d, __m128i, const Lanes& l, __m128i&) {
    return Fields64(s, d, [&](__m128i sf, __m128i df) {
      return _mm_adds_epu16(_mm_mullo_epi16(sf, l.level), _mm_mullo_epi16(df, l.k32));
    });
  }
};

struct SubtractOp : OpBase {
  static int32_t Color(uint16_t s, uint16_t d, uint16_t, const Ctx& c) {
    return PairLookup(SubTable[c.level], Pair(s, d));
  }
  static __m128i Lanes4(__m128i s, __m128i d, __m128i, const Lanes& l, __m128i&) {
    return Fields64(s, d, [&](__m128i sf, __m128i df) {
      return _mm_subs_epu16(_mm_mullo_epi16(df, l.k32), _mm_mullo_epi16(sf, l.level));
    });
  }
};

}  // namespace

BLIT16_DEFINE_OP(Add, AddOp)
BLIT16_DEFINE_OP(Subtract, SubtractOp)
