// Operations not built yet: the rule transition, the blurs and the colour effects of the 32-bit
// implementation, and every operation of the 8-bit one. Each refuses (0) and draws nothing,
// which is what a caller sees for any unsupported request.
#include "pixelops/pixel_ops32.h"
#include "pixelops/pixel_ops8.h"

// The parameters are unnamed because no body reads them. No pointer is dereferenced, so null
// arguments get the same 0 as valid ones, and the caller's rectangles come back unchanged.
int PixelOps32::Blur(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
// A member function that is not inline may have only one definition in the program. A working body
// added in another source file must therefore replace its line here, or the link fails on a
// duplicate symbol.
int PixelOps32::RuleTransition(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps32::BlurCoverageFill(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
// The colour effects take a Point where the operations above take a second Rect, and EffectParams
// in place of DrawParams.
int PixelOps32::Greyscale(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) { return 0; }
int PixelOps32::ColorBalance(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) { return 0; }
int PixelOps32::AdjustHls(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) { return 0; }
int PixelOps32::Negative(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) { return 0; }

// Nothing is validated before the refusal, so the 0 does not tell a caller whether its rectangles
// or flags were acceptable.
int PixelOps8::Blur(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::MaskCopy(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::Copy(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::RuleTransition(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::Blend(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::AlphaBlend(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::Compose(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::AlphaCompose(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::BlurCoverageFill(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::MaskFill(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
// Even an empty rectangle gets 0 here, so the result cannot be read as success with nothing to
// draw.
int PixelOps8::FillRect(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::ColorFill(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::CoverageFill(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::ColorCompose(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
int PixelOps8::CoverageCompose(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) { return 0; }
// As in the 32-bit class, the signature changes to Point and EffectParams from here on.
int PixelOps8::Greyscale(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) { return 0; }
int PixelOps8::ColorBalance(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) { return 0; }
int PixelOps8::AdjustHls(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) { return 0; }
int PixelOps8::Negative(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) { return 0; }
