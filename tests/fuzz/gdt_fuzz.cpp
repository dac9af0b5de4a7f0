// The ".gdt" picture reader on any bytes: a damaged file gives no surface, a whole one a
// 32-bit surface of the size its header names.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_support.h"
#include "game/picture_loader.h"
#include "pixel/dib_surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DrainLogsAfterInput drain;
  GdtInfo info;
  std::unique_ptr<DibSurface> surface = DecodeGdt(std::span<const uint8_t>(data, size), &info);
  if (!surface) return 0;
  if (surface->bit_depth() != 32 || surface->width() <= 0 || surface->height() <= 0) __builtin_trap();
  if (info.name[sizeof info.name - 1] != '\0') __builtin_trap();
  return 0;
}
