// BMP file images of any bytes: the header helpers, both bitmap kinds and the import of the
// DIB that follows the file header.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "draw/picture_decoders.h"
#include "fuzz/fuzz_support.h"
#include "pixel/dib_surface.h"
#include "platform/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DrainLogsAfterInput drain;
  std::vector<uint8_t> image(data, data + size);  // GetBmpInfo writes into the image
  const uint8_t* bits = GetDibBits(image.data(), image.size());
  if (bits && (bits < image.data() || bits > image.data() + image.size())) __builtin_trap();
  for (bool section : {true, false}) plat::DeleteBitmap(CreateBitmapFromBmp(image.data(), image.size(), section));
  if (size > 14) {
    // The packed DIB after the file header, copied to aligned memory.
    std::vector<uint32_t> dib((size - 14 + 3) / 4);
    std::copy(data + 14, data + size, reinterpret_cast<uint8_t*>(dib.data()));
    if (size - 14 >= sizeof(BitmapInfoHeader)) {
      DibSurface surface(32);
      surface.CreateFromDib(reinterpret_cast<const BitmapInfoHeader*>(dib.data()), size - 14, nullptr, 0);
    }
  }
  return 0;
}
