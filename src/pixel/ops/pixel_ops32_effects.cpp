// The 32-bit slots of the rule transition, the blurs and the colour effects.
#include "pixel/ops/blur.h"
#include "pixel/ops/color_effects.h"
#include "pixel/ops/pixel_ops32.h"
#include "pixel/ops/rule_transition.h"

// Connects the transition, blur and colour-effect slots to free functions in pixelops and returns
// their results unchanged. No argument is checked or clipped here, so those functions receive
// exactly what the caller passed. The transition and the blurs also receive this object, through
// which they can call its other operations.
int PixelOps32::Blur(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  return pixelops::Blur32(*this, dst, dst_rect, src, src_rect, params);
}
int PixelOps32::RuleTransition(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                               const DrawParams* params) {
  return pixelops::RuleTransition32(*this, dst, dst_rect, src, src_rect, params);
}
int PixelOps32::BlurCoverageFill(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                                 const DrawParams* params) {
  return pixelops::BlurCoverageFill32(*this, dst, dst_rect, src, src_rect, params);
}
// The colour effects get no operations object and, in place of a source rectangle, a single point,
// so dst_rect is the only rectangle they are given.
int PixelOps32::Greyscale(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos,
                          const EffectParams* params) {
  return pixelops::Greyscale32(dst, dst_rect, src, src_pos, params);
}
int PixelOps32::ColorBalance(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos,
                             const EffectParams* params) {
  return pixelops::ColorBalance32(dst, dst_rect, src, src_pos, params);
}
int PixelOps32::AdjustHls(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos,
                          const EffectParams* params) {
  return pixelops::AdjustHls32(dst, dst_rect, src, src_pos, params);
}
int PixelOps32::Negative(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos, const EffectParams* params) {
  return pixelops::Negative32(dst, dst_rect, src, src_pos, params);
}
