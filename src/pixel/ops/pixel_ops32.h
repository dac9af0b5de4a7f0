// The 32-bit implementation of the pixel operations: every surface that is not 8-bit draws
// through the one shared object of this class.
#pragma once

#include "pixel/ops/pixel_ops.h"

// Carries out drawing onto 32-bit destinations. The copies, blends, compositing and fills check,
// clip and pick row routines themselves, and refuse a destination of another depth; the
// transition, blurs and colour effects are passed on to free functions. The class has no data
// members, so one object can serve many surfaces with nothing carried over in it from call to
// call.
class PixelOps32 final : public PixelOps {
 public:
  int Blur(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) override;
  int MaskCopy(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) override;
  // Reversed source edges mirror or flip the copy, and unequal sizes stretch it.
  int Copy(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) override;
  int RuleTransition(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                     const DrawParams* params) override;
  int Blend(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) override;
  // Falls back to Blend when the source is not 32-bit.
  int AlphaBlend(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) override;
  int Compose(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) override;
  int AlphaCompose(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) override;
  int BlurCoverageFill(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                       const DrawParams* params) override;
  // Takes its colour from params and ignores the source, as FillRect and ColorFill do.
  int MaskFill(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) override;
  int FillRect(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) override;
  int ColorFill(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) override;
  // Reads an 8-bit source as per-pixel coverage for the colour in params, so both rectangles must
  // have the same size.
  int CoverageFill(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) override;
  int ColorCompose(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) override;
  int CoverageCompose(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                      const DrawParams* params) override;
  int Greyscale(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos, const EffectParams* params) override;
  int ColorBalance(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos,
                   const EffectParams* params) override;
  int AdjustHls(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos, const EffectParams* params) override;
  int Negative(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos, const EffectParams* params) override;
};
