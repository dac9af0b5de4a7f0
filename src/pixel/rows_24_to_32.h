// One row of the 24 -> 32 conversion (blue, green, red copied, alpha 255) in its three
// forms: the plain one, which is the reference, and the SSSE3 and AVX2 ones, which give the
// same bytes and are chosen at run time from what the processor has.
#pragma once

#include <cstdint>

using Row24To32 = void (*)(uint8_t* d, const uint8_t* s, int32_t width);

// Reads exactly 3 x width bytes at s and writes exactly 4 x width bytes at d.
void Row24To32Plain(uint8_t* d, const uint8_t* s, int32_t width);
// The same; callable only where the processor has SSSE3 (AVX2).
void Row24To32Ssse3(uint8_t* d, const uint8_t* s, int32_t width);
void Row24To32Avx2(uint8_t* d, const uint8_t* s, int32_t width);

// The fastest form this processor runs.
Row24To32 ChooseRow24To32();
