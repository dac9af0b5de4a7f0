// What the display uploads add to the GDI stand-in's DIB records: palette entries and the
// stored row size.
#pragma once

#include <cstdint>

#include "platform/gdi.h"

struct PaletteEntry {
  uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

// Bytes per stored row: whole 32-bit words.
inline int64_t DibRowSize(int32_t width, int32_t bit_count) { return (int64_t(width) * bit_count + 31) / 32 * 4; }
