// TIFF decoding of any bytes, then the import of whatever it gives into a 32-bit surface.
#include <cstddef>
#include <cstdint>

#include "draw/picture_decoders.h"
#include "fuzz/fuzz_support.h"
#include "pixel/dib_surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DrainLogsAfterInput drain;
  DibBlock dib = LoadTiffToDib(data, size);
  if (!dib) return 0;
  DibSurface surface(32);
  if (!surface.CreateFromDib(dib.header(), dib.size(), nullptr, 0)) __builtin_trap();
  return 0;
}
