// Brightness blits: the source darkened (L 0..32) or lightened towards white (L 33..64), and
// the two forms in which a marked source pixel is added to or subtracted from the destination
// instead. The MMX Brightness hands levels above 32 to its companion, which blends the source
// with white at level 64 - L.
#include "blit16/blit_walk.h"

namespace {
using namespace blit16_detail;

struct BrightnessOp : OpBase {
  static constexpr uint32_t kMaxLevel = 64;
  static int32_t Color(uint16_t s, uint16_t, uint16_t, const Ctx& c) {
    return PairLookup(AddTable[c.level], SourceOnly(s));
  }
  // Levels up to 32 only; the MMX routine sends the others to BrightnessHighOp.
  static __m128i Lanes4(__m128i s, __m128i, __m128i, const Lanes& l, __m128i&) {
    const __m128i blue = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(s, Splat(0x001F)), l.level), 5);
    const __m128i green =
        _mm_and_si128(_mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(s, Splat(0x03E0)), l.level), 5), Splat(0x03E0));
    const __m128i red =
        _mm_and_si128(_mm_mullo_epi16(_mm_srli_epi16(_mm_and_si128(s, Splat(0x7C00)), 5), l.level), Splat(0x7C00));
    return _mm_or_si128(_mm_or_si128(blue, green), red);
  }
};

// Levels 32..64 as the level-(64 - L) blend of the source with white.
struct BrightnessHighOp : OpBase {
  static constexpr uint32_t kMinLevel = 32;
  static constexpr uint32_t kMaxLevel = 64;
  static int32_t Color(uint16_t s, uint16_t, uint16_t, const Ctx& c) {
    return TableBlend(64 - c.level, s, kPixelColor);
  }
  static __m128i Lanes4(__m128i s, __m128i, __m128i, const Lanes& l, __m128i&) {
    const __m128i w = _mm_sub_epi16(Splat(64), l.level);
    return BlendLanes(s, Splat(kPixelColor), w, _mm_sub_epi16(l.k32, w));
  }
};

struct BrightnessAddMarkedOp : OpBase {
  static constexpr KeyPolicy kKeys = KeyPolicy::kColorOnly;
  static int32_t Color(uint16_t s, uint16_t d, uint16_t, const Ctx& c) {
    return PairLookup(AddTable[c.level], (s & kPixelMarker) ? Pair(s, d) : SourceOnly(s));
  }
  static __m128i Lanes4(__m128i s, __m128i d, __m128i, const Lanes& l, __m128i&) {
    const __m128i marked = MarkedLanes(s);
    return Fields64(s, d, [&](__m128i sf, __m128i df) {
      return _mm_adds_epu16(_mm_mullo_epi16(sf, l.level), _mm_and_si128(_mm_mullo_epi16(df, l.k32), marked));
    });
  }
};

struct BrightnessSubMarkedOp : OpBase {
  static constexpr KeyPolicy kKeys = KeyPolicy::kColorOnly;
  static int32_t Color(uint16_t s, uint16_t d, uint16_t, const Ctx& c) {
    if (s & kPixelMarker) return PairLookup(SubTable[c.level], Pair(s, d));
    return PairLookup(AddTable[c.level], SourceOnly(s));
  }
  static __m128i Lanes4(__m128i s, __m128i d, __m128i, const Lanes& l, __m128i&) {
    const __m128i marked = MarkedLanes(s);
    return Fields64(s, d, [&](__m128i sf, __m128i df) {
      const __m128i sp = _mm_mullo_epi16(sf, l.level);
      return Select(marked, _mm_subs_epu16(_mm_mullo_epi16(df, l.k32), sp), sp);
    });
  }
};

// Level above 32 (after clamping to 64): the companion does the whole blit.
bool HighLevel(const BlitParams* params) { return params->level > 32; }

}  // namespace

BLIT16_DEFINE_PLAIN(Brightness, BrightnessOp)
BLIT16_DEFINE_MMX(BrightnessHigh, BrightnessHighOp)
BLIT16_DEFINE_OP(BrightnessAddMarked, BrightnessAddMarkedOp)
BLIT16_DEFINE_OP(BrightnessSubMarked, BrightnessSubMarkedOp)

#define BLIT16_MMX_BRIGHTNESS(v, n)                                          \
  void Blit16Mmx_Brightness_##v(BLIT16_ROUTINE_PARAMS) {                     \
    if (HighLevel(params)) return Blit16Mmx_BrightnessHigh_##v(BLIT16_ARGS); \
    blit16_detail::MmxBlit<BrightnessOp, n>(BLIT16_ARGS);                    \
  }

BLIT16_MMX_BRIGHTNESS(MarkSrc, 0)
BLIT16_MMX_BRIGHTNESS(MarkClear, 1)
BLIT16_MMX_BRIGHTNESS(MarkSet, 2)
BLIT16_MMX_BRIGHTNESS(MarkInvert, 3)
