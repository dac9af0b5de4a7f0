// What every 16-bit blit routine shares: the pixel format, the parameter block, the operation
// and marker-variant numbers, the colour-key modes and the routine signature.
#pragma once

#include <cstdint>

class Surface16;

// A pixel is blue in bits 0-4, green in 5-9, red in 10-14; bit 15 is the marker.
constexpr uint16_t kPixelMarker = 0x8000;
constexpr uint16_t kPixelColor = 0x7FFF;

// Bits 0-3 of BlitParams::flags.
enum class BlitOp : uint32_t {
  Copy = 0,
  Brightness = 1,
  Blend = 2,
  Add = 3,
  Subtract = 4,
  MaskFade = 5,
  MaskWipe = 6,
  BrightnessAddMarked = 7,
  BrightnessSubMarked = 8,
  CopyBlendMarked = 9,
  Xor = 10,
  BlendOntoUnmarked = 11,
  BlendOntoColour = 12,
  AndColour = 13,
};

// Bits 4-5 of BlitParams::flags: what bit 15 of each written pixel becomes.
enum class MarkerVariant : uint32_t {
  MarkSrc = 0,     // the source pixel's marker
  MarkClear = 1,   // 0
  MarkSet = 2,     // 1
  MarkInvert = 3,  // the inverse of the destination pixel's marker before the write
};

// Key modes: flags bits 16-23 with InvertMask removed, compared as a whole.
constexpr uint32_t KeySkipMarked = 0x10000;
constexpr uint32_t KeySkipColour = 0x40000;
constexpr uint32_t KeySkipBoth = 0x50000;
constexpr uint32_t InvertMask = 0x20000;  // mask inversion for the mask transitions
constexpr uint32_t kKeyModeBits = 0xFF0000;

struct BlitParams {
  uint32_t flags = 0;  // BlitOp | MarkerVariant << 4 | key mode
  uint8_t level = 0;
  uint16_t keyColour = 0;   // used AND 0x7FFF
  uint16_t destColour = 0;  // BlendOntoColour
  uint16_t andColour = 0;   // AndColour
  Surface16* maskSurface = nullptr;
  uint32_t maskInvert[2] = {0, 0};  // both all ones when InvertMask was asked for
};

// dest, src and mask address the first pixel of the first row; pitches are signed bytes.
// The mask and its pitch are only meaningful for the mask transitions.
using BlitRoutine = void (*)(uint16_t* dest, const uint16_t* src, const uint16_t* mask, uint32_t width,
                             const BlitParams* params, int32_t destPitch, int32_t srcPitch, int32_t maskPitch,
                             uint32_t height);
