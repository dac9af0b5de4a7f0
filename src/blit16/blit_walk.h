// The walk every 16-bit blit routine shares, in its plain form (pixel by pixel through the
// lookup tables) and its MMX form (groups of four pixels in 16-bit lanes, two groups per SSE2
// register where the row allows, the rest of a row through the plain code), with the colour-key filter and the marker
// rule. Each operation is a small struct with its per-pixel rule and its lane rule; the routine files instantiate the
// walk for it. Only the blit16 sources include this.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "blit16/blit_params.h"
#include "blit16/blit_routines.h"
#include "blit16/blit_tables.h"

namespace blit16_detail {

enum KeyFilter { kNoKey, kSkipMarked, kSkipColor, kSkipBoth };

// Which key modes an operation honours.
enum class KeyPolicy { kAll, kColorOnly, kNone };

// What a rule may read, formed once at the routine's entry. The level is clamped to the
// operation's range there, so both forms give the same pixels for any level byte.
struct Ctx {
  uint32_t level;
  uint16_t key;
  uint16_t destColour;
  uint16_t andColour;
  uint16_t maskInvert;
  uint32_t maskInvertWords[2];
};

template <class Op>
Ctx MakeCtx(const BlitParams& p) {
  Ctx c;
  c.level = std::clamp<uint32_t>(p.level, Op::kMinLevel, Op::kMaxLevel);
  c.key = p.keyColour & kPixelColor;
  c.destColour = p.destColour & kPixelColor;
  c.andColour = p.andColour;
  c.maskInvert = uint16_t(p.maskInvert[0]);
  c.maskInvertWords[0] = p.maskInvert[0];
  c.maskInvertWords[1] = p.maskInvert[1];
  return c;
}

inline int SelectKey(uint32_t flags, KeyPolicy policy) {
  const uint32_t mode = flags & kKeyModeBits & ~InvertMask;
  if (policy == KeyPolicy::kNone) return kNoKey;
  if (mode == KeySkipColour) return kSkipColor;
  if (policy == KeyPolicy::kColorOnly) return kNoKey;
  if (mode == KeySkipMarked) return kSkipMarked;
  if (mode == KeySkipBoth) return kSkipBoth;
  return kNoKey;
}

template <int K>
bool LeftOut(uint16_t s, uint16_t key) {
  if constexpr (K == kSkipMarked) return s & kPixelMarker;
  if constexpr (K == kSkipColor) return (s & kPixelColor) == key;
  if constexpr (K == kSkipBoth) return (s & kPixelMarker) || s == key;
  return false;
}

template <int V>
uint16_t Mark(uint16_t color, uint16_t s, uint16_t d) {
  if constexpr (V == 0) return color | (s & kPixelMarker);
  if constexpr (V == 1) return color;
  if constexpr (V == 2) return color | kPixelMarker;
  return color | (~d & kPixelMarker);
}

template <int V>
uint32_t Mark32(uint32_t color, uint32_t s, uint32_t d) {
  if constexpr (V == 0) return color | (s & 0x80008000u);
  if constexpr (V == 1) return color;
  if constexpr (V == 2) return color | 0x80008000u;
  return color | (~d & 0x80008000u);
}

// s x 32 + d for blue, green and red in three 10-bit lanes.
inline uint32_t Pair(uint16_t s, uint16_t d) {
  return SpreadTable[s & kPixelColor] << 5 | SpreadTable[d & kPixelColor];
}
inline uint32_t SourceOnly(uint16_t s) { return SpreadTable[s & kPixelColor] << 5; }

inline uint16_t PairLookup(const uint8_t* block, uint32_t t) {
  return uint16_t(block[(t >> 20) & 0x3FF] << 10 | block[(t >> 10) & 0x3FF] << 5 | block[t & 0x3FF]);
}

inline uint16_t TableBlend(uint32_t a, uint16_t s, uint16_t d) { return PairLookup(BlendTable[a], Pair(s, d)); }

template <class T>
T* Row(T* base, uint32_t y, int32_t pitch) {
  using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + int64_t(y) * pitch);
}

// Plain per-pixel code; also the tail of every MMX row.
template <class Op, int V, int K>
void PlainSpan(uint16_t* d, const uint16_t* s, const uint16_t* m, uint32_t n, const Ctx& c) {
  for (uint32_t x = 0; x < n; ++x) {
    const uint16_t sv = s[x];
    if (LeftOut<K>(sv, c.key)) continue;
    const uint16_t dv = d[x];
    uint16_t mv = 0;
    if constexpr (Op::kUsesMask) mv = m[x];
    const int32_t color = Op::Color(sv, dv, mv, c);
    if (color < 0) continue;  // the rule itself leaves the pixel out
    d[x] = Mark<V>(uint16_t(color), sv, dv);
  }
}

template <class Op, int V, int K>
void PlainRow(uint16_t* d, const uint16_t* s, const uint16_t* m, uint32_t n, const Ctx& c) {
  if constexpr (K == kNoKey && Op::kBlockMove && V == 0) {
    std::memmove(d, s, size_t(n) * 2);
  } else if constexpr (K == kNoKey && Op::kPairs) {
    // Two pixels per 32-bit word, then the odd one.
    uint32_t x = 0;
    for (; x + 2 <= n; x += 2) {
      uint32_t s2, d2;
      std::memcpy(&s2, s + x, 4);
      std::memcpy(&d2, d + x, 4);
      const uint32_t r = Mark32<V>(Op::Color32(s2, d2, c), s2, d2);
      std::memcpy(d + x, &r, 4);
    }
    PlainSpan<Op, V, K>(d + x, s + x, m, n - x, c);
  } else {
    PlainSpan<Op, V, K>(d, s, m, n, c);
  }
}

template <class Op, int V, int K>
void PlainRows(uint16_t* dest, const uint16_t* src, const uint16_t* mask, uint32_t width, int32_t destPitch,
               int32_t srcPitch, int32_t maskPitch, uint32_t height, const Ctx& c) {
  for (uint32_t y = 0; y < height; ++y) {
    const uint16_t* m = nullptr;
    if constexpr (Op::kUsesMask) m = Row(mask, y, maskPitch);
    PlainRow<Op, V, K>(Row(dest, y, destPitch), Row(src, y, srcPitch), m, width, c);
  }
}

template <class Op, int V>
void PlainBlit(BLIT16_ROUTINE_PARAMS) {
  const Ctx c = MakeCtx<Op>(*params);
  switch (SelectKey(params->flags, Op::kKeys)) {
    case kSkipMarked:
      PlainRows<Op, V, kSkipMarked>(dest, src, mask, width, destPitch, srcPitch, maskPitch, height, c);
      break;
    case kSkipColor:
      PlainRows<Op, V, kSkipColor>(dest, src, mask, width, destPitch, srcPitch, maskPitch, height, c);
      break;
    case kSkipBoth:
      PlainRows<Op, V, kSkipBoth>(dest, src, mask, width, destPitch, srcPitch, maskPitch, height, c);
      break;
    default: PlainRows<Op, V, kNoKey>(dest, src, mask, width, destPitch, srcPitch, maskPitch, height, c); break;
  }
}

// ---- MMX lanes: four 16-bit lanes in the low 8 bytes of an SSE2 register.

inline __m128i Splat(uint16_t v) { return _mm_set1_epi16(int16_t(v)); }
inline __m128i Load4(const uint16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(uint16_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
// Two groups side by side in one register: the same lane arithmetic, half the instructions.
inline __m128i Load8(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store8(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
inline __m128i MarkedLanes(__m128i v) { return _mm_srai_epi16(v, 15); }

// Lane constants, formed once per call.
struct Lanes {
  __m128i level, k32, key, destColour, andColour, maskInvert;
  explicit Lanes(const Ctx& c)
      : level(Splat(uint16_t(c.level))),
        k32(Splat(32)),
        key(Splat(c.key)),
        destColour(Splat(c.destColour)),
        andColour(Splat(c.andColour)),
        maskInvert(_mm_set_epi32(int32_t(c.maskInvertWords[1]), int32_t(c.maskInvertWords[0]),
                                 int32_t(c.maskInvertWords[1]), int32_t(c.maskInvertWords[0]))) {}
};

// All ones in the lanes the key filter lets through.
template <int K>
__m128i KeyWriteMask(__m128i s, __m128i key) {
  const __m128i ones = _mm_set1_epi16(-1);
  if constexpr (K == kSkipMarked) return _mm_xor_si128(MarkedLanes(s), ones);
  if constexpr (K == kSkipColor) return _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(s, Splat(0x7FFF)), key), ones);
  if constexpr (K == kSkipBoth) return _mm_xor_si128(_mm_or_si128(MarkedLanes(s), _mm_cmpeq_epi16(s, key)), ones);
  return ones;
}

template <int V>
__m128i MarkLanes(__m128i color, __m128i s, __m128i d) {
  const __m128i marker = Splat(kPixelMarker);
  if constexpr (V == 0) return _mm_or_si128(color, _mm_and_si128(s, marker));
  if constexpr (V == 1) return color;
  if constexpr (V == 2) return _mm_or_si128(color, marker);
  return _mm_or_si128(color, _mm_andnot_si128(d, marker));
}

// Level blend per lane with source weight a and destination weight b (a + b = 32); every
// product fits 16 bits.
inline __m128i BlendLanes(__m128i s, __m128i d, __m128i a, __m128i b) {
  const __m128i blue = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, Splat(0x001F)), a),
                                                    _mm_mullo_epi16(_mm_and_si128(d, Splat(0x001F)), b)),
                                      5);
  const __m128i green = _mm_and_si128(_mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, Splat(0x03E0)), a),
                                                                   _mm_mullo_epi16(_mm_and_si128(d, Splat(0x03E0)), b)),
                                                     5),
                                      Splat(0x03E0));
  const __m128i red =
      _mm_and_si128(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(_mm_and_si128(s, Splat(0x7C00)), 5), a),
                                  _mm_mullo_epi16(_mm_srli_epi16(_mm_and_si128(d, Splat(0x7C00)), 5), b)),
                    Splat(0x7C00));
  return _mm_or_si128(_mm_or_si128(blue, green), red);
}

// Runs combine(source field x 64, destination field x 64) for blue, green and red in turn and
// puts each lane divided by 2048 back into its field.
template <class Combine>
__m128i Fields64(__m128i s, __m128i d, Combine combine) {
  const __m128i blue =
      combine(_mm_slli_epi16(_mm_and_si128(s, Splat(0x001F)), 6), _mm_slli_epi16(_mm_and_si128(d, Splat(0x001F)), 6));
  const __m128i green =
      combine(_mm_slli_epi16(_mm_and_si128(s, Splat(0x03E0)), 1), _mm_slli_epi16(_mm_and_si128(d, Splat(0x03E0)), 1));
  const __m128i red =
      combine(_mm_srli_epi16(_mm_and_si128(s, Splat(0x7C00)), 4), _mm_srli_epi16(_mm_and_si128(d, Splat(0x7C00)), 4));
  return _mm_or_si128(_mm_or_si128(_mm_srli_epi16(blue, 11), _mm_slli_epi16(_mm_srli_epi16(green, 11), 5)),
                      _mm_slli_epi16(_mm_srli_epi16(red, 11), 10));
}

// One group of four pixels (Load4/Store4) or two groups at once (Load8/Store8).
template <class Op, int V, int K, auto Load, auto Store>
void MmxGroup(uint16_t* d, const uint16_t* s, const uint16_t* m, const Lanes& lanes) {
  const __m128i sv = Load(s);
  if constexpr (K == kNoKey && Op::kBlockMove && V == 0) {
    Store(d, sv);
  } else {
    const __m128i dv = Load(d);
    __m128i mv = _mm_setzero_si128();
    if constexpr (Op::kUsesMask) mv = Load(m);
    __m128i write = KeyWriteMask<K>(sv, lanes.key);
    const __m128i result = MarkLanes<V>(Op::Lanes4(sv, dv, mv, lanes, write), sv, dv);
    Store(d, Select(write, result, dv));
  }
}

template <class Op, int V, int K>
void MmxRows(uint16_t* dest, const uint16_t* src, const uint16_t* mask, uint32_t width, int32_t destPitch,
             int32_t srcPitch, int32_t maskPitch, uint32_t height, const Ctx& c) {
  const Lanes lanes(c);
  for (uint32_t y = 0; y < height; ++y) {
    uint16_t* d = Row(dest, y, destPitch);
    const uint16_t* s = Row(src, y, srcPitch);
    const uint16_t* m = nullptr;
    if constexpr (Op::kUsesMask) m = Row(mask, y, maskPitch);
    uint32_t x = 0;
    for (; x + 8 <= width; x += 8) MmxGroup<Op, V, K, Load8, Store8>(d + x, s + x, m ? m + x : nullptr, lanes);
    if (x + 4 <= width) {
      MmxGroup<Op, V, K, Load4, Store4>(d + x, s + x, m ? m + x : nullptr, lanes);
      x += 4;
    }
    PlainSpan<Op, V, K>(d + x, s + x, m ? m + x : nullptr, width - x, c);
  }
}

template <class Op, int V>
void MmxBlit(BLIT16_ROUTINE_PARAMS) {
  const Ctx c = MakeCtx<Op>(*params);
  switch (SelectKey(params->flags, Op::kKeys)) {
    case kSkipMarked:
      MmxRows<Op, V, kSkipMarked>(dest, src, mask, width, destPitch, srcPitch, maskPitch, height, c);
      break;
    case kSkipColor:
      MmxRows<Op, V, kSkipColor>(dest, src, mask, width, destPitch, srcPitch, maskPitch, height, c);
      break;
    case kSkipBoth: MmxRows<Op, V, kSkipBoth>(dest, src, mask, width, destPitch, srcPitch, maskPitch, height, c); break;
    default: MmxRows<Op, V, kNoKey>(dest, src, mask, width, destPitch, srcPitch, maskPitch, height, c); break;
  }
}

// Defaults of an operation struct; each operation overrides what differs.
struct OpBase {
  static constexpr KeyPolicy kKeys = KeyPolicy::kAll;
  static constexpr uint32_t kMinLevel = 0;
  static constexpr uint32_t kMaxLevel = 32;
  static constexpr bool kUsesMask = false;
  static constexpr bool kBlockMove = false;
  static constexpr bool kPairs = false;
};

}  // namespace blit16_detail

#define BLIT16_ARGS dest, src, mask, width, params, destPitch, srcPitch, maskPitch, height

// The four plain routines of one operation.
#define BLIT16_DEFINE_PLAIN(op, Impl)                                                                     \
  void Blit16_##op##_MarkSrc(BLIT16_ROUTINE_PARAMS) { blit16_detail::PlainBlit<Impl, 0>(BLIT16_ARGS); }   \
  void Blit16_##op##_MarkClear(BLIT16_ROUTINE_PARAMS) { blit16_detail::PlainBlit<Impl, 1>(BLIT16_ARGS); } \
  void Blit16_##op##_MarkSet(BLIT16_ROUTINE_PARAMS) { blit16_detail::PlainBlit<Impl, 2>(BLIT16_ARGS); }   \
  void Blit16_##op##_MarkInvert(BLIT16_ROUTINE_PARAMS) { blit16_detail::PlainBlit<Impl, 3>(BLIT16_ARGS); }

// The four MMX routines of one operation.
#define BLIT16_DEFINE_MMX(op, Impl)                                                                        \
  void Blit16Mmx_##op##_MarkSrc(BLIT16_ROUTINE_PARAMS) { blit16_detail::MmxBlit<Impl, 0>(BLIT16_ARGS); }   \
  void Blit16Mmx_##op##_MarkClear(BLIT16_ROUTINE_PARAMS) { blit16_detail::MmxBlit<Impl, 1>(BLIT16_ARGS); } \
  void Blit16Mmx_##op##_MarkSet(BLIT16_ROUTINE_PARAMS) { blit16_detail::MmxBlit<Impl, 2>(BLIT16_ARGS); }   \
  void Blit16Mmx_##op##_MarkInvert(BLIT16_ROUTINE_PARAMS) { blit16_detail::MmxBlit<Impl, 3>(BLIT16_ARGS); }

#define BLIT16_DEFINE_OP(op, Impl) BLIT16_DEFINE_PLAIN(op, Impl) BLIT16_DEFINE_MMX(op, Impl)
