// The 112 blit routines (14 operations x 4 marker variants, plain and MMX), the four MMX
// companions of the high brightness levels, and the two dispatch tables indexed by
// flags AND 0xFF (variant x 16 + op; ops 14 and 15 are null).
#pragma once

#include "blit16/blit_params.h"

#define BLIT16_ROUTINE_PARAMS                                                                          \
  uint16_t *dest, const uint16_t *src, const uint16_t *mask, uint32_t width, const BlitParams *params, \
      int32_t destPitch, int32_t srcPitch, int32_t maskPitch, uint32_t height

// X(op name) for every operation in op order.
// clang-format off
#define BLIT16_FOR_EACH_OP(X) \
  X(Copy) X(Brightness) X(Blend) X(Add) X(Subtract) X(MaskFade) X(MaskWipe) X(BrightnessAddMarked) \
  X(BrightnessSubMarked) X(CopyBlendMarked) X(Xor) X(BlendOntoUnmarked) X(BlendOntoColour) X(AndColour)
// clang-format on

#define BLIT16_OP_NAME(op) #op,
// The operations' names in op order (for reports and benchmarks).
inline constexpr const char *kBlitOpNames[] = {BLIT16_FOR_EACH_OP(BLIT16_OP_NAME)};
#undef BLIT16_OP_NAME

#define BLIT16_DECLARE_OP(op)                             \
  void Blit16_##op##_MarkSrc(BLIT16_ROUTINE_PARAMS);      \
  void Blit16_##op##_MarkClear(BLIT16_ROUTINE_PARAMS);    \
  void Blit16_##op##_MarkSet(BLIT16_ROUTINE_PARAMS);      \
  void Blit16_##op##_MarkInvert(BLIT16_ROUTINE_PARAMS);   \
  void Blit16Mmx_##op##_MarkSrc(BLIT16_ROUTINE_PARAMS);   \
  void Blit16Mmx_##op##_MarkClear(BLIT16_ROUTINE_PARAMS); \
  void Blit16Mmx_##op##_MarkSet(BLIT16_ROUTINE_PARAMS);   \
  void Blit16Mmx_##op##_MarkInvert(BLIT16_ROUTINE_PARAMS);

BLIT16_FOR_EACH_OP(BLIT16_DECLARE_OP)

// Brightness above level 32 in the MMX form; not in the dispatch tables.
void Blit16Mmx_BrightnessHigh_MarkSrc(BLIT16_ROUTINE_PARAMS);
void Blit16Mmx_BrightnessHigh_MarkClear(BLIT16_ROUTINE_PARAMS);
void Blit16Mmx_BrightnessHigh_MarkSet(BLIT16_ROUTINE_PARAMS);
void Blit16Mmx_BrightnessHigh_MarkInvert(BLIT16_ROUTINE_PARAMS);

extern const BlitRoutine g_blitRoutines[64];
extern const BlitRoutine g_blitRoutinesMmx[64];
