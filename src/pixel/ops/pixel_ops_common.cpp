// The opacity check, the size test and the stretch set-up shared by the operations.
#include "pixel/ops/pixel_ops_common.h"

#include <cstdlib>

#include "pixel/environment.h"
#include "pixel/ops/row_routines.h"

// Turns drawing parameters and rectangles into the checked values the operations work from, and
// picks the routine form from the current Environment.
int GetOpacity(const DrawParams* params, uint32_t* opacity) {
  if (!params || !(params->flags & kDrawOpacity)) {
    *opacity = 255;
    return 1;
  }
  if (params->opacity > 255) return 0;
  *opacity = params->opacity;
  return 1;
}

bool SizeDiffers(const Rect& dst, const Rect& src) {
  // The differences are taken in 64 bits so extreme coordinates cannot overflow. The destination
  // size keeps its sign, so a reversed destination counts as different.
  return int64_t(dst.bottom) - dst.top != std::llabs(int64_t(src.bottom) - src.top) ||
         int64_t(dst.right) - dst.left != std::llabs(int64_t(src.right) - src.left);
}

int PrepareStretch(DibSurface* dst, StretchSteps* steps, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                   bool* bilinear) {
  Rect bounds = pixelops::SourceBounds(src);
  int64_t sw = std::llabs(int64_t(src_rect->right) - src_rect->left);
  int64_t sh = std::llabs(int64_t(src_rect->bottom) - src_rect->top);
  int64_t dw = int64_t(dst_rect->right) - dst_rect->left, dh = int64_t(dst_rect->bottom) - dst_rect->top;
  // For a source 10 wide, a destination width of 6 passes and 5 does not.
  if (*bilinear && sw >= 2 && sh >= 2 && dw > sw / 2 && dh > sh / 2) {
    --src_rect->right, --src_rect->bottom;
    --bounds.right, --bounds.bottom;
  } else {
    *bilinear = false;
  }
  return dst->ClipStretch(dst_rect, src_rect, &bounds, steps);
}

namespace pixelops {

bool UseMmx() {
  const Environment* env = Environment::Get();
  return env && env->mmx();
}

Form CurrentForm() {
  const Environment* env = Environment::Get();
  // Without MMX the AVX2 flag is not consulted, so switching MMX off also rules out AVX2.
  if (!env || !env->mmx()) return Form::kPlain;
  return env->avx2() ? Form::kAvx2 : Form::kMmx;
}

}  // namespace pixelops
