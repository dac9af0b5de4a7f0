// Rectangle fills of 16-bit surfaces with one word, stored unchanged (marker bit included).
#pragma once

#include <cstdint>

// Width and height may be 0 (nothing is written); pitch is signed bytes.
void Fill16(uint16_t* dest, uint32_t width, int32_t pitch, uint16_t color, uint32_t height);
void Fill16MMX(uint16_t* dest, uint32_t width, int32_t pitch, uint16_t color, uint32_t height);
