// 16-bit device-independent bitmaps (five bits per channel and the marker bit) with a drawing
// context, and Surface16, which adds a reference count, bounds, a clip and a dirty rectangle
// and blits and fills through the dispatch tables of the 16-bit blitters.
#pragma once

#include <cstdint>
#include <memory>

#include "base/rect.h"
#include "blit16/blit_params.h"
#include "display/dib_info.h"
#include "platform/display.h"

// Largest bitmap made, in pixels either way.
constexpr int32_t kMaxDib16Dimension = 16384;

class Dib16 {
 public:
  Dib16() = default;
  Dib16(const Dib16&) = delete;
  Dib16& operator=(const Dib16&) = delete;
  virtual ~Dib16();
  // A new bitmap of the size (the third value is ignored): 1, or 0 when it cannot be made.
  virtual int32_t Create(int32_t width, int32_t height, int32_t unused);
  // The drawing context over the pixels (counted uses), or null without a bitmap.
  virtual plat::DisplayDc* GetDC();
  // The uses left; the context goes at 0.
  virtual int32_t ReleaseDC();

  int32_t Width() const { return header_ ? header_->width : 0; }
  int32_t Height() const;
  int32_t RowSize() const { return header_ ? (2 * header_->width + 3) & ~3 : 0; }
  // The signed step from a row to the row below it.
  int32_t Pitch() const;
  uint16_t* PixelAddress(int32_t x, int32_t y) const;
  uint8_t* bits() const { return bits_.get(); }
  const plat::BitmapInfoHeader* header() const { return header_.get(); }
  int32_t dc_uses() const { return dc_uses_; }

 private:
  std::unique_ptr<uint8_t[]> bits_;  // the DIB section
  std::unique_ptr<plat::BitmapInfoHeader> header_;
  std::unique_ptr<plat::DisplayDc> dc_;
  int32_t dc_uses_ = 0;
};

class Surface16 : public Dib16 {
 public:
  Surface16() = default;
  // Bounds {0, 0, width, |height|}, then the bitmap: 1, or 0 when it cannot be made.
  int32_t Create(int32_t width, int32_t height, int32_t unused) override;
  virtual int32_t AddRef();
  // At 0 the surface deletes itself and 0 is returned.
  virtual int32_t Release();

  // With a rectangle, the union with it, kept inside the bounds; with null, the whole surface.
  void AddDirtyRect(const Rect* rect);
  // Places the source rectangle (null: the whole source, clipped to the source) at (x, y),
  // clipped to the clip (when given) and the bounds; params null are all zero. 1 when done or
  // nothing is visible; 0 without a source, pixels, routine, or a mask for the mask transitions.
  int32_t Blt(int32_t x, int32_t y, Surface16* source, const Rect* source_rect, const Rect* clip,
              const BlitParams* params);
  // The colour with the marker bit set (cleared with the flag), into the rectangle (null: the
  // whole surface) clipped to the bounds.
  void Fill(const Rect* rect, uint16_t color, int32_t clear_marker);

  int32_t ref_count() const { return refs_; }
  Rect bounds;
  Rect dirty;
  Rect clip;

 protected:
  ~Surface16() override = default;

 private:
  int32_t refs_ = 1;
};
