// Client pictures through the golden-file and PNG helpers.
#include "support/client_picture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/window.h"
#include "support/golden.h"
#include "support/png_io.h"

namespace support {

void ExpectClientMatchesGolden(const std::string& name) {
  plat::ClientPixels fb = plat::ClientFramebuffer(plat::MainWindowHandle());
  // ASSERT_NE leaves only this function, so the calling test carries on after the failure.
  ASSERT_NE(fb.pixels, nullptr) << "no main window";
  ExpectImageMatchesGolden(name, fb.width, fb.height, fb.pixels, fb.stride);
}

bool SaveClientPng(const std::string& path) {
  plat::ClientPixels fb = plat::ClientFramebuffer(plat::MainWindowHandle());
  if (!fb.pixels) return false;
  ArgbImage image;
  image.width = fb.width;
  image.height = fb.height;
  // Rows are copied one at a time because stride, counted in pixels, may exceed the width; the
  // picture must come out without padding.
  for (int32_t y = 0; y < fb.height; ++y)
    image.pixels.insert(image.pixels.end(), fb.pixels + y * fb.stride, fb.pixels + y * fb.stride + fb.width);
  std::vector<uint8_t> png = EncodePng(image, false);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  // Also false when the file could not be opened or a write has already failed.
  return bool(out);
}

}  // namespace support
