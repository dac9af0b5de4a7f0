// The 8-bit implementation: a blurred copy, the masked copy, copies with mirror, flip and
// stretch, opaque blends as copies, and the fills. Every other operation refuses (0) without
// looking at its arguments.
#include "pixel/ops/pixel_ops8.h"

#include "pixel/ops/blur.h"
#include "pixel/ops/mask_ops.h"

// Serves 8-bit destinations by forwarding six operations to free functions in pixelops and
// answering 0 for the other thirteen. Arguments pass through unchecked and unclipped, and the
// result comes back as it is. Blur, Blend and ColorFill also hand over this object, which lets
// their helpers call its other operations; the remaining three helpers get the arguments alone.
int PixelOps8::Blur(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  return pixelops::Blur8(*this, dst, dst_rect, src, src_rect, params);
}
int PixelOps8::MaskCopy(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  return pixelops::MaskCopy8(dst, dst_rect, src, src_rect, params);
}
int PixelOps8::Copy(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  return pixelops::Copy8(dst, dst_rect, src, src_rect, params);
}
int PixelOps8::Blend(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  return pixelops::Blend8(*this, dst, dst_rect, src, src_rect, params);
}
int PixelOps8::FillRect(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  return pixelops::FillRect8(dst, dst_rect, src, src_rect, params);
}
int PixelOps8::ColorFill(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  return pixelops::ColorFill8(*this, dst, dst_rect, src, src_rect, params);
}

// The base class declares these pure virtual, so each needs a body before an object of this class
// can exist. Returning 0 rather than 1 tells the caller that nothing was drawn, and null arguments
// give the same answer because no pointer is read.
int PixelOps8::RuleTransition(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
// Unlike the 32-bit class, this does not fall back to Blend, even at full opacity.
int PixelOps8::AlphaBlend(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::Compose(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::AlphaCompose(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::BlurCoverageFill(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
// Refused even with a full mask, which the 32-bit class would turn into FillRect.
int PixelOps8::MaskFill(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::CoverageFill(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::ColorCompose(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::CoverageCompose(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::Greyscale(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) { return 0; }
int PixelOps8::ColorBalance(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) { return 0; }
int PixelOps8::AdjustHls(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) { return 0; }
int PixelOps8::Negative(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) { return 0; }
