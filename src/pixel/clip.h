// Clipping shared by every pixel operation: the stretch step block and the clipping of two
// rectangles that must end up the same size. The surface-bound clips are DibSurface members.
#pragma once

#include <cstdint>

#include "base/rect.h"

// Out-block of DibSurface::ClipStretch: steps are 32.32 fixed-point source pixels per
// destination pixel; start fractions are the source position's fraction at the first pixel.
struct StretchSteps {
  uint32_t x_start_fraction = 0;
  uint32_t y_start_fraction = 0;
  uint32_t x_step_low = 0;
  uint32_t x_step_high = 0;
  uint32_t y_step_low = 0;
  uint32_t y_step_high = 0;

  uint64_t x_step() const { return uint64_t(x_step_high) << 32 | x_step_low; }
  uint64_t y_step() const { return uint64_t(y_step_high) << 32 | y_step_low; }
};

// Makes dst and src the same size (the smaller of the two in each direction), then trims both
// by dst_clip and src_clip (either may be null), moving the other along. Nonzero when something
// is left.
int ClipRectPair(Rect* dst, Rect* src, const Rect* dst_clip, const Rect* src_clip);
