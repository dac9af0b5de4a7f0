// The game's picture loader: the lookup of a base name as ".gdt", ".tif" and ".png", the
// ".gdt" reader and the fatal errors of a picture that is missing or does not decode.
#include "game/picture_loader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "archive/source.h"
#include "base/exception.h"
#include "draw/picture_decoders.h"
#include "game/game_state.h"
#include "pixel/dib_surface.h"
#include "platform/byte_reader.h"
#include "script/name_sets.h"

namespace {

// A longer candidate is treated as not found, and the lookup moves on to the next extension.
constexpr size_t kMaxPictureName = 127;  // bytes, the extension included
constexpr size_t kGdtNameField = 21;
// Four 16-bit values, a length byte and the name field come first: 8 + 1 + 21 = 30.
constexpr size_t kGdtDibOffset = 30;

[[noreturn]] void ThrowUndecodable(const std::string& name) {
  ThrowException(kGameErrorSource, 434, 0, "Script Error: file not found '%s'.", name.c_str());
}

// A packed DIB copied out of a file to storage aligned for its header.
std::unique_ptr<DibSurface> SurfaceFromPackedDib(std::span<const uint8_t> dib) {
  if (dib.size() < sizeof(BitmapInfoHeader)) return nullptr;
  // The DIB starts at byte 30 of the file, which is no multiple of 4, so its header cannot be read
  // in place. The size is rounded up to whole 8-byte words (1001 bytes take 126), but the true
  // size is what CreateFromDib gets, so the padding does not count as picture data.
  std::vector<uint64_t> aligned((dib.size() + 7) / 8);
  std::memcpy(aligned.data(), dib.data(), dib.size());
  auto surface = std::make_unique<DibSurface>(32);
  // Attach checks the header, the dimensions, the depth, the colour table and the rows
  // against the bytes the file holds before anything is copied.
  if (!surface->CreateFromDib(reinterpret_cast<const BitmapInfoHeader*>(aligned.data()), dib.size(), nullptr, 0))
    return nullptr;
  return surface;
}

std::unique_ptr<uint8_t[]> LoadWholeFile(Source* source, const std::string& name, uint32_t* size) {
  return std::unique_ptr<uint8_t[]>(SourceLoadFile(source, name, {}, size));
}

}  // namespace

std::unique_ptr<DibSurface> DecodeGdt(std::span<const uint8_t> file, GdtInfo* info) {
  plat::ByteReader reader(file);
  GdtInfo read;
  for (uint16_t& value : read.values) value = reader.U16();
  // The length byte comes from the file and may say up to 255; the clamp keeps the copy inside the
  // field. The whole field is consumed whatever the length, and the 22nd byte of the zeroed name
  // stays NUL.
  size_t length = std::min<size_t>(reader.U8(), kGdtNameField);
  std::span<const uint8_t> name = reader.Take(kGdtNameField);
  // Must come before the copy and the subspan, which both need the first 30 bytes to be there. A
  // file of exactly 30 leaves an empty DIB, which SurfaceFromPackedDib turns into null.
  if (!reader.ok()) return nullptr;
  std::memcpy(read.name, name.data(), length);
  std::unique_ptr<DibSurface> surface = SurfaceFromPackedDib(file.subspan(kGdtDibOffset));
  // The caller's info is written only when the picture decodes too.
  if (surface && info) *info = read;
  return surface;
}

std::unique_ptr<DibSurface> LoadSurfaceArchive_Qd(Source* source, std::string_view name, int32_t bits) {
  const std::string file_name(name);
  if (!SourceExists(source, file_name))
    ThrowException(kGameErrorSource, 359, 0, "LoadSurfaceArchive_Qd: File not found '%s'.\n", file_name.c_str());
  uint32_t size = 0;
  std::unique_ptr<uint8_t[]> bytes = LoadWholeFile(source, file_name, &size);
  DibBlock dib = DecodePNG(bytes.get(), size);
  auto surface = std::make_unique<DibSurface>(bits);
  // The empty block is tested first, so its header is not asked for when decoding failed.
  if (!dib || !surface->CreateFromDib(dib.header(), dib.size(), nullptr, 0)) ThrowUndecodable(file_name);
  return surface;
}

std::unique_ptr<DibSurface> LoadImage(Source* source, std::string_view name, int32_t allowMissing, int32_t markUsed,
                                      GdtInfo* info) {
  // Records a name as seen only once the source is known to hold it, and before it is decoded.
  auto found = [&](const std::string& candidate) {
    if (candidate.size() > kMaxPictureName || !SourceExists(source, candidate)) return false;
    if (markUsed) AddSeenImage(candidate);
    return true;
  };

  const std::string gdt = std::string(name) + ".gdt";
  // The first extension found decides: a damaged ".gdt" is fatal even when a good ".tif" lies
  // beside it. Only this branch fills info; for the other two formats it stays as the caller left
  // it.
  if (found(gdt)) {
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> bytes = LoadWholeFile(source, gdt, &size);
    std::unique_ptr<DibSurface> surface = DecodeGdt(std::span<const uint8_t>(bytes.get(), size), info);
    if (!surface) ThrowUndecodable(gdt);
    return surface;
  }

  const std::string tif = std::string(name) + ".tif";
  if (found(tif)) {
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> bytes = LoadWholeFile(source, tif, &size);
    DibBlock dib = LoadTiffToDib(bytes.get(), size);
    auto surface = std::make_unique<DibSurface>(32);
    if (!dib || !surface->CreateFromDib(dib.header(), dib.size(), nullptr, 0)) ThrowUndecodable(tif);
    return surface;
  }

  const std::string png = std::string(name) + ".png";
  if (found(png)) return LoadSurfaceArchive_Qd(source, png, 32);

  // Excuses only a name found under no extension; a file that fails to decode has already thrown
  // above.
  if (allowMissing) return nullptr;
  const std::string base(name);
  ThrowException(kGameErrorSource, 453, 0, "Script Error: file not found '%s'.", base.c_str());
}
