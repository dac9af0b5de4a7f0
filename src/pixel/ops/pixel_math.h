// Per-pixel arithmetic of the seven blend modes, the compose step and bilinear interpolation,
// in the plain form and in the MMX lane form (SSE2 registers, four pixels as two MMX halves).
// The lane forms reproduce the MMX results exactly, including the rounding of their Multiply
// and Screen, which differs from the table-driven plain one.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "pixel/draw_params.h"
#include "pixel/ops/blend_tables.h"

namespace pixelops {

constexpr int kModeCount = 7;

inline uint32_t LoadU32(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void StoreU32(void* p, uint32_t v) { std::memcpy(p, &v, 4); }

// ---- plain ----

// d + floor((r - d) * w / 256), the weighted step of every mode but Add and Subtract.
inline uint32_t WeightedStep(uint32_t d, uint32_t r, uint32_t w) {
  return uint32_t(int32_t(d) + ((int32_t(r) - int32_t(d)) * int32_t(w) >> 8));
}

template <uint32_t Mode>
inline uint32_t BlendChannel(uint32_t d, uint32_t s, uint32_t w) {
  if constexpr (Mode == kBlendNormal) {
    return WeightedStep(d, s, w);
  } else if constexpr (Mode == kBlendAdd) {
    return ClampByte(int(d + (s * w >> 8)));
  } else if constexpr (Mode == kBlendSubtract) {
    return ClampByte(int(d) - int(s * w >> 8));
  } else if constexpr (Mode == kBlendMultiply) {
    return WeightedStep(d, MulTable[s][d], w);
  } else if constexpr (Mode == kBlendScreen) {
    return WeightedStep(d, 255u - MulTable[255 - s][255 - d], w);
  } else if constexpr (Mode == kBlendLighten) {
    return WeightedStep(d, s > d ? s : d, w);
  } else {
    return WeightedStep(d, s < d ? s : d, w);
  }
}

// One pixel; the destination alpha byte is kept.
template <uint32_t Mode>
inline uint32_t BlendPixel(uint32_t d, uint32_t s, uint32_t w) {
  uint32_t b = BlendChannel<Mode>(d & 0xFF, s & 0xFF, w);
  uint32_t g = BlendChannel<Mode>(d >> 8 & 0xFF, s >> 8 & 0xFF, w);
  uint32_t r = BlendChannel<Mode>(d >> 16 & 0xFF, s >> 16 & 0xFF, w);
  return (d & 0xFF000000u) | r << 16 | g << 8 | b;
}

// Source s over a destination with alpha at effective alpha a.
inline uint32_t ComposePixel(uint32_t d, uint32_t s, uint32_t a) {
  uint32_t da = d >> 24;
  uint32_t w = WeightTable[OverWeightTable[da][a]].lane[0];
  return uint32_t(OverAlphaTable[da][a]) << 24 | (BlendPixel<kBlendNormal>(d, s, w) & 0x00FFFFFFu);
}

// a + floor((b - a) * f / 256) in all four channels.
inline uint32_t LerpPixel(uint32_t a, uint32_t b, uint32_t f) {
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) out |= WeightedStep(a >> sh & 0xFF, b >> sh & 0xFF, f) << sh;
  return out;
}

// Transparent samples (alpha 0) take a neighbour's colour, keeping alpha 0, so that no black
// fringe bleeds into the interpolation.
inline void SubstituteTransparent(uint32_t& tl, uint32_t& tr, uint32_t& bl, uint32_t& br) {
  auto clear = [](uint32_t p) { return p & 0x00FFFFFFu; };
  if ((tl >> 24) == 0)
    tl = clear(tr);
  else if ((tr >> 24) == 0)
    tr = clear(tl);
  if ((bl >> 24) == 0)
    bl = clear(br);
  else if ((br >> 24) == 0)
    br = clear(bl);
  if ((tl >> 24) == 0 && (tr >> 24) == 0)
    tl = clear(bl), tr = clear(br);
  else if ((bl >> 24) == 0 && (br >> 24) == 0)
    bl = clear(tl), br = clear(tr);
}

inline uint32_t BilinearPixel(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t fx, uint32_t fy) {
  return LerpPixel(LerpPixel(tl, tr, fx), LerpPixel(bl, br, fx), fy);
}

// ---- MMX lanes (SSE2) ----

inline __m128i Zero() { return _mm_setzero_si128(); }

// d * (256 - w) + r * w >> 8 per 16-bit lane: equals d + floor((r - d) * w / 256) for bytes d, r
// and w <= 256, and never leaves 16 bits unsigned.
inline __m128i LaneStep(__m128i d, __m128i r, __m128i w) {
  const __m128i k256 = _mm_set1_epi16(256);
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(k256, w)), _mm_mullo_epi16(r, w)), 8);
}

// The MMX product rounding: q * 0x8081 (low 16 bits) >> 7, low byte: q + (q >= 128).
inline __m128i LaneProduct(__m128i a, __m128i b) {
  __m128i q = _mm_srli_epi16(_mm_mullo_epi16(a, b), 8);
  q = _mm_srli_epi16(_mm_mullo_epi16(q, _mm_set1_epi16(int16_t(0x8081))), 7);
  return _mm_and_si128(q, _mm_set1_epi16(0xFF));
}

// Two pixels as eight 16-bit lanes.
template <uint32_t Mode>
inline __m128i BlendLanes(__m128i d, __m128i s, __m128i w) {
  if constexpr (Mode == kBlendNormal) {
    return LaneStep(d, s, w);
  } else if constexpr (Mode == kBlendMultiply) {
    return LaneStep(d, LaneProduct(s, d), w);
  } else if constexpr (Mode == kBlendScreen) {
    const __m128i k255 = _mm_set1_epi16(255);
    __m128i m = LaneProduct(_mm_xor_si128(s, k255), _mm_xor_si128(d, k255));
    return LaneStep(d, _mm_xor_si128(m, k255), w);
  } else if constexpr (Mode == kBlendLighten) {
    return LaneStep(d, _mm_max_epi16(s, d), w);
  } else {
    static_assert(Mode == kBlendDarken);
    return LaneStep(d, _mm_min_epi16(s, d), w);
  }
}

// Four pixels; w01 and w23 hold the weight lanes of pixels 0-1 and 2-3.
template <uint32_t Mode>
inline __m128i BlendQuad(__m128i d, __m128i s, __m128i w01, __m128i w23) {
  const __m128i z = Zero();
  if constexpr (Mode == kBlendAdd || Mode == kBlendSubtract) {
    __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, z), w01), 8);
    __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, z), w23), 8);
    __m128i t = _mm_packus_epi16(lo, hi);
    return Mode == kBlendAdd ? _mm_adds_epu8(d, t) : _mm_subs_epu8(d, t);
  } else {
    __m128i lo = BlendLanes<Mode>(_mm_unpacklo_epi8(d, z), _mm_unpacklo_epi8(s, z), w01);
    __m128i hi = BlendLanes<Mode>(_mm_unpackhi_epi8(d, z), _mm_unpackhi_epi8(s, z), w23);
    return _mm_packus_epi16(lo, hi);
  }
}

inline __m128i WeightPair(const WeightEntry& a, const WeightEntry& b) {
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&a)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&b)));
}

// a + floor((b - a) * f / 256) per channel of one pixel, in lanes.
inline __m128i LerpLanes(__m128i a, __m128i b, __m128i f) { return LaneStep(a, b, f); }

inline __m128i Widen(uint32_t p) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), Zero()); }
inline uint32_t Narrow(__m128i lanes) { return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes))); }

// Bilinear sample from the pixel pairs (left, right) of the top and the bottom row, each in the
// low 8 bytes of a register.
inline uint32_t BilinearPairsLanes(__m128i top_pair, __m128i bottom_pair, uint32_t fx, uint32_t fy) {
  const __m128i z = Zero();
  __m128i t = _mm_unpacklo_epi8(top_pair, z), b = _mm_unpacklo_epi8(bottom_pair, z);
  // Left samples in one register, right ones in the other: one step interpolates both rows.
  __m128i rows = LerpLanes(_mm_unpacklo_epi64(t, b), _mm_unpackhi_epi64(t, b), _mm_set1_epi16(int16_t(fx)));
  return Narrow(LerpLanes(rows, _mm_unpackhi_epi64(rows, rows), _mm_set1_epi16(int16_t(fy))));
}

inline uint32_t BilinearPixelLanes(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t fx, uint32_t fy) {
  return BilinearPairsLanes(_mm_set_epi32(0, 0, int(tr), int(tl)), _mm_set_epi32(0, 0, int(br), int(bl)), fx, fy);
}

// The weight lanes of four effective alphas held as 32-bit values: a + (a != 0) in B, G, R and
// 0 in A, which is WeightTable[a] computed in the registers.
inline void SpreadWeights(__m128i alpha, __m128i& w01, __m128i& w23) {
  __m128i w = _mm_sub_epi32(alpha, _mm_cmpgt_epi32(alpha, Zero()));
  __m128i w16 = _mm_packs_epi32(w, w);
  __m128i pairs = _mm_unpacklo_epi16(w16, w16);
  const __m128i rgb = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  w01 = _mm_and_si128(_mm_unpacklo_epi32(pairs, pairs), rgb);
  w23 = _mm_and_si128(_mm_unpackhi_epi32(pairs, pairs), rgb);
}

}  // namespace pixelops
