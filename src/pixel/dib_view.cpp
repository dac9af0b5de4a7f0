// Attaching a view to a DIB in memory, with every size checked against what is there.
#include "pixel/dib_view.h"

#include <cstring>

namespace {

// Checks a DIB header and its sizes in 64-bit arithmetic, then records where the rows and colour
// entries lie, without copying anything. The caller's memory must therefore outlive the view. The
// fields are written only after the last check, so a failed Attach keeps the previous picture.
// Masks and colors later read from the recorded header and rely on those checks.
bool DepthOk(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

}  // namespace

int DibView::Attach(const BitmapInfoHeader* bmi, size_t info_bytes, const void* bits, size_t bits_bytes) {
  if (!bmi || info_bytes < sizeof(BitmapInfoHeader)) return 0;
  if (bmi->size < 40 || bmi->size > info_bytes) return 0;
  if (bmi->compression != plat::kBiRgb && bmi->compression != plat::kBiBitfields) return 0;
  int depth = bmi->bit_count;
  if (!DepthOk(depth)) return 0;
  if (bmi->width <= 0 || bmi->width > kMaxDibDimension) return 0;
  int64_t h = bmi->height;
  if (h == 0 || h > kMaxDibDimension || h < -kMaxDibDimension) return 0;
  if (h < 0) h = -h;

  uint64_t count = 0;
  if (depth <= 8) {
    uint64_t full = uint64_t(1) << depth;
    // clr_used of 0 means a full table: 16 entries at 4 bits, ending at 40 + 64 = 104 with a
    // 40-byte header.
    count = bmi->clr_used ? bmi->clr_used : full;
    if (count > full) return 0;
  } else if (depth == 16 || depth == 32) {
    if (bmi->clr_used > 256) return 0;
    const bool masks_follow = bmi->compression == plat::kBiBitfields && !plat::DibMasksInHeader(*bmi);
    // Each mask takes 4 bytes, like a colour entry, so three masks after a 40-byte header move the
    // table end to 52.
    count = uint64_t(bmi->clr_used) + (masks_follow ? 3 : 0);
  } else if (bmi->compression != plat::kBiRgb) {
    return 0;  // 24-bit pictures have no masks
  }
  uint64_t table_end = uint64_t(bmi->size) + 4 * count;
  if (table_end > info_bytes) return 0;

  uint64_t stride = plat::DibStride(bmi->width, depth);
  uint64_t pixel_bytes = stride * uint64_t(h);
  if (pixel_bytes > kMaxDibPixelBytes) return 0;
  const uint8_t* pixels;
  if (bits) {
    if (pixel_bytes > bits_bytes) return 0;
    pixels = static_cast<const uint8_t*>(bits);
  } else {
    // Cannot wrap, since table_end was found to be within info_bytes.
    if (pixel_bytes > info_bytes - table_end) return 0;
    pixels = reinterpret_cast<const uint8_t*>(bmi) + table_end;
  }

  info_ = bmi;
  bits_ = const_cast<uint8_t*>(pixels);
  color_count_ = uint32_t(count);
  if (bmi->height < 0) {
    top_row_ = bits_;
    row_step_ = int32_t(stride);
  } else {
    // Bottom-up rows are walked backwards: with 3 rows of 8 bytes the top row is at bits + 16, and
    // Row(2) is bits.
    top_row_ = bits_ + (uint64_t(h) - 1) * stride;
    row_step_ = -int32_t(stride);
  }
  return 1;
}

bool DibView::Masks(uint32_t out[3]) const {
  if (!info_ || info_->compression != plat::kBiBitfields) return false;
  const auto* header = reinterpret_cast<const uint8_t*>(info_);
  std::memcpy(out, plat::DibMasksInHeader(*info_) ? header + plat::kHeaderMasksOffset : header + info_->size,
              3 * sizeof(uint32_t));
  return true;
}

const RgbQuad* DibView::colors() const {
  if (!info_) return nullptr;
  return reinterpret_cast<const RgbQuad*>(reinterpret_cast<const uint8_t*>(info_) + info_->size);
}

// The weights add up to exactly 2^24, so equal channels keep their value and 255 for all three
// still fits in 32 bits.
uint8_t Luma(uint8_t blue, uint8_t green, uint8_t red) {
  return uint8_t((uint32_t(blue) * 1920606u + uint32_t(green) * 9841699u + uint32_t(red) * 5014911u) >> 24);
}
