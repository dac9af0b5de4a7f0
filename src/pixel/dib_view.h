// A read (and, for a surface's own DIB, write) view of a device-independent bitmap in memory:
// 1 to 32 bits per pixel, either row order. Row y of the picture starts at top_row + y * row_step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/rect.h"
#include "platform/gdi.h"

using BitmapInfoHeader = plat::BitmapInfoHeader;
using RgbQuad = plat::RgbQuad;

// Largest width or height a view accepts, and the largest pixel block.
constexpr int32_t kMaxDibDimension = 1 << 16;
constexpr uint64_t kMaxDibPixelBytes = plat::kMaxDibBytes;

class DibView {
 public:
  DibView() = default;
  virtual ~DibView() = default;

  // Views the DIB whose header (with colour table or masks) lies in info_bytes bytes at bmi.
  // Headers of 40 bytes or more are read; the masks lie inside a header of 52 bytes or more.
  // bits null: the pixels follow the colour entries inside the same block; otherwise bits_bytes
  // bytes are available at bits. Returns 0 and changes nothing for an unsupported header, a
  // size that is zero or huge, a colour count beyond the depth, or a table or rows that do not
  // fit.
  int Attach(const BitmapInfoHeader* bmi, size_t info_bytes, const void* bits, size_t bits_bytes);

  // Copies a rectangle of src (null = all of it) into dst at (x, y), converting the pixel
  // format. 1 when done or nothing is visible, 0 when the pair of depths is not offered or the
  // converter refused.
  static int ConvertInto(DibView* dst, int32_t x, int32_t y, const DibView* src, const Rect* src_rect);

  const BitmapInfoHeader* info() const { return info_; }
  uint8_t* top_row() const { return top_row_; }
  uint8_t* bits() const { return bits_; }
  uint32_t color_count() const { return color_count_; }
  int32_t row_step() const { return row_step_; }

  int32_t width() const { return info_ ? info_->width : 0; }
  int32_t height() const { return info_ ? (info_->height < 0 ? -info_->height : info_->height) : 0; }
  int bit_count() const { return info_ ? info_->bit_count : 0; }
  // The colour entries (or masks), read at the header's own size.
  const RgbQuad* colors() const;
  // The red, green and blue masks of a BI_BITFIELDS DIB, inside its header or after it; false
  // for any other DIB.
  bool Masks(uint32_t out[3]) const;
  uint8_t* Row(int32_t y) const { return top_row_ + int64_t(y) * row_step_; }

 private:
  const BitmapInfoHeader* info_ = nullptr;
  uint8_t* top_row_ = nullptr;
  uint8_t* bits_ = nullptr;
  uint32_t color_count_ = 0;
  int32_t row_step_ = 0;
};

// Grey value of a colour: (blue * 1920606 + green * 9841699 + red * 5014911) >> 24.
uint8_t Luma(uint8_t blue, uint8_t green, uint8_t red);
