// The headless main window's client framebuffer as a picture: compared with a golden PNG or
// written out for a look.
#pragma once

#include <string>

namespace support {

// Compares the main window's 800 x 600 client picture with tests/golden/<name>.png.
void ExpectClientMatchesGolden(const std::string& name);
// Writes the client picture as a PNG file; false when there is no main window.
bool SaveClientPng(const std::string& path);

}  // namespace support
