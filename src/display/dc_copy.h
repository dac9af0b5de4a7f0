// Copies between drawing contexts (the GDI-style BitBlt the 16-bit layer and the uploads need):
// a block of a source picture of 1, 4 or 8 (through its colour table), 16 (5-5-5 or 5-6-5), 24 or 32
// bits per pixel into a context of 16, 24 or 32 bits, converting the colours.
#pragma once

#include <cstdint>

#include "platform/display.h"

// A picture to read: the top row's address and the signed step to the next row below.
struct PixelSource {
  const uint8_t* top = nullptr;
  int32_t pitch = 0;
  int32_t width = 0, height = 0, bits = 0;
  uint32_t green_mask = 0x03E0;     // 16 bits per pixel
  const uint8_t* colors = nullptr;  // 1, 4 and 8 bits per pixel: blue, green, red, reserved entries
  int32_t color_count = 0;
};

PixelSource SourceOfDc(const plat::DisplayDc& dc);

// Copies w x h pixels from (sx, sy) of the source to (x, y) of the context; parts outside
// either picture are skipped. False for a depth pair it cannot convert.
bool CopyToDc(plat::DisplayDc& dst, int32_t x, int32_t y, int32_t w, int32_t h, const PixelSource& src, int32_t sx,
              int32_t sy);
// The window's client framebuffer as a context (empty for a window without one).
plat::DisplayDc WindowDc(plat::Window* window);
