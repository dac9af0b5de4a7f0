// Row routines of the copies, masked copies and fills.
#include <algorithm>
#include <cstring>

#include "pixel/ops/pixel_math.h"
#include "pixel/ops/row_routines.h"

namespace pixelops {

// Copies, converts, masks and fills rectangles of 32-bit pixels one row at a time. Both row
// pointers advance by byte steps held in the Block, so the sign of a step decides which row comes
// first. The mask routines take the bits set in the mask from the source or colour and keep the
// rest of the destination. Where an mmx flag exists, it selects wide loops whose remainder is
// finished pixel by pixel with the same result.
void CopyRows32(const Block& b, bool mirrored) {
  uint8_t* drow = b.dst;
  const uint8_t* srow = b.src;
  for (int32_t y = 0; y < b.height; ++y, drow += b.dst_step, srow += b.src_step) {
    if (!mirrored) {
      // memmove allows a row to overlap its own source sideways.
      std::memmove(drow, srow, size_t(b.width) * 4);
      continue;
    }
    // Writes run forward while reads run backward, so here the two rows must not overlap: at width
    // 4, pixel 0 takes source 3 and pixel 3 takes source 0.
    for (int32_t x = 0; x < b.width; ++x) StoreU32(drow + 4 * x, LoadU32(srow + 4 * (b.width - 1 - x)));
  }
}

void CopyRowsPalette(const Block& b, const uint32_t* palette, bool mirrored) {
  uint8_t* drow = b.dst;
  const uint8_t* srow = b.src;
  for (int32_t y = 0; y < b.height; ++y, drow += b.dst_step, srow += b.src_step) {
    auto* d = reinterpret_cast<uint32_t*>(drow);
    int32_t x = 0;
    if (!mirrored) {
      // Four indexes per load.
      for (; x + 4 <= b.width; x += 4) {
        // The lowest byte is the leftmost pixel: indexes 1, 2, 3, 4 load as 0x04030201.
        uint32_t four = LoadU32(srow + x);
        StoreU32(d + x, palette[four & 0xFF]);
        StoreU32(d + x + 1, palette[four >> 8 & 0xFF]);
        StoreU32(d + x + 2, palette[four >> 16 & 0xFF]);
        StoreU32(d + x + 3, palette[four >> 24]);
      }
      for (; x < b.width; ++x) StoreU32(d + x, palette[srow[x]]);
    } else {
      for (; x < b.width; ++x) StoreU32(d + x, palette[srow[b.width - 1 - x]]);
    }
  }
}

// With mask 0x00FF0000, source 0x11223344 over 0xAABBCCDD gives 0xAA22CCDD.
void MaskCopyRows32(const Block& b, uint32_t mask, bool mmx) {
  uint8_t* drow = b.dst;
  const uint8_t* srow = b.src;
  const __m128i m = _mm_set1_epi32(int(mask));
  for (int32_t y = 0; y < b.height; ++y, drow += b.dst_step, srow += b.src_step) {
    int32_t x = 0;
    if (mmx) {
      for (; x + 4 <= b.width; x += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srow + 4 * x));
        auto* p = reinterpret_cast<__m128i*>(drow + 4 * x);
        // andnot complements its first operand, so m has to come first to keep the destination's
        // unmasked bits.
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(s, m), _mm_andnot_si128(m, _mm_loadu_si128(p))));
      }
    }
    for (; x < b.width; ++x) StoreU32(drow + 4 * x, (LoadU32(srow + 4 * x) & mask) | (LoadU32(drow + 4 * x) & ~mask));
  }
}

void MaskCopyRows8(const Block& b, uint32_t mask) {
  uint8_t* drow = b.dst;
  const uint8_t* srow = b.src;
  for (int32_t y = 0; y < b.height; ++y, drow += b.dst_step, srow += b.src_step)
    for (int32_t x = 0; x < b.width; ++x)
      StoreU32(drow + 4 * x, (ByteReplicateTable[srow[x]] & mask) | (LoadU32(drow + 4 * x) & ~mask));
}

void FillRows(const Block& b, uint32_t color, bool mmx) {
  uint8_t* drow = b.dst;
  const __m128i c = _mm_set1_epi32(int(color));
  for (int32_t y = 0; y < b.height; ++y, drow += b.dst_step) {
    auto* d = reinterpret_cast<uint32_t*>(drow);
    if (!mmx) {
      std::fill_n(d, b.width, color);
      continue;
    }
    int32_t x = 0;
    // One pixel to reach an 8-byte boundary, then wide stores, then the rest one by one.
    if ((reinterpret_cast<uintptr_t>(d) & 7) && x < b.width) d[x++] = color;
    // Stores stay unaligned because an 8-byte boundary need not be a 16-byte one. A misaligned row
    // of 23 pixels goes as 1 + 16 + 4 + 2.
    for (; x + 16 <= b.width; x += 16) {
      auto* p = reinterpret_cast<__m128i*>(d + x);
      _mm_storeu_si128(p, c), _mm_storeu_si128(p + 1, c), _mm_storeu_si128(p + 2, c), _mm_storeu_si128(p + 3, c);
    }
    for (; x + 4 <= b.width; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), c);
    for (; x < b.width; ++x) d[x] = color;
  }
}

void MaskFillRows(const Block& b, uint32_t color, uint32_t mask, bool mmx) {
  uint8_t* drow = b.dst;
  // Masking the colour once keeps the OR below from setting bits outside the mask; a zero mask
  // leaves the row as it was.
  const uint32_t bits = color & mask;
  const __m128i m = _mm_set1_epi32(int(mask)), c = _mm_set1_epi32(int(bits));
  for (int32_t y = 0; y < b.height; ++y, drow += b.dst_step) {
    int32_t x = 0;
    if (mmx) {
      for (; x + 4 <= b.width; x += 4) {
        auto* p = reinterpret_cast<__m128i*>(drow + 4 * x);
        _mm_storeu_si128(p, _mm_or_si128(_mm_andnot_si128(m, _mm_loadu_si128(p)), c));
      }
    }
    for (; x < b.width; ++x) StoreU32(drow + 4 * x, (LoadU32(drow + 4 * x) & ~mask) | bits);
  }
}

}  // namespace pixelops
