// The choice of pixel operation for a draw: the first matching row of the flag table.
#include <cstdlib>
#include <utility>

#include "pixel/blit_extension.h"
#include "pixel/dib_surface.h"
#include "pixel/ops/pixel_ops.h"

namespace {

using Op = int (PixelOps::*)(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*);

// Turns a draw's rectangles and flags into one call of a PixelOps member. The order of tests
// decides: the first match wins, so the pair 0x820 (per-pixel weight with compose) has to be
// tested before either bit alone. The colour operations need both colour-source bits; one alone
// falls through to the second group. DrawAt works out a destination rectangle and goes through
// DrawOp, while the fills go straight to PixelOps::FillRect.
Op ChooseOp(uint32_t f) {
  if ((f & kDrawColorSource) == kDrawColorSource) {
    if ((f & 0x820) == 0x820) return &PixelOps::CoverageCompose;
    if (f & kDrawBoxBlur) return &PixelOps::BlurCoverageFill;
    if (f & kDrawPerPixelWeight) return &PixelOps::CoverageFill;
    if (f & kDrawCompose) return &PixelOps::ColorCompose;
    if (f & kDrawChannelMask) return &PixelOps::MaskFill;
    return &PixelOps::ColorFill;
  }
  if (f & kDrawRuleTransition) return &PixelOps::RuleTransition;
  if (f & kDrawBoxBlur) return &PixelOps::Blur;
  if ((f & 0x820) == 0x820) return &PixelOps::AlphaCompose;
  if (f & kDrawPerPixelWeight) return &PixelOps::AlphaBlend;
  if (f & kDrawCompose) return &PixelOps::Compose;
  if (f & kDrawChannelMask) return &PixelOps::MaskCopy;
  return &PixelOps::Blend;
}

int32_t Saturate(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }

}  // namespace

int DibSurface::DrawOp(const Rect* dst_rect, DibSurface* src, const Rect* src_rect, const DrawParams* params) {
  if (!ops_) return 0;
  Rect dst;
  GetRect(this, dst_rect, &dst);
  Rect srect;
  // Without a source the surface serves as its own, over the same rectangle, and src_rect is
  // ignored.
  if (!src) {
    src = this;
    srect = dst;
  } else {
    GetRect(src, src_rect, &srect);
  }
  const uint32_t flags = params ? params->flags : 0;
  // Null params also count as flags 0, so Copy can receive a null params; the calls below cannot.
  if (flags == 0) return ops_->Copy(this, &dst, src, &srect, params);
  // Mirroring is passed on as reversed edges: 0..10 becomes 10..0. A source rectangle that is
  // already reversed is turned back.
  if (flags & kDrawMirror) std::swap(srect.left, srect.right);
  if (flags & kDrawFlip) std::swap(srect.top, srect.bottom);
  if (flags & kDrawBlitExtension) return extension_ ? extension_->Run(this, &dst, src, &srect, params) : 0;
  return (ops_->*ChooseOp(flags))(this, &dst, src, &srect, params);
}

int DibSurface::FillRect(const Rect* rect, uint32_t color) {
  if (!ops_) return 0;
  Rect dst;
  GetRect(this, rect, &dst);
  DrawParams params;
  params.color = color;
  return ops_->FillRect(this, &dst, nullptr, nullptr, &params);
}

int DibSurface::FillRectXYWH(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) {
  Rect r{x, y, Saturate(int64_t(x) + width), Saturate(int64_t(y) + height)};
  return FillRect(&r, color);
}

int DibSurface::DrawAt(int32_t x, int32_t y, DibSurface* src, const Rect* src_rect, const DrawParams* params) {
  Rect s;
  if (src_rect)
    s = *src_rect;
  else if (src)
    s = {0, 0, src->width(), src->height()};
  else
    return 0;
  // The absolute value keeps the size positive for a reversed source: 30..10 at x = 5 gives 5..25.
  Rect dst{x, y, Saturate(int64_t(x) + std::llabs(int64_t(s.right) - s.left)),
           Saturate(int64_t(y) + std::llabs(int64_t(s.bottom) - s.top))};
  return DrawOp(&dst, src, &s, params);
}
