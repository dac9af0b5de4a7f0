// The operations of 8-bit destinations (coverage images, masks, the text scratch mask): copies,
// the masked copy, opaque blends as copies, and fills. The blurred copy is in blur.h.
#pragma once

#include "base/rect.h"
#include "pixel/draw_params.h"

class DibSurface;
class PixelOps;

namespace pixelops {

// self is the destination's implementation, which takes the hand-offs to Copy and FillRect.
int MaskCopy8(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params);
int Copy8(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params);
int Blend8(PixelOps& self, DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params);
int FillRect8(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params);
int ColorFill8(PixelOps& self, DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
               const DrawParams* params);

}  // namespace pixelops
