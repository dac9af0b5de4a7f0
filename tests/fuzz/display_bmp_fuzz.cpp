// The display uploads' picture reader: BMP file images (and decoded packed DIBs) of any
// content made into, and reloaded over, surfaces of every depth.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/base/exception.h"
#include "display/restorable_surface.h"
#include "platform/backend.h"
#include "platform/headless/display_control.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0;

std::vector<uint8_t> InputAsDib(const uint8_t*, size_t) { return std::vector<uint8_t>(g_data, g_data + g_size); }

const std::string& PngPath() {
  static const std::string path = [] {
    std::string p = "/tmp/quoral-fuzz-display-" + std::to_string(getpid()) + ".png";
    if (FILE* f = std::fopen(p.c_str(), "wb")) {
      std::fputs("png", f);
      std::fclose(f);
    }
    std::atexit([] { std::remove(PngPath().c_str()); });
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::SelectBackend(plat::Backend::Headless);
  g_data = data;
  g_size = size;
  g_png_to_dib = InputAsDib;
  for (int32_t depth : {8, 16, 24, 32}) {
    plat::headless::DisplayFixture f = plat::headless::DefaultDisplayFixture();
    f.desktop.bits = depth;
    plat::headless::SetDisplayFixture(f);
    plat::DisplayObject* object = nullptr;
    if (plat::CreateDisplayObject(nullptr, &object) != 0) __builtin_trap();
    plat::DisplaySurface* s = CreateSurfaceFromBmp(object, data, size, 0);
    if (s) {
      ReloadSurfaceFromBmp(s, data, size);
      CopyBmp8ToSurface(s, data, size);
      CopyBmp24ToSurface24(s, data, size);
      CopyBmp24ToSurface32(s, data, size);
      plat::ReleaseSurface(s);
    }
    PaletteEntry palette[256];
    PaletteFromBmp(data, size, palette, 0, 256);
    RestorableSurface record{kRestorableFile, nullptr, nullptr, PngPath().c_str(), object};
    try {
      if (plat::DisplaySurface* made = surface_restore(&record)) {
        surface_restore(&record);  // the reload over it
        plat::ReleaseSurface(made);
      }
    } catch (const ExceptionHandle&) {
      // a picture that cannot be made: the surface exception
    }
    plat::ReleaseDisplayObject(object);
  }
  return 0;
}
