// Temporary: GetOpacity and SizeDiffers until the pixel-operation core lands.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "app/base/rect.h"
#include "draw/pixel/draw_params.h"
#include "pixelops/blend_tables.h"

inline int GetOpacity(const DrawParams* p, uint32_t* opacity) {
  if (!(p->flags & kDrawOpacity)) {
    *opacity = 255;
    return 1;
  }
  // On refusal *opacity is left unwritten, so check the result before using it.
  if (p->opacity > 255) return 0;
  *opacity = p->opacity;
  return 1;
}

inline bool SizeDiffers(const Rect& dst, const Rect& src) {
  // Only source extents are made absolute: a source running 10 to 0 matches a destination running
  // 0 to 10.
  return dst.bottom - dst.top != std::abs(src.bottom - src.top) || dst.right - dst.left != std::abs(src.right - src.left);
}
