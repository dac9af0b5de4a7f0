// 16-bit bitmaps and surfaces: storage, drawing context, blits and fills through the tables.
#include "display/surface16.h"

#include <emmintrin.h>

#include <algorithm>
#include <climits>
#include <new>

#include "base/rect.h"
#include "blit16/blit_routines.h"
#include "blit16/blit_tables.h"
#include "blit16/fill.h"

// Stores 16-bit pixel rows, lends them out through a counted drawing context, and copies or fills
// rectangles of them. The sign of the header's height decides the row order, and the address and
// pitch functions hide it from the drawing code. Create has to succeed before there is a context
// to hand out or a pixel to draw. Blits and fills clip to the bounds first, pass the routine the
// top-left address with a signed pitch, and then grow the dirty rectangle.
Dib16::~Dib16() = default;

// The old bitmap goes before the new size is checked, so a failed call leaves no pixels at all.
int32_t Dib16::Create(int32_t width, int32_t height, int32_t) {
  header_.reset();
  bits_.reset();
  if (dc_) *dc_ = {};  // a context in use shows no pixels until a new bitmap is made
  // Negated in 64 bits, because the lowest 32-bit height has no positive counterpart.
  int64_t rows = height < 0 ? -int64_t(height) : height;
  if (width <= 0 || width > kMaxDib16Dimension || rows <= 0 || rows > kMaxDib16Dimension) return 0;
  auto header = std::make_unique<plat::BitmapInfoHeader>();
  header->size = 40;
  header->planes = 1;
  header->bit_count = 16;
  header->width = width;
  header->height = height;
  // Rows are padded to four bytes: a width of 3 needs 6 bytes and takes 8.
  size_t bytes = size_t((2 * width + 3) & ~3) * size_t(rows);
  bits_.reset(new (std::nothrow) uint8_t[bytes]());
  if (!bits_) return 0;
  header_ = std::move(header);
  // The context is rewritten in place, so pointers already handed out by GetDC see the new bitmap.
  if (dc_) *dc_ = {reinterpret_cast<uint8_t*>(PixelAddress(0, 0)), Width(), Height(), Pitch(), 16, 0x03E0};
  return 1;
}

int32_t Dib16::Height() const {
  if (!header_) return 0;
  return header_->height < 0 ? -header_->height : header_->height;
}

int32_t Dib16::Pitch() const {
  if (!header_) return 0;
  // With a positive height the bottom row is stored first, so one row down the picture is one row
  // back in memory.
  return header_->height > 0 ? -RowSize() : RowSize();
}

uint16_t* Dib16::PixelAddress(int32_t x, int32_t y) const {
  if (!header_ || !bits_) return nullptr;
  // With a height of 4 stored bottom-up, y = 0 is stored row 3. Neither coordinate is
  // range-checked here; callers clip first.
  int32_t row = header_->height > 0 ? Height() - 1 - y : y;
  return reinterpret_cast<uint16_t*>(bits_.get() + int64_t(row) * RowSize() + 2 * int64_t(x));
}

plat::DisplayDc* Dib16::GetDC() {
  if (dc_uses_ > 0) {
    ++dc_uses_;
    return dc_.get();
  }
  if (!bits_) return nullptr;
  dc_ = std::make_unique<plat::DisplayDc>(
      plat::DisplayDc{reinterpret_cast<uint8_t*>(PixelAddress(0, 0)), Width(), Height(), Pitch(), 16, 0x03E0});
  dc_uses_ = 1;
  return dc_.get();
}

// Balances one GetDC. The last release destroys the context, and pointers to it die with it.
int32_t Dib16::ReleaseDC() {
  if (dc_uses_ == 0) return 0;
  if (--dc_uses_ == 0) dc_.reset();
  return dc_uses_;
}

int32_t Surface16::Create(int32_t width, int32_t height, int32_t unused) {
  bounds = {0, 0, width, height < 0 ? -height : height};
  if (Dib16::Create(width, height, unused)) return 1;
  bounds = {};
  return 0;
}

int32_t Surface16::AddRef() { return ++refs_; }

int32_t Surface16::Release() {
  if (--refs_ > 0) return refs_;
  delete this;
  return 0;
}

void Surface16::AddDirtyRect(const Rect* rect) {
  dirty = rect ? IntersectRects(UnionRects(dirty, *rect), bounds) : bounds;
}

int32_t Surface16::Blt(int32_t x, int32_t y, Surface16* source, const Rect* source_rect, const Rect* clip_rect,
                       const BlitParams* params) {
  if (!source || !bits() || !source->bits()) return 0;
  BlitParams p = params ? *params : BlitParams{};
  uint32_t index = p.flags & 0xFF;
  if (index >= 64) return 0;

  // The source rectangle inside its surface; the destination moves with what was cut.
  Rect wanted = source_rect ? *source_rect : source->bounds;
  // Cutting the source shifts the destination equally: a rectangle from -5 to 10 placed at x = 20
  // starts at source column 0 and lands at 25.
  Rect src = IntersectRects(wanted, source->bounds);
  if (RectIsEmpty(src)) return 1;
  // Edges may lie anywhere in the 32-bit range: their differences are taken in 64 bits.
  int64_t place_x = int64_t(x) + (int64_t(src.left) - wanted.left);
  int64_t place_y = int64_t(y) + (int64_t(src.top) - wanted.top);
  if (place_x < INT32_MIN || place_x > INT32_MAX || place_y < INT32_MIN || place_y > INT32_MAX) return 1;
  Rect placed{int32_t(place_x), int32_t(place_y), 0, 0};
  placed.right = int32_t(std::clamp<int64_t>(place_x + (src.right - src.left), INT32_MIN, INT32_MAX));
  placed.bottom = int32_t(std::clamp<int64_t>(place_y + (src.bottom - src.top), INT32_MIN, INT32_MAX));
  Rect dest = IntersectRects(placed, bounds);
  if (clip_rect) dest = IntersectRects(dest, *clip_rect);
  if (RectIsEmpty(dest)) return 1;
  // What the bounds or the clip cut off is skipped in the source too: placed at x = -3, the copy
  // starts three columns further in.
  int32_t sx = int32_t(src.left + (int64_t(dest.left) - placed.left));
  int32_t sy = int32_t(src.top + (int64_t(dest.top) - placed.top));
  uint32_t width = uint32_t(dest.right - dest.left), height = uint32_t(dest.bottom - dest.top);

  // The flag becomes a pair of words, all ones or all zeros, that replaces whatever the caller put
  // there. This happens in the local copy, so the caller's block is unchanged.
  if (p.flags & InvertMask) {
    p.maskInvert[0] = p.maskInvert[1] = 0xFFFFFFFF;
    p.flags &= ~InvertMask;
  } else {
    p.maskInvert[0] = p.maskInvert[1] = 0;
  }
  p.andColour |= kPixelMarker;

  const uint16_t* mask = nullptr;
  int32_t mask_pitch = 0;
  uint32_t op = index & 0xF;
  // The mask is read at the source's coordinates, not the destination's. It is not clipped, so it
  // must cover the whole area read.
  if (op == uint32_t(BlitOp::MaskFade) || op == uint32_t(BlitOp::MaskWipe)) {
    Surface16* m = p.maskSurface;
    Rect read{sx, sy, sx + int32_t(width), sy + int32_t(height)};
    if (!m || !m->bits() || !RectContains(m->bounds, read)) return 0;
    mask = m->PixelAddress(sx, sy);
    mask_pitch = m->Pitch();
  }

  bool mmx = g_useMmx != 0;
  BlitRoutine routine = (mmx ? g_blitRoutinesMmx : g_blitRoutines)[index];
  if (!routine) return 0;
  routine(PixelAddress(dest.left, dest.top), source->PixelAddress(sx, sy), mask, width, &p, Pitch(), source->Pitch(),
          mask_pitch, height);
  // MMX registers share their state with the x87 unit, which must be cleared before floating-point
  // code runs again.
  if (mmx) _mm_empty();
  AddDirtyRect(&dest);
  return 1;
}

void Surface16::Fill(const Rect* rect, uint16_t color, int32_t clear_marker) {
  if (!bits()) return;
  uint16_t word = clear_marker ? uint16_t(color & kPixelColor) : uint16_t(color | kPixelMarker);
  Rect r = rect ? IntersectRects(*rect, bounds) : bounds;
  if (RectIsEmpty(r)) return;
  uint32_t width = uint32_t(r.right - r.left), height = uint32_t(r.bottom - r.top);
  (g_useMmx ? Fill16MMX : Fill16)(PixelAddress(r.left, r.top), width, Pitch(), word, height);
  if (g_useMmx) _mm_empty();
  AddDirtyRect(&r);
}
