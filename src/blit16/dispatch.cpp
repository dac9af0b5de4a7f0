// The two dispatch tables: row v holds the routines of marker variant v for ops 0 to 13.
#include "blit16/blit_routines.h"

// Lays out both dispatch tables from one row pattern, so an index picks the same operation and
// marker variant in either. The order must match the BlitOp values, and the two nulls pad each row
// to 16: Xor with MarkSet sits at 2 x 16 + 10 = 42.
#define BLIT16_ROW(prefix, v)                                                                              \
  prefix##_Copy_##v, prefix##_Brightness_##v, prefix##_Blend_##v, prefix##_Add_##v, prefix##_Subtract_##v, \
      prefix##_MaskFade_##v, prefix##_MaskWipe_##v, prefix##_BrightnessAddMarked_##v,                      \
      prefix##_BrightnessSubMarked_##v, prefix##_CopyBlendMarked_##v, prefix##_Xor_##v,                    \
      prefix##_BlendOntoUnmarked_##v, prefix##_BlendOntoColour_##v, prefix##_AndColour_##v, nullptr, nullptr

// Rows must follow the MarkerVariant values.
#define BLIT16_TABLE(prefix)                                                                 \
  {                                                                                          \
    BLIT16_ROW(prefix, MarkSrc), BLIT16_ROW(prefix, MarkClear), BLIT16_ROW(prefix, MarkSet), \
        BLIT16_ROW(prefix, MarkInvert)                                                       \
  }

const BlitRoutine g_blitRoutines[64] = BLIT16_TABLE(Blit16);
// Brightness entries forward levels above 32 themselves, so the companions need no slot.
const BlitRoutine g_blitRoutinesMmx[64] = BLIT16_TABLE(Blit16Mmx);
