// Text on surfaces: the 4 x 4 reduction of the antialiased mask. MeasureText, DrawText and
// DrawTextColor are DibSurface members (dib_surface.h), defined in text.cpp.
#pragma once

#include <cstdint>

// Reduces a mask drawn at four times the size (bytes 0 or 15) in place: output pixel (j, i)
// takes the sum s of the 4 x 4 block at (4j, 4i) as s | ((s >> 3) & 7), so a full block gives
// 246 and an empty one 0. top is row 0; rows are row_step bytes apart (negative for bottom-up).
void DownsampleText4x4(uint8_t* top, int32_t row_step, int32_t width, int32_t height);
