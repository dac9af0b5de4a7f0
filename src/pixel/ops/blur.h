// Horizontal box blurs: of a 32-bit picture before it is copied or blended, of an 8-bit coverage
// image before a colour is laid through it, and of an 8-bit mask onto another.
#pragma once

#include <cstdint>

#include "base/rect.h"
#include "pixel/draw_params.h"

class DibSurface;
class PixelOps;

namespace pixelops {

// The largest radius: the per-channel window sums hold 16 bits.
constexpr uint32_t kMaxBlurRadius = 128;

// Slot 0 of the 32-bit operations, slot 8 (colour through a blurred coverage image) and slot 0
// of the 8-bit operations. self is the destination's implementation, which takes the hand-offs
// at radius 0.
int Blur32(PixelOps& self, DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params);
int BlurCoverageFill32(PixelOps& self, DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                       const DrawParams* params);
int Blur8(PixelOps& self, DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params);

// The average of a window sum of 2r + 1 samples: the fixed-point form, and the 3DNow! form
// (single-precision product with the reciprocal, truncated), which can be one lower.
uint32_t BoxAverage(uint32_t sum, uint32_t radius);
uint32_t BoxAverage3DNow(uint32_t sum, uint32_t radius);

}  // namespace pixelops
