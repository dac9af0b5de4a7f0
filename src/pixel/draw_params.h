// The parameter block passed with every draw, and the meaning of its flag bits.
#pragma once

#include <cstdint>

class DibSurface;

struct DrawParams {
  uint32_t flags = 0;         // kDraw* bits below; bits 0-2 the BlendMode
  uint32_t channel_mask = 0;  // destination bits the masked copy and fill replace
  uint32_t color = 0;         // ARGB colour, or the progress 0..512 of a rule transition
  uint32_t softness = 0;      // soft edge of a rule transition, 0..511
  int32_t rule_x = 0;         // rule pixel for source (x, y) is (x + rule_x, y + rule_y)
  int32_t rule_y = 0;
  DibSurface* rule = nullptr;  // 8-bit rule surface of the rule transition
  uint32_t blur_radius = 0;
  uint32_t opacity = 0;  // 0..255, read only with kDrawOpacity
};

enum BlendMode : uint32_t {
  kBlendNormal = 0,
  kBlendAdd = 1,
  kBlendSubtract = 2,
  kBlendMultiply = 3,
  kBlendScreen = 4,
  kBlendLighten = 5,
  kBlendDarken = 6,
};

enum DrawFlags : uint32_t {
  kDrawBlendMask = 0x7,
  kDrawOpacity = 0x10,
  kDrawCompose = 0x20,
  kDrawColorSourceA = 0x40,  // with kDrawColorSourceB: the colour word is the source colour
  kDrawColorSourceB = 0x80,
  kDrawColorSource = 0xC0,
  kDrawChannelMask = 0x200,
  kDrawPerPixelWeight = 0x800,
  kDrawRuleTransition = 0x1000,
  kDrawBilinear = 0x2000,
  kDrawMirror = 0x4000,
  kDrawFlip = 0x8000,
  kDrawNoShortcut = 0x10000,
  kDrawBoxBlur = 0x20000,
  kDrawDeadZone = 0x40000,
  kDrawGrey = 0x80000,
  kDrawBlitExtension = 0x80000000u,
};
