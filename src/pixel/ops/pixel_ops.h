// The nineteen pixel operations every drawing call ends in, one shared object per bit depth.
#pragma once

#include <cstdint>

#include "base/rect.h"
#include "pixel/draw_params.h"

class DibSurface;
struct EffectParams;

// Each operation takes the destination surface (the one whose implementation is called), its
// rectangle, the source surface and its rectangle (copies that the operation clips in place),
// and the parameters. 0 = refused (nothing drawn), 1 = done or nothing left to draw.
class PixelOps {
 public:
  virtual int Blur(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) = 0;
  virtual int MaskCopy(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) = 0;
  virtual int Copy(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) = 0;
  virtual int RuleTransition(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                             const DrawParams* params) = 0;
  virtual int Blend(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) = 0;
  virtual int AlphaBlend(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                         const DrawParams* params) = 0;
  virtual int Compose(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) = 0;
  virtual int AlphaCompose(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                           const DrawParams* params) = 0;
  virtual int BlurCoverageFill(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                               const DrawParams* params) = 0;
  virtual int MaskFill(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) = 0;
  virtual int FillRect(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) = 0;
  virtual int ColorFill(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) = 0;
  virtual int CoverageFill(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                           const DrawParams* params) = 0;
  virtual int ColorCompose(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                           const DrawParams* params) = 0;
  virtual int CoverageCompose(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                              const DrawParams* params) = 0;
  // The colour effects take the source's top-left point instead of a rectangle.
  virtual int Greyscale(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos,
                        const EffectParams* params) = 0;
  virtual int ColorBalance(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos,
                           const EffectParams* params) = 0;
  virtual int AdjustHls(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos,
                        const EffectParams* params) = 0;
  virtual int Negative(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos,
                       const EffectParams* params) = 0;

 protected:
  ~PixelOps() = default;  // both implementations are objects that live for the whole run
};

// Builds the blend tables and puts the library's own operation objects in place, once; every way
// into the operations (a new surface, the environment) calls it first.
void SetUpPixelLibrary();
// The implementations a new surface takes by its depth (8-bit, and every other depth): the
// library's own unless a test installs stand-ins (null: none, and such a surface refuses every
// draw).
void InstallPixelOps(PixelOps* ops8, PixelOps* ops32);
PixelOps* PixelOpsForDepth(int bit_depth);
