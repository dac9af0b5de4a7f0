// A PNG picture loaded by name from a resource source and decoded.
#include <memory>

#include "archive/source.h"
#include "draw/picture_decoders.h"

DibBlock LoadPNGFromSource(Source* source, std::string_view name) {
  uint32_t size = 0;
  std::unique_ptr<uint8_t[]> bytes(SourceLoadFile(source, name, {}, &size));
  return DecodePNG(bytes.get(), size);
}
