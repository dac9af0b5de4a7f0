// The 24 -> 32 row converters. The vector forms place each pixel's three bytes in a 32-bit
// lane with one byte shuffle and set the fourth to 255; loads never reach past the row's last
// source byte, and the pixels a full vector cannot take go the plain way.
#include "pixel/rows_24_to_32.h"

#include <immintrin.h>

#include <cstring>

void Row24To32Plain(uint8_t* d, const uint8_t* s, int32_t width) {
  int32_t i = 0;
  // Four pixels (three source words) at a time.
  for (; i + 4 <= width; i += 4, s += 12, d += 16) {
    uint32_t w0, w1, w2;
    std::memcpy(&w0, s, 4);
    std::memcpy(&w1, s + 4, 4);
    std::memcpy(&w2, s + 8, 4);
    const uint32_t out[4] = {w0 | 0xFF000000u, (w0 >> 24) | (w1 << 8) | 0xFF000000u,
                             (w1 >> 16) | (w2 << 16) | 0xFF000000u, (w2 >> 8) | 0xFF000000u};
    std::memcpy(d, out, 16);
  }
  for (; i < width; ++i, s += 3, d += 4) {
    const uint32_t v = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | 0xFF000000u;
    std::memcpy(d, &v, 4);
  }
}

__attribute__((target("ssse3"))) void Row24To32Ssse3(uint8_t* d, const uint8_t* s, int32_t width) {
  // Source byte of each destination byte of four pixels; -1 leaves 0 for the alpha.
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  int32_t i = 0;
  // A 16-byte load takes four pixels and four bytes more, so six pixels must remain.
  for (; i + 6 <= width; i += 4, s += 12, d += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_shuffle_epi8(v, spread), alpha));
  }
  Row24To32Plain(d, s, width - i);
}

__attribute__((target("avx2"))) void Row24To32Avx2(uint8_t* d, const uint8_t* s, int32_t width) {
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                          -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
  // Source words 0-3 to the low lane and 3-6 to the high one: pixels 0-3 and 4-7.
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
  int32_t i = 0;
  // Sixteen pixels per step from two 32-byte loads; the second ends 8 bytes past the 48 it
  // uses, so nineteen pixels (57 bytes) must remain.
  for (; i + 19 <= width; i += 16, s += 48, d += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 24));
    const __m256i pa = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(a, lanes), spread);
    const __m256i pb = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(b, lanes), spread);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_or_si256(pa, alpha));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), _mm256_or_si256(pb, alpha));
  }
  Row24To32Ssse3(d, s, width - i);
}

Row24To32 ChooseRow24To32() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return Row24To32Avx2;
  if (__builtin_cpu_supports("ssse3")) return Row24To32Ssse3;
  return Row24To32Plain;
}
