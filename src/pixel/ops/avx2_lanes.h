// The MMX lane arithmetic of pixel_math.h eight pixels at a time in 256-bit registers, for the
// AVX2 row routines, and the in-register forms of the table lookups that are exact for every
// input. Every function here is compiled for AVX2 alone: only the files of the AVX2 routines
// include this header, and those routines run only when the Environment reports AVX2.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "pixel/draw_params.h"

// Inlined helpers, and the row routines themselves.
#define PIXEL_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
#define PIXEL_AVX2 __attribute__((target("avx2")))

namespace pixelops::avx2 {

PIXEL_AVX2_INLINE __m256i Set1(uint32_t v) { return _mm256_set1_epi32(int32_t(v)); }
PIXEL_AVX2_INLINE __m256i Zero() { return _mm256_setzero_si256(); }
PIXEL_AVX2_INLINE bool AllZero(__m256i v) { return _mm256_testz_si256(v, v); }
// One bit per 32-bit lane whose sign bit is set (a compare result).
PIXEL_AVX2_INLINE int LaneBits(__m256i v) { return _mm256_movemask_ps(_mm256_castsi256_ps(v)); }

// All ones in the lanes i < n: the pixels of a row's last, partial step of n (1..7).
PIXEL_AVX2_INLINE __m256i FirstLanes(int n) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

PIXEL_AVX2_INLINE __m256i Load8(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
PIXEL_AVX2_INLINE void Store8(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
PIXEL_AVX2_INLINE __m256i LoadFirst(const uint8_t* p, __m256i lanes) {
  return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), lanes);
}
PIXEL_AVX2_INLINE void StoreFirst(uint8_t* p, __m256i lanes, __m256i v) {
  _mm256_maskstore_epi32(reinterpret_cast<int*>(p), lanes, v);
}

// Eight bytes, or the first n of them (the rest 0), as eight 32-bit lanes.
PIXEL_AVX2_INLINE __m256i Bytes8(const uint8_t* p) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
PIXEL_AVX2_INLINE __m256i BytesFirst(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint64_t(p[i]) << (8 * i);
  return _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(v)));
}

// floor(x / 255) in each 16-bit lane, exact for every 16-bit x.
PIXEL_AVX2_INLINE __m256i Div255(__m256i x) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(int16_t(0x8081))), 7);
}

// MulTable[a][v] = (a * v + 127) / 255 for 32-bit lanes a, v in 0..255 (the high halves stay 0).
PIXEL_AVX2_INLINE __m256i Mul(__m256i a, __m256i v) {
  return Div255(_mm256_add_epi16(_mm256_mullo_epi16(a, v), _mm256_set1_epi16(127)));
}

// OverAlphaTable[d][a] = d + a * (255 - d) / 255 for 32-bit lanes.
PIXEL_AVX2_INLINE __m256i OverAlpha(__m256i d, __m256i a) {
  return _mm256_add_epi32(d, Div255(_mm256_mullo_epi16(a, _mm256_sub_epi32(Set1(255), d))));
}

// WeightTable[a] and DeadZoneWeightTable[a] of 32-bit lanes: a + (a != 0), and 0 below 3.
PIXEL_AVX2_INLINE __m256i Weight(__m256i a) { return _mm256_sub_epi32(a, _mm256_cmpgt_epi32(a, Zero())); }
PIXEL_AVX2_INLINE __m256i DeadZoneWeight(__m256i a) {
  return _mm256_and_si256(_mm256_add_epi32(a, Set1(1)), _mm256_cmpgt_epi32(a, Set1(2)));
}

// Eight pixels widen to two registers of 16-bit lanes: the low half holds pixels 0-1 and 4-5,
// the high half pixels 2-3 and 6-7; packing the two back gives the pixels in their order.
PIXEL_AVX2_INLINE __m256i WidenLo(__m256i p) { return _mm256_unpacklo_epi8(p, Zero()); }
PIXEL_AVX2_INLINE __m256i WidenHi(__m256i p) { return _mm256_unpackhi_epi8(p, Zero()); }
PIXEL_AVX2_INLINE __m256i Narrow(__m256i lo, __m256i hi) { return _mm256_packus_epi16(lo, hi); }

// The weight lanes (B, G, R the pixel's weight, A 0) of the low and high halves, from eight
// 32-bit weights.
PIXEL_AVX2_INLINE __m256i SpreadLo(__m256i w) {
  const __m256i k = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, -128, -128, 4, 5, 4, 5, 4, 5, -128, -128, 0, 1, 0, 1, 0, 1, -128,
                                     -128, 4, 5, 4, 5, 4, 5, -128, -128);
  return _mm256_shuffle_epi8(w, k);
}
PIXEL_AVX2_INLINE __m256i SpreadHi(__m256i w) {
  const __m256i k = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, -128, -128, 12, 13, 12, 13, 12, 13, -128, -128, 8, 9, 8, 9, 8, 9,
                                     -128, -128, 12, 13, 12, 13, 12, 13, -128, -128);
  return _mm256_shuffle_epi8(w, k);
}

// d + floor((r - d) * w / 256) per 16-bit lane, computed as (256 d + (r - d) w) mod 2^16 / 256:
// the true sum lies in 0..65280, so the wrapped one is exact.
PIXEL_AVX2_INLINE __m256i Step(__m256i d, __m256i r, __m256i w) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_slli_epi16(d, 8), _mm256_mullo_epi16(_mm256_sub_epi16(r, d), w)), 8);
}

// The MMX product rounding: q = floor(a b / 256), then q * 0x8081 (low 16 bits) >> 7, low byte.
PIXEL_AVX2_INLINE __m256i Product(__m256i a, __m256i b) {
  __m256i q = _mm256_srli_epi16(_mm256_mullo_epi16(a, b), 8);
  q = _mm256_srli_epi16(_mm256_mullo_epi16(q, _mm256_set1_epi16(int16_t(0x8081))), 7);
  return _mm256_and_si256(q, _mm256_set1_epi16(0xFF));
}

template <uint32_t Mode>
PIXEL_AVX2_INLINE __m256i Lanes(__m256i d, __m256i s, __m256i w) {
  if constexpr (Mode == kBlendNormal) {
    return Step(d, s, w);
  } else if constexpr (Mode == kBlendMultiply) {
    return Step(d, Product(s, d), w);
  } else if constexpr (Mode == kBlendScreen) {
    const __m256i k255 = _mm256_set1_epi16(255);
    __m256i m = Product(_mm256_xor_si256(s, k255), _mm256_xor_si256(d, k255));
    return Step(d, _mm256_xor_si256(m, k255), w);
  } else if constexpr (Mode == kBlendLighten) {
    return Step(d, _mm256_max_epi16(s, d), w);
  } else {
    static_assert(Mode == kBlendDarken);
    return Step(d, _mm256_min_epi16(s, d), w);
  }
}

// Eight pixels of d and s in a mode, with the weight lanes of the two halves; the A lanes'
// weight 0 keeps d's alpha.
template <uint32_t Mode>
PIXEL_AVX2_INLINE __m256i Blend(__m256i d, __m256i s, __m256i wlo, __m256i whi) {
  if constexpr (Mode == kBlendAdd || Mode == kBlendSubtract) {
    __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(WidenLo(s), wlo), 8);
    __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(WidenHi(s), whi), 8);
    __m256i t = Narrow(lo, hi);
    return Mode == kBlendAdd ? _mm256_adds_epu8(d, t) : _mm256_subs_epu8(d, t);
  } else {
    return Narrow(Lanes<Mode>(WidenLo(d), WidenLo(s), wlo), Lanes<Mode>(WidenHi(d), WidenHi(s), whi));
  }
}

// The Normal blend at one weight per pixel (eight 32-bit weights).
PIXEL_AVX2_INLINE __m256i NormalBlend(__m256i d, __m256i s, __m256i w) {
  return Blend<kBlendNormal>(d, s, SpreadLo(w), SpreadHi(w));
}

// The source's colour with d's alpha: the Normal blend at full weight.
PIXEL_AVX2_INLINE __m256i ColorWithAlphaOf(__m256i s, __m256i d) { return _mm256_blendv_epi8(s, d, Set1(0xFF000000u)); }

}  // namespace pixelops::avx2
