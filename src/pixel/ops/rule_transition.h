// The rule transition: a source brought in (and taken out again) through a grey rule image as a
// progress runs from 0 to 512, with a soft edge over a number of grey levels.
#pragma once

#include <cstdint>

#include "base/rect.h"
#include "pixel/draw_params.h"

class DibSurface;
class PixelOps;

namespace pixelops {

// The 32-bit operation; self is the destination's implementation, which takes the hand-off at
// progress 256.
int RuleTransition32(PixelOps& self, DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                     const DrawParams* params);

// Rule value -> effective alpha for a progress folded to 1..255, the direction (inv 0 while the
// source comes in, 255 while it goes out), a softness 0..511 and an opacity 0..255.
void BuildRuleRemap(uint32_t progress, uint32_t softness, uint32_t inv, uint32_t opacity, uint8_t remap[256]);

}  // namespace pixelops
