// PNG files for tests: written from and read into 32-bit ARGB pixels through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace support {

struct ArgbImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // row after row, 0xAARRGGBB
};

// An 8-bit RGBA PNG of the picture (or RGB when with_alpha is false).
std::vector<uint8_t> EncodePng(const ArgbImage& image, bool with_alpha = true);
// False when the bytes are no PNG that libpng reads.
bool DecodePng(const std::vector<uint8_t>& bytes, ArgbImage& out);

}  // namespace support
