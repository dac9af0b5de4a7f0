// Device-independent bitmap records as the display uploads see them: the 40-byte info header,
// colour-table entries and palette entries.
#pragma once

#include <cstdint>

struct DibInfoHeader {
  uint32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;  // positive: stored bottom-up
  uint16_t planes = 1;
  uint16_t bit_count = 0;
  uint32_t compression = 0;  // 0 BI_RGB, 3 BI_BITFIELDS
  uint32_t size_image = 0;
  int32_t x_pels_per_meter = 0, y_pels_per_meter = 0;
  uint32_t clr_used = 0, clr_important = 0;
};
static_assert(sizeof(DibInfoHeader) == 40);

// A colour-table entry: blue, green, red, reserved.
struct RgbQuad {
  uint8_t blue = 0, green = 0, red = 0, reserved = 0;
};

struct PaletteEntry {
  uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

// Bytes per stored row: whole 32-bit words.
inline int64_t DibRowSize(int32_t width, int32_t bit_count) { return (int64_t(width) * bit_count + 31) / 32 * 4; }
