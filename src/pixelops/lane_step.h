// The Normal blend step (a channel moves w/256 of the way toward its target, alpha stays) in its
// plain per-channel form and its two-pixels-at-a-time lane form, shared by the rule transition,
// the blurs and the colour effects.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "pixelops/blend_tables.h"

namespace pixelops {

// B, G and R of d move toward those of s by w / 256 (floor of the signed step); d's alpha stays.
inline uint32_t NormalStep(uint32_t d, uint32_t s, int32_t w) {
  uint32_t out = d & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    int32_t dc = int32_t(d >> shift & 0xFF), sc = int32_t(s >> shift & 0xFF);
    out |= uint32_t(dc + ((sc - dc) * w >> 8)) << shift;
  }
  return out;
}

// The four u16 weight lanes (B, G, R, A) of an alpha, in the low half of a register.
inline __m128i WeightLanes(uint32_t a) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&WeightTable[a])); }

// Two pixels (low 64 bits of d and s, weights in eight u16 lanes): the lane arithmetic of the
// MMX routines (16-bit difference times weight, high byte of the low word added as a byte), so
// the A lane with weight 0 keeps d's alpha.
inline __m128i NormalStep2(__m128i d, __m128i s, __m128i w) {
  const __m128i zero = _mm_setzero_si128();
  __m128i d16 = _mm_unpacklo_epi8(d, zero);
  __m128i s16 = _mm_unpacklo_epi8(s, zero);
  __m128i step = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(s16, d16), w), 8);
  __m128i r16 = _mm_and_si128(_mm_add_epi16(d16, step), _mm_set1_epi16(0xFF));
  return _mm_packus_epi16(r16, r16);
}

inline __m128i Load2(const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void Store2(uint32_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Load1(const uint32_t* p) { return _mm_cvtsi32_si128(int32_t(*p)); }
inline void Store1(uint32_t* p, __m128i v) { *p = uint32_t(_mm_cvtsi128_si32(v)); }

// First pixel of a rectangle and the skip from one row's end to the next row's start.
template <class T>
inline T* PixelAt(uint8_t* row0, int32_t row_step, int32_t x, int32_t y) {
  return reinterpret_cast<T*>(row0 + int64_t(y) * row_step + int64_t(x) * int64_t(sizeof(T)));
}

template <class T>
inline T* Advance(T* p, intptr_t skip_bytes) {
  return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(p) + uintptr_t(skip_bytes));
}

}  // namespace pixelops
