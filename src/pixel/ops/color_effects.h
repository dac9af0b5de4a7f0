// Colour effects of the 32-bit pixel operations: greyscale, per-channel gain and offset, hue,
// lightness and saturation through the HLS model, and the negative, each applied by a strength.
#pragma once

#include <cstdint>

#include "base/rect.h"

class DibSurface;

// The parameter block of the colour effects: six 32-bit words.
struct EffectParams {
  uint32_t flags = 0;     // kEffectStrengthGiven: the strength word applies, else full strength
  uint32_t strength = 0;  // 0..255
  // ColorBalance: [0] blue gain | green gain << 16, [1] red gain (u16, 128 = unchanged),
  //   [2] blue offset | green offset << 16, [3] red offset (i16 each).
  // AdjustHls: [0] hue in degrees, [1] saturation change, [2] lightness change (signed),
  //   [3] 0 shifts the hue, otherwise sets it (colourise).
  uint32_t param[4] = {};
};

constexpr uint32_t kEffectStrengthGiven = 0x80000000u;

namespace pixelops {

// Packed HLS: hue 0..359 in bits 16 and up, lightness in bits 8-15, saturation in bits 0-7.
uint32_t RgbToHls(uint32_t pixel);
// The pixel (alpha 0) of a packed HLS value.
uint32_t HlsToRgb(uint32_t hls);

// Destination rectangle, source surface and the source's top-left point; always 1.
int Greyscale32(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos, const EffectParams* params);
int ColorBalance32(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos, const EffectParams* params);
int AdjustHls32(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos, const EffectParams* params);
int Negative32(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos, const EffectParams* params);

}  // namespace pixelops
