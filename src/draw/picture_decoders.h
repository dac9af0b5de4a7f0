// PNG, TIFF and BMP pictures held in memory, turned into packed DIBs (header, colour table and
// bottom-up rows in one block) that DibSurface::CreateFromDib imports. Problems are reported in
// message boxes (libpng's error and warning boxes, libtiff's boxes) and give no picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pixel/dib_view.h"

class Source;
namespace plat {
struct Bitmap;
}

// A packed DIB: one malloc block, freed by the owner.
class DibBlock {
 public:
  DibBlock() = default;
  DibBlock(uint8_t* data, size_t size) : data_(data), size_(size) {}
  ~DibBlock();
  DibBlock(DibBlock&& other) noexcept;
  DibBlock& operator=(DibBlock&& other) noexcept;
  DibBlock(const DibBlock&) = delete;
  DibBlock& operator=(const DibBlock&) = delete;

  explicit operator bool() const { return data_ != nullptr; }
  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  const BitmapInfoHeader* header() const { return reinterpret_cast<const BitmapInfoHeader*>(data_); }
  const RgbQuad* colors() const { return reinterpret_cast<const RgbQuad*>(data_ + sizeof(BitmapInfoHeader)); }
  // The rows, after the header and its colour entries.
  uint8_t* bits() const;

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Largest picture the decoders accept, in either direction.
constexpr uint32_t kMaxPictureDimension = 16384;

DibBlock DecodePNG(const uint8_t* bytes, size_t size);
// SourceLoadFile of the name (which throws for a missing file), then DecodePNG of the bytes.
DibBlock LoadPNGFromSource(Source* source, std::string_view name);
DibBlock LoadTiffToDib(const uint8_t* bytes, size_t size);

// BMP file images (a 14-byte "BM" file header and an info header of 40 bytes or more; with
// BI_BITFIELDS the masks follow a 40-byte header and lie inside a larger one). Each returns
// null when the image is too short or its header does not describe what it holds.
// Reads the info header (it lies at offset 14, not aligned for direct access, so a copy goes to
// info_out) and writes the image's size field (stride x height) into the image itself.
bool GetBmpInfo(uint8_t* image, size_t size, BitmapInfoHeader* info_out, uint32_t* offset_out, uint32_t* stride_out);
// A DIB section (as_dib_section) or a device-dependent bitmap with the image's pixels.
plat::Bitmap* CreateBitmapFromBmp(uint8_t* image, size_t size, bool as_dib_section);
// The pixel rows of a BMP file image (at its file header's pixel offset) or of a packed DIB
// (after the header, the masks that follow it and the colour entries).
const uint8_t* GetDibBits(const uint8_t* image, size_t size);
