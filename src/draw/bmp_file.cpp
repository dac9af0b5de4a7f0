// BMP file images in memory, and the packed-DIB block the decoders return.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "draw/picture_decoders.h"
#include "platform/byte_reader.h"
#include "platform/gdi.h"

DibBlock::~DibBlock() { std::free(data_); }

DibBlock::DibBlock(DibBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

DibBlock& DibBlock::operator=(DibBlock&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

uint8_t* DibBlock::bits() const { return data_ ? const_cast<uint8_t*>(GetDibBits(data_, size_)) : nullptr; }

namespace {

constexpr uint16_t kBmSignature = 0x4D42;  // "BM"
constexpr size_t kFileHeaderSize = 14;

// The info header at offset 14 of a BMP image, when the image is long enough to hold it.
bool ReadBmpHeaders(const uint8_t* image, size_t size, uint32_t* pixel_offset, BitmapInfoHeader* info) {
  plat::ByteReader r(image, size);
  if (r.U16() != kBmSignature) return false;
  r.Skip(8);
  *pixel_offset = r.U32();
  if (!r.ok() || !r.Has(sizeof(BitmapInfoHeader))) return false;
  std::memcpy(info, image + kFileHeaderSize, sizeof *info);
  return info->size >= 40 && info->width > 0 && info->width <= kMaxDibDimension && info->height != 0 &&
         info->height <= kMaxDibDimension && info->height >= -kMaxDibDimension &&
         (info->bit_count == 1 || info->bit_count == 4 || info->bit_count == 8 || info->bit_count == 16 ||
          info->bit_count == 24 || info->bit_count == 32);
}

}  // namespace

bool GetBmpInfo(uint8_t* image, size_t size, BitmapInfoHeader* info_out, uint32_t* offset_out, uint32_t* stride_out) {
  uint32_t offset = 0;
  BitmapInfoHeader info;
  if (!image || !ReadBmpHeaders(image, size, &offset, &info)) return false;
  uint64_t stride = plat::DibStride(info.width, info.bit_count);
  uint64_t bytes = stride * uint64_t(info.height < 0 ? -int64_t(info.height) : info.height);
  if (bytes > plat::kMaxDibBytes) return false;
  info.size_image = uint32_t(bytes);
  std::memcpy(image + kFileHeaderSize + offsetof(BitmapInfoHeader, size_image), &info.size_image,
              sizeof info.size_image);
  if (info_out) *info_out = info;
  if (offset_out) *offset_out = offset;
  if (stride_out) *stride_out = uint32_t(stride);
  return true;
}

plat::Bitmap* CreateBitmapFromBmp(uint8_t* image, size_t size, bool as_dib_section) {
  uint32_t offset = 0, stride = 0;
  BitmapInfoHeader info;
  if (!GetBmpInfo(image, size, &info, &offset, &stride)) return nullptr;
  if (offset < kFileHeaderSize + sizeof(BitmapInfoHeader) || offset > size || info.size_image > size - offset)
    return nullptr;
  // The header and its colour entries, copied to aligned memory; with the pixels they must all
  // lie inside the image.
  size_t table_bytes = size_t(offset) - kFileHeaderSize;
  std::vector<uint32_t> aligned((table_bytes + 3) / 4);
  std::memcpy(aligned.data(), image + kFileHeaderSize, table_bytes);
  auto* header = reinterpret_cast<BitmapInfoHeader*>(aligned.data());
  header->size_image = info.size_image;
  DibView view;
  if (!view.Attach(header, table_bytes, image + offset, size - offset)) return nullptr;
  if (!as_dib_section) return plat::CreateBitmapFromDib(header, image + offset, size - offset);
  void* bits = nullptr;
  plat::Bitmap* bitmap = plat::CreateDibSection(header, &bits);
  if (bitmap) std::memcpy(bits, image + offset, info.size_image);
  return bitmap;
}

const uint8_t* GetDibBits(const uint8_t* image, size_t size) {
  if (!image) return nullptr;
  // Leading file headers are skipped; the last one's pixel offset (from its own start) places
  // the rows of a file image, which may leave a gap after the colour entries.
  size_t at = 0;
  uint64_t file_offset = 0;
  bool file = false;
  while (size - at >= kFileHeaderSize && image[at] == 'B' && image[at + 1] == 'M') {
    plat::ByteReader r(image + at, kFileHeaderSize);
    r.Skip(10);
    file_offset = at + uint64_t(r.U32());
    file = true;
    at += kFileHeaderSize;
  }
  if (size - at < sizeof(BitmapInfoHeader)) return nullptr;
  BitmapInfoHeader info;
  std::memcpy(&info, image + at, sizeof info);
  if (info.size < sizeof(BitmapInfoHeader) || info.size > size - at) return nullptr;
  // The colour entries as a view counts them: masks only when they follow the header.
  uint64_t count = 0;
  if (info.bit_count == 1 || info.bit_count == 4 || info.bit_count == 8)
    count = info.clr_used ? info.clr_used : uint64_t(1) << info.bit_count;
  else if (info.bit_count == 16 || info.bit_count == 32)
    count = uint64_t(info.clr_used) + (info.compression == plat::kBiBitfields && !plat::DibMasksInHeader(info) ? 3 : 0);
  else if (info.bit_count != 24)
    count = info.clr_used;
  const uint64_t table_end = at + uint64_t(info.size) + 4 * count;
  const uint64_t offset = file ? file_offset : table_end;
  if (offset < table_end || offset > size) return nullptr;
  return image + offset;
}
