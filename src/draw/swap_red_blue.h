// One row of RGB (3 bytes a pixel) or RGBA (4 bytes) pixels into another with red and blue
// exchanged and alpha kept, as a BGR or BGRA DIB row wants them, in three forms: the plain one,
// which is the reference, and the SSSE3 and AVX2 ones, which give the same bytes and are chosen
// at run time from what the processor has.
#pragma once

#include <cstdint>

// Reads exactly spp x width bytes at s and writes exactly as many at d (spp 3 or 4); the two
// rows do not overlap.
using SwapRedBlueRow = void (*)(uint8_t* d, const uint8_t* s, uint32_t width, uint16_t spp);

void SwapRedBluePlain(uint8_t* d, const uint8_t* s, uint32_t width, uint16_t spp);
// The same; callable only where the processor has SSSE3 (AVX2).
void SwapRedBlueSsse3(uint8_t* d, const uint8_t* s, uint32_t width, uint16_t spp);
void SwapRedBlueAvx2(uint8_t* d, const uint8_t* s, uint32_t width, uint16_t spp);

// The fastest form this processor runs.
SwapRedBlueRow ChooseSwapRedBlue();
