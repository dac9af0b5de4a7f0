// Golden files: expected outputs kept in tests/golden/ and compared byte for byte.
// Running with QUORAL_UPDATE_GOLDEN=1 rewrites them from the actual output, on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// Compares actual with tests/golden/<name> (a trace, a text, any bytes).
void ExpectMatchesGolden(const std::string& name, std::string_view actual);

// Joins trace lines with '\n' (one line per entry, each ending in '\n').
std::string JoinTrace(const std::vector<std::string>& lines);

// Compares a 32-bit ARGB picture with the PNG tests/golden/<name>.png, pixel for pixel;
// on a difference the actual picture is written beside the build as <name>.actual.png.
void ExpectImageMatchesGolden(const std::string& name, int width, int height, const uint32_t* argb, int stride_pixels);

}  // namespace support
