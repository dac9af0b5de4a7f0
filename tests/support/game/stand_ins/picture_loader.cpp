// Stand-in for the picture loader until it is built: PNG files only, no ".gdt".
#include "game/picture_loader.h"

#include "archive/source.h"
#include "base/exception.h"
#include "draw/picture_decoders.h"
#include "pixel/dib_surface.h"

// Turns PNG files of a source into surfaces: LoadImage adds the extension and settles what an
// absent file means, then this function decodes. A PNG that fails to decode gives null, not an
// exception.
std::unique_ptr<DibSurface> LoadSurfaceArchive_Qd(Source* source, std::string_view name, int32_t bits) {
  DibBlock dib = LoadPNGFromSource(source, name);
  auto surface = std::make_unique<DibSurface>(bits);
  // The last argument is the room left from the pixels to the block's end: pixels at offset 40 of
  // a 1000-byte block leave 960.
  if (!dib || !surface->CreateFromDib(dib.header(), dib.size(), dib.bits(), dib.size() - (dib.bits() - dib.data())))
    return nullptr;
  return surface;
}

std::unique_ptr<DibSurface> LoadImage(Source* source, std::string_view name, int32_t allowMissing, int32_t, GdtInfo*) {
  std::string png = std::string(name) + ".png";
  if (SourceExists(source, png)) return LoadSurfaceArchive_Qd(source, png, 32);
  if (allowMissing) return nullptr;
  ThrowException("script\\scr_gui.cpp", 453, 0, "Script Error: file not found '%.*s'.", int(name.size()), name.data());
}

std::unique_ptr<DibSurface> DecodeGdt(std::span<const uint8_t>, GdtInfo*) { return nullptr; }
