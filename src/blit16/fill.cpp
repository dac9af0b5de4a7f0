// The plain fill stores two pixels per 32-bit word, the MMX one four per 8-byte word.
#include "blit16/fill.h"

#include <emmintrin.h>

#include <cstring>

namespace {

// The product is taken in 64 bits so that a negative pitch stays negative; in 32 bits the unsigned
// y would turn it into a huge positive step.
uint16_t* Row(uint16_t* base, uint32_t y, int32_t pitch) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(base) + int64_t(y) * pitch);
}

}  // namespace

void Fill16(uint16_t* dest, uint32_t width, int32_t pitch, uint16_t color, uint32_t height) {
  const uint32_t pair = uint32_t(color) << 16 | color;
  for (uint32_t y = 0; y < height; ++y) {
    uint16_t* p = Row(dest, y, pitch);
    // Width 5 stores pairs at x = 0 and 2 and leaves pixel 4 to the odd case below. memcpy is used
    // because p may lack 4-byte alignment.
    for (uint32_t x = 0; x + 1 < width; x += 2) std::memcpy(p + x, &pair, 4);
    if (width & 1) p[width - 1] = color;
  }
}

void Fill16MMX(uint16_t* dest, uint32_t width, int32_t pitch, uint16_t color, uint32_t height) {
  const __m128i four = _mm_set1_epi16(int16_t(color));
  for (uint32_t y = 0; y < height; ++y) {
    uint16_t* p = Row(dest, y, pitch);
    uint32_t x = 0;
    for (; x + 4 <= width; x += 4) _mm_storel_epi64(reinterpret_cast<__m128i*>(p + x), four);
    for (; x < width; ++x) p[x] = color;
  }
}
