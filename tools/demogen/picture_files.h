// The picture files of the demo: 32-bit RGBA PNG through libpng and RGB TIFF through
// libtiff, both made in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "demogen/canvas.h"

namespace demogen {

std::vector<uint8_t> EncodePng(const Canvas& canvas);
// An opaque picture (alpha dropped) in LZW-compressed strips.
std::vector<uint8_t> EncodeTiff(const Canvas& canvas);

}  // namespace demogen
