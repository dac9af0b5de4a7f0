// The display uploads' picture reader: BMP file images of any content made into, reloaded
// over and copied into surfaces of every depth, and their palettes.
#include <cstdint>

#include "display/restorable_surface.h"
#include "fuzz/fuzz_support.h"
#include "platform/backend.h"
#include "platform/headless/display_control.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DrainLogsAfterInput drain;
  plat::SelectBackend(plat::Backend::kHeadless);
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
    plat::ReleaseDisplayObject(object);
  }
  return 0;
}
