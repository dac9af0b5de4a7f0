// Rows of RGB and RGBA pixels with red and blue exchanged. The SSSE3 form turns 16 RGB pixels
// round with seven byte shuffles of three registers, reading and writing exactly their 48
// bytes; the AVX2 form runs two such steps side by side; RGBA pixels take one shuffle per
// register.
#include "draw/swap_red_blue.h"

#include <immintrin.h>

namespace {

// The byte shuffles that turn 16 RGB pixels (three 16-byte registers) into BGR: output register
// o takes its bytes from input registers o - 1, o and o + 1, one shuffle each (seven in all,
// in the order of kRgbSwapPairs); a mask byte of -1 takes nothing.
struct RgbSwapMasks {
  alignas(16) int8_t bytes[7][16];
};
constexpr int kRgbSwapPairs[7][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 2}};
constexpr RgbSwapMasks MakeRgbSwapMasks() {
  RgbSwapMasks masks{};
  for (int p = 0; p < 7; ++p)
    for (int b = 0; b < 16; ++b) {
      const int j = 16 * kRgbSwapPairs[p][0] + b, from = 3 * (j / 3) + 2 - j % 3;
      masks.bytes[p][b] = from / 16 == kRgbSwapPairs[p][1] ? int8_t(from % 16) : int8_t(-1);
    }
  return masks;
}
constexpr RgbSwapMasks kRgbSwapMasks = MakeRgbSwapMasks();

// The pixels the SSSE3 steps take; the rest go the plain way.
__attribute__((target("ssse3"))) uint32_t Ssse3Steps(uint8_t* d, const uint8_t* s, uint32_t width, uint16_t spp) {
  uint32_t x = 0;
  if (spp == 4) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    for (; x + 4 <= width; x += 4, s += 16, d += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                       _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), order));
    return x;
  }
  // Sixteen RGB pixels (48 bytes) per step, read and written exactly.
  __m128i m[7];
  for (int p = 0; p < 7; ++p) m[p] = _mm_load_si128(reinterpret_cast<const __m128i*>(kRgbSwapMasks.bytes[p]));
  for (; x + 16 <= width; x += 16, s += 48, d += 48) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_shuffle_epi8(a, m[0]), _mm_shuffle_epi8(b, m[1])));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(d + 16),
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m[2]), _mm_shuffle_epi8(b, m[3])), _mm_shuffle_epi8(c, m[4])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32),
                     _mm_or_si128(_mm_shuffle_epi8(b, m[5]), _mm_shuffle_epi8(c, m[6])));
  }
  // Then four pixels (12 bytes) per step; the 16-byte load and store stay inside the row while
  // six pixels remain, and the 4 bytes past the 12 are written again by the next step.
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
  for (; x + 6 <= width; x += 4, s += 12, d += 12)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), order));
  return x;
}

// The pixels the AVX2 steps take, twice as wide, and the SSSE3 steps after them.
__attribute__((target("avx2"))) uint32_t Avx2Steps(uint8_t* d, const uint8_t* s, uint32_t width, uint16_t spp) {
  uint32_t x = 0;
  if (spp == 4) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                           10, 9, 8, 11, 14, 13, 12, 15);
    for (; x + 8 <= width; x += 8, s += 32, d += 32)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                          _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)), order));
  } else {
    // Two 48-byte steps side by side, one in each lane (32 RGB pixels, 96 bytes, read and
    // written exactly); the lanes' halves are put in order again for the three stores.
    __m256i m[7];
    for (int p = 0; p < 7; ++p)
      m[p] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kRgbSwapMasks.bytes[p])));
    for (; x + 32 <= width; x += 32, s += 96, d += 96) {
      const auto* lane0 = reinterpret_cast<const __m128i*>(s);
      const auto* lane1 = reinterpret_cast<const __m128i*>(s + 48);
      const __m256i a = _mm256_loadu2_m128i(lane1, lane0);
      const __m256i b = _mm256_loadu2_m128i(lane1 + 1, lane0 + 1);
      const __m256i c = _mm256_loadu2_m128i(lane1 + 2, lane0 + 2);
      const __m256i o0 = _mm256_or_si256(_mm256_shuffle_epi8(a, m[0]), _mm256_shuffle_epi8(b, m[1]));
      const __m256i o1 = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a, m[2]), _mm256_shuffle_epi8(b, m[3])),
                                         _mm256_shuffle_epi8(c, m[4]));
      const __m256i o2 = _mm256_or_si256(_mm256_shuffle_epi8(b, m[5]), _mm256_shuffle_epi8(c, m[6]));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_permute2x128_si256(o0, o1, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), _mm256_permute2x128_si256(o2, o0, 0x30));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 64), _mm256_permute2x128_si256(o1, o2, 0x31));
    }
  }
  return x + Ssse3Steps(d, s, width - x, spp);
}

// The pixels from x on, one at a time.
void PlainSteps(uint8_t* d, const uint8_t* s, uint32_t x, uint32_t width, uint16_t spp) {
  s += size_t(x) * spp;
  d += size_t(x) * spp;
  for (; x < width; ++x, s += spp, d += spp) {
    d[0] = s[2], d[1] = s[1], d[2] = s[0];
    if (spp == 4) d[3] = s[3];
  }
}

}  // namespace

void SwapRedBluePlain(uint8_t* d, const uint8_t* s, uint32_t width, uint16_t spp) { PlainSteps(d, s, 0, width, spp); }

void SwapRedBlueSsse3(uint8_t* d, const uint8_t* s, uint32_t width, uint16_t spp) {
  PlainSteps(d, s, Ssse3Steps(d, s, width, spp), width, spp);
}

void SwapRedBlueAvx2(uint8_t* d, const uint8_t* s, uint32_t width, uint16_t spp) {
  PlainSteps(d, s, Avx2Steps(d, s, width, spp), width, spp);
}

SwapRedBlueRow ChooseSwapRedBlue() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return SwapRedBlueAvx2;
  if (__builtin_cpu_supports("ssse3")) return SwapRedBlueSsse3;
  return SwapRedBluePlain;
}
