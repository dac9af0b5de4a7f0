// A plain reference of the generated blitter, written straight from the arithmetic it must
// give: the clipping choice, nearest and bilinear sampling from the 32.32 positions in closed
// form, the weights, grey, tint, the seven modes, compose and the channel mask.
#pragma once

#include <cstdint>
#include <vector>

#include "pixel/dib_surface.h"

namespace ref {

uint32_t GetPixel(const DibSurface& s, int x, int y);
void SetPixel(DibSurface& s, int x, int y, uint32_t v);
std::vector<uint32_t> Pixels(const DibSurface& s);

// One pixel: source (already sampled), destination, and the draw's options.
uint32_t BlendPixel(uint32_t s, uint32_t d, uint32_t flags, int opacity, uint32_t color, uint32_t mask);

// The whole draw as DrawOp hands it over (mirror and flip already applied to src_rect), on a
// copy of the destination's pixels. Records a failure if a sample would fall outside the source.
std::vector<uint32_t> Draw(const DibSurface& dst, const DibSurface& src, Rect dst_rect, Rect src_rect,
                           const DrawParams& p);

// The tables, from their formulas.
uint8_t Mul(int a, int v);
uint8_t OverWeight(int d, int s);
uint8_t OverAlpha(int d, int s);

}  // namespace ref
