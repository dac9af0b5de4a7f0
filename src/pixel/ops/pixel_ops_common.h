// What the pixel operations share: the opacity check, the size test, the stretch set-up and
// the addressing of surface pixels.
#pragma once

#include <cstdint>

#include "base/rect.h"
#include "pixel/clip.h"
#include "pixel/dib_surface.h"
#include "pixel/draw_params.h"

// 255 without flag 0x10, else word 8; 0 (refused) when word 8 is above 255.
int GetOpacity(const DrawParams* params, uint32_t* opacity);

// True when the destination size differs from the absolute source size in either direction.
bool SizeDiffers(const Rect& dst, const Rect& src);

// Common stretch set-up: bilinear sampling only when the source is at least 2 x 2 and the
// destination more than half its size (then the source and its bounds lose their last column
// and row so every sample has a right and lower neighbour); clears *bilinear otherwise. Returns
// what DibSurface::ClipStretch returns.
int PrepareStretch(DibSurface* dst, StretchSteps* steps, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                   bool* bilinear);

namespace pixelops {

inline bool Is32(const DibSurface* s) { return s && s->view().top_row() && s->view().bit_count() == 32; }
inline bool Is8(const DibSurface* s) { return s && s->view().top_row() && s->view().bit_count() == 8; }

inline uint8_t* PixelAddress(const DibSurface* s, int32_t x, int32_t y) {
  return s->view().Row(y) + int64_t(x) * (s->view().bit_count() / 8);
}

inline Rect SourceBounds(const DibSurface* s) { return {0, 0, s->width(), s->height()}; }

// An 8-bit surface's colour table as pixel words (B, G, R and the fourth byte as alpha).
inline const uint32_t* Palette(const DibSurface* s) { return reinterpret_cast<const uint32_t*>(s->view().colors()); }

// The Environment's MMX flag, read at every call.
bool UseMmx();

}  // namespace pixelops
