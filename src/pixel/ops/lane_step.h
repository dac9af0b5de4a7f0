// The Normal step (a channel moves w/256 of the way toward its target, alpha stays) as the rule
// transition, the blurs and the colour effects use it: one pixel plain, or two pixels in the
// MMX lane form, plus the addressing of their row routines.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "pixel/ops/blend_tables.h"
#include "pixel/ops/pixel_math.h"

namespace pixelops {

inline uint32_t NormalStep(uint32_t d, uint32_t s, uint32_t w) { return BlendPixel<kBlendNormal>(d, s, w); }

// The four u16 weight lanes (B, G, R, A) of an alpha, in the low half of a register.
inline __m128i WeightLanes(uint32_t a) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&WeightTable[a])); }

// Two pixels in the low 64 bits of d and s, their weights in eight u16 lanes; the A lanes'
// weight 0 keeps d's alpha.
inline __m128i NormalStep2(__m128i d, __m128i s, __m128i w) {
  __m128i r = LaneStep(_mm_unpacklo_epi8(d, Zero()), _mm_unpacklo_epi8(s, Zero()), w);
  return _mm_packus_epi16(r, r);
}

inline __m128i Load2(const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void Store2(uint32_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Load1(const uint32_t* p) { return _mm_cvtsi32_si128(int32_t(*p)); }
inline void Store1(uint32_t* p, __m128i v) { *p = uint32_t(_mm_cvtsi128_si32(v)); }

template <class T>
inline T* PixelAt(uint8_t* row0, int32_t row_step, int32_t x, int32_t y) {
  return reinterpret_cast<T*>(row0 + int64_t(y) * row_step + int64_t(x) * int64_t(sizeof(T)));
}

// Past a row's end to the next row's start.
template <class T>
inline T* Advance(T* p, intptr_t skip_bytes) {
  return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(p) + uintptr_t(skip_bytes));
}

}  // namespace pixelops
