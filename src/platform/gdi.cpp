// The GDI stand-in over plain memory.
#include "platform/gdi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/call_log.h"
#include "platform/headless/gdi_control.h"
#include "platform/window.h"

namespace plat {

// Keeps bitmaps in plain memory and copies pixels between them through device contexts, with no
// graphics system underneath. A bitmap comes from a header description, from a converted DIB, or
// as a thin wrapper around a window's framebuffer, and must be selected into a context before it
// can be blitted or scrolled. Both blit calls meet in StretchBlt, which picks a per-pixel copy
// routine for the depth pair and clips to both bitmaps. Blits into a window context also grow a
// dirty rectangle, and releasing that context presents the rectangle once. Bitmap and context
// point at each other while selected, so the two links must change together.
struct Bitmap {
  BitmapInfoHeader header;
  std::vector<RgbQuad> colors;  // colour table, or the three bit-field masks
  uint8_t* bits = nullptr;
  // Bytes from one stored row to the next, padding included.
  uint64_t stride = 0;
  bool dib_section = false;
  bool borrowed = false;  // the pixels belong to a window's framebuffer
  bool opaque = false;    // a window's pixels: alpha is always 0xFF
  // The context holding this bitmap, or null. It keeps a bitmap in one context at a time and makes
  // DeleteBitmap refuse while it is set.
  Dc* selected_in = nullptr;
};

// The selected bitmap and font are borrowed: DeleteDc frees neither.
struct Dc {
  Bitmap* bitmap = nullptr;
  FontHandle* font = nullptr;
  uint32_t text_color = 0x000000;
  uint32_t bk_color = 0xFFFFFF;
  Window* window = nullptr;  // a window context
  // While this is false, drawn holds no real rectangle, so the first blit sets it instead of
  // joining it.
  bool drew = false;
  WindowRect drawn;  // the union of its blits' destinations
};

namespace {

bool DepthSupported(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

int32_t AbsHeight(int32_t h) { return h < 0 ? -h : h; }

// Allocates zeroed pixels and fills in a minimal header, or returns null for an empty size, an
// unknown depth or too many bytes. The memory comes from aligned_alloc, so it must go back through
// std::free and not delete.
Bitmap* NewBitmap(int32_t width, int32_t height, int bit_count) {
  if (width <= 0 || height == 0 || height == INT32_MIN || !DepthSupported(bit_count)) return nullptr;
  uint64_t stride = DibStride(width, bit_count);
  // In 64 bits even the largest width and height at 32 bits per pixel do not wrap, so the limit
  // check below sees the true size.
  uint64_t bytes = stride * uint64_t(AbsHeight(height));
  if (stride == 0 || bytes > kMaxDibBytes) return nullptr;
  // aligned_alloc wants a size that is a multiple of the alignment. A 3x3 bitmap at 24 bits has
  // 12-byte rows, 36 bytes in all, and gets 48.
  size_t alloc = size_t((bytes + 15) / 16 * 16);
  void* mem = std::aligned_alloc(16, alloc);
  if (!mem) return nullptr;
  std::memset(mem, 0, alloc);
  auto* b = new Bitmap;
  b->bits = static_cast<uint8_t*>(mem);
  b->stride = stride;
  b->header.size = 40;
  b->header.width = width;
  b->header.height = height;
  b->header.planes = 1;
  b->header.bit_count = uint16_t(bit_count);
  return b;
}

// Row y (0 = top) of a bitmap.
uint8_t* Row(const Bitmap* b, int32_t y) {
  if (b->header.height < 0) return b->bits + uint64_t(y) * b->stride;
  // A positive height means the bottom row is stored first: with height 10, row 0 is the tenth
  // stored row.
  return b->bits + uint64_t(AbsHeight(b->header.height) - 1 - y) * b->stride;
}

// Returns how many bits wide the lowest run of ones in the mask is, and its position in shift.
// 0x07E0 gives shift 5 and width 6.
uint32_t MaskShiftWidth(uint32_t mask, int* shift) {
  int s = 0;
  // Without this exit, the search for the lowest set bit below would never end on a zero mask.
  if (mask == 0) {
    *shift = 0;
    return 0;
  }
  while (!(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  int w = 0;
  while (mask & 1) {
    mask >>= 1;
    ++w;
  }
  *shift = s;
  return uint32_t(w);
}

// Scales one masked channel to 8 bits. Narrow values repeat their top bits in the gap, so full
// intensity stays full: the 5-bit value 31 becomes 248, then 248 | 7 = 255, and 16 becomes 128 | 4
// = 132.
uint32_t Expand(uint32_t pixel, uint32_t mask) {
  int shift;
  uint32_t w = MaskShiftWidth(mask, &shift);
  if (w == 0) return 0;
  uint32_t v = (pixel & mask) >> shift;
  // Channels wider than 8 bits keep their top 8.
  if (w >= 8) return (v >> (w - 8)) & 255;
  v <<= (8 - w);
  return (v | (v >> w)) & 255;
}

// Pixel x of a source row as 0x00RRGGBB, for any supported depth.
uint32_t FetchRgb(const BitmapInfoHeader& h, const RgbQuad* colors, size_t ncolors, const uint8_t* row, int32_t x) {
  // An index past the end of a short colour table reads as black instead of reading beyond the
  // table.
  auto entry = [&](uint32_t i) -> uint32_t {
    if (i >= ncolors) return 0;
    const RgbQuad& q = colors[i];
    return uint32_t(q.red) << 16 | uint32_t(q.green) << 8 | q.blue;
  };
  switch (h.bit_count) {
    // The leftmost pixel sits in the highest bit: x = 10 is bit 5 of byte 1.
    case 1: return entry((row[x >> 3] >> (7 - (x & 7))) & 1);
    // Even columns are in the high half of the byte, odd ones in the low half.
    case 4: return entry((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
    case 8: return entry(row[x]);
    case 16: {
      uint32_t p = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
      // Five bits per channel unless the header brings its own masks.
      uint32_t rm = 0x7C00, gm = 0x03E0, bm = 0x001F;
      // The three masks are kept in the colour table, one 4-byte entry each, so they are copied
      // out as raw 32-bit values.
      if (h.compression == kBiBitfields && ncolors >= 3) {
        std::memcpy(&rm, &colors[0], 4);
        std::memcpy(&gm, &colors[1], 4);
        std::memcpy(&bm, &colors[2], 4);
      }
      return Expand(p, rm) << 16 | Expand(p, gm) << 8 | Expand(p, bm);
    }
    case 24: return uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    default: {
      uint32_t p;
      std::memcpy(&p, row + 4 * x, 4);
      return p & 0xFFFFFF;
    }
  }
}

// The number of 4-byte entries that go with the header. For palettes, a clr_used of zero or above
// the depth's maximum means a full table: at 8 bits, 16 gives 16, but 0 and 300 both give 256.
size_t ColorCount(const BitmapInfoHeader& h) {
  if (h.bit_count <= 8) {
    size_t full = size_t(1) << h.bit_count;
    return h.clr_used && h.clr_used < full ? h.clr_used : full;
  }
  if (h.compression == kBiBitfields) return 3;
  return 0;
}

// Copies one pixel between bitmaps of the supported depth pairs.
using PixelCopy = void (*)(const Bitmap* d, uint8_t* drow, int32_t dx, const Bitmap* s, const uint8_t* srow,
                           int32_t sx);

// The fourth byte travels along unchanged, unlike in the opaque variant.
void Copy32(const Bitmap*, uint8_t* d, int32_t dx, const Bitmap*, const uint8_t* s, int32_t sx) {
  std::memcpy(d + 4 * dx, s + 4 * sx, 4);
}
void Copy8(const Bitmap*, uint8_t* d, int32_t dx, const Bitmap*, const uint8_t* s, int32_t sx) { d[dx] = s[sx]; }
void Copy24(const Bitmap*, uint8_t* d, int32_t dx, const Bitmap*, const uint8_t* s, int32_t sx) {
  std::memcpy(d + 3 * dx, s + 3 * sx, 3);
}
// FetchRgb leaves the top byte zero, so converted pixels get alpha 0 here.
void ToRgb32(const Bitmap*, uint8_t* d, int32_t dx, const Bitmap* s, const uint8_t* srow, int32_t sx) {
  uint32_t p = FetchRgb(s->header, s->colors.data(), s->colors.size(), srow, sx);
  std::memcpy(d + 4 * dx, &p, 4);
}

// StretchBlt also compares against this function's address to recognise plain 32-bit blits into a
// window, so ChooseCopy must go on returning it for that pair.
void Copy32Opaque(const Bitmap*, uint8_t* d, int32_t dx, const Bitmap*, const uint8_t* s, int32_t sx) {
  uint32_t p;
  std::memcpy(&p, s + 4 * sx, 4);
  p |= 0xFF000000u;
  std::memcpy(d + 4 * dx, &p, 4);
}
void ToRgb32Opaque(const Bitmap*, uint8_t* d, int32_t dx, const Bitmap* s, const uint8_t* srow, int32_t sx) {
  uint32_t p = FetchRgb(s->header, s->colors.data(), s->colors.size(), srow, sx) | 0xFF000000u;
  std::memcpy(d + 4 * dx, &p, 4);
}

// An unscaled 32-bit block into a window's pixels, clipped to both bitmaps.
void CopyRowsOpaque(const Bitmap* d, int32_t x, int32_t y, int32_t w, int32_t h, const Bitmap* s, int32_t sx,
                    int32_t sy) {
  // The first destination column that lies in the destination, in the block and over a valid
  // source column. With x = -5 and sx = 0 this is 0, and the row pointer below then starts at
  // source column 5.
  int64_t x0 = std::max<int64_t>({0, -int64_t(sx) + x, int64_t(x)});
  // One past the last column. A block 100 wide at x = 600, from a source 100 wide, stops at 640 in
  // a bitmap of that width. If nothing is left, x1 is not above x0 and the loops copy nothing.
  int64_t x1 = std::min<int64_t>({int64_t(d->header.width), int64_t(x) + w, int64_t(s->header.width) - sx + x});
  int64_t y0 = std::max<int64_t>({0, -int64_t(sy) + y, int64_t(y)});
  int64_t y1 = std::min<int64_t>(
      {int64_t(AbsHeight(d->header.height)), int64_t(y) + h, int64_t(AbsHeight(s->header.height)) - sy + y});
  for (int64_t ty = y0; ty < y1; ++ty) {
    auto* drow = reinterpret_cast<uint32_t*>(Row(d, int32_t(ty))) + x0;
    const auto* srow = reinterpret_cast<const uint32_t*>(Row(s, int32_t(ty - y + sy))) + (x0 - x + sx);
    for (int64_t i = 0; i < x1 - x0; ++i) drow[i] = srow[i] | 0xFF000000u;
  }
}

// Returns null for a depth pair that cannot be blitted, which makes StretchBlt fail. Sources of 1,
// 4 or 16 bits have no routine here; CreateBitmapFromDib turns those into 32 bits beforehand.
PixelCopy ChooseCopy(const Bitmap* d, const Bitmap* s) {
  int dd = d->header.bit_count, sd = s->header.bit_count;
  if (d->opaque) {
    if (dd == 32 && sd == 32) return Copy32Opaque;
    if (dd == 32 && (sd == 8 || sd == 24)) return ToRgb32Opaque;
    return nullptr;
  }
  if (dd == 32 && sd == 32) return Copy32;
  if (dd == 8 && sd == 8) return Copy8;
  if (dd == 24 && sd == 24) return Copy24;
  if (dd == 32 && (sd == 8 || sd == 24)) return ToRgb32;
  return nullptr;
}

}  // namespace

// Rows are padded to whole 4-byte units: 5 pixels at 24 bits need 15 bytes and take 16. An invalid
// width or depth gives 0, which NewBitmap treats as failure.
uint64_t DibStride(int32_t width, int bit_count) {
  if (width <= 0 || bit_count <= 0 || bit_count > 32) return 0;
  return (uint64_t(width) * uint64_t(bit_count) + 31) / 32 * 4;
}

// The caller gets a direct pointer to the pixels through bits_out. It is cleared first, so it is
// null after any failure, and it stops being valid when the bitmap is deleted.
Bitmap* CreateDibSection(const BitmapInfoHeader* info, void** bits_out) {
  if (bits_out) *bits_out = nullptr;
  if (!info || info->size < 40) return nullptr;
  if (info->compression != kBiRgb &&
      !(info->compression == kBiBitfields && (info->bit_count == 16 || info->bit_count == 32)))
    return nullptr;
  Bitmap* b = NewBitmap(info->width, info->height, info->bit_count);
  if (!b) return nullptr;
  b->header = *info;
  // Only the basic 40-byte part of a longer header is kept, so the stored size has to say so.
  b->header.size = 40;
  size_t n = ColorCount(*info);
  // Masks held inside a longer header are read at their fixed offset; otherwise the table follows
  // the header, whose length is info->size. The caller's block must reach far enough to hold the
  // entries.
  const auto* table =
      reinterpret_cast<const uint8_t*>(info) + (DibMasksInHeader(*info) ? kHeaderMasksOffset : info->size);
  b->colors.resize(n);
  if (n) std::memcpy(b->colors.data(), table, n * sizeof(RgbQuad));
  b->dib_section = true;
  if (bits_out) *bits_out = b->bits;
  return b;
}

// Converts a DIB of any supported depth into a new 32-bit bitmap stored top row first, with alpha
// 0. The source bits are only read and can be released afterwards.
Bitmap* CreateBitmapFromDib(const BitmapInfoHeader* info, const void* bits, size_t bits_size) {
  if (!info || !bits || info->size < 40 || !DepthSupported(info->bit_count)) return nullptr;
  if (info->compression != kBiRgb && info->compression != kBiBitfields) return nullptr;
  int32_t h = AbsHeight(info->height);
  Bitmap* b = NewBitmap(info->width, -h, 32);
  if (!b) return nullptr;
  uint64_t sstride = DibStride(info->width, info->bit_count);
  // The source must hold every padded row, the last one included. The new bitmap already exists
  // here, so both its pixels and its object are freed.
  if (sstride * uint64_t(h) > bits_size) {
    std::free(b->bits);
    delete b;
    return nullptr;
  }
  size_t n = ColorCount(*info);
  if (info->bit_count <= 8 && info->clr_used == 0) n = size_t(1) << info->bit_count;
  std::vector<RgbQuad> colors(n);
  const auto* table =
      reinterpret_cast<const uint8_t*>(info) + (DibMasksInHeader(*info) ? kHeaderMasksOffset : info->size);
  if (n) std::memcpy(colors.data(), table, n * sizeof(RgbQuad));
  const auto* src = static_cast<const uint8_t*>(bits);
  for (int32_t y = 0; y < h; ++y) {
    // A positive source height is flipped here, so y counts from the top on both sides.
    const uint8_t* srow = src + uint64_t(info->height < 0 ? y : h - 1 - y) * sstride;
    uint8_t* drow = Row(b, y);
    for (int32_t x = 0; x < info->width; ++x) {
      uint32_t p = FetchRgb(*info, colors.data(), colors.size(), srow, x);
      std::memcpy(drow + 4 * x, &p, 4);
    }
  }
  return b;
}

// The height keeps its sign, so a caller can tell which way the rows behind bits are stored.
bool GetBitmapDesc(const Bitmap* bitmap, BitmapDesc* out) {
  if (!bitmap || !out) return false;
  out->width = bitmap->header.width;
  out->height = bitmap->header.height;
  out->bit_count = bitmap->header.bit_count;
  out->bits = bitmap->bits;
  out->dib_section = bitmap->dib_section;
  return true;
}

// Fails while the bitmap is selected, since the context would be left with a dangling pointer.
// Select something else or delete the context first.
bool DeleteBitmap(Bitmap* bitmap) {
  if (!bitmap) return false;
  if (bitmap->selected_in) return false;
  if (!bitmap->borrowed) std::free(bitmap->bits);
  delete bitmap;
  return true;
}

Dc* CreateMemoryDc() { return new Dc; }

void DeleteDc(Dc* dc) {
  if (!dc) return;
  // Clearing the link lets the bitmap, which outlives the context, be deleted or selected
  // elsewhere.
  if (dc->bitmap) dc->bitmap->selected_in = nullptr;
  delete dc;
}

// A null bitmap just deselects the current one. The previous bitmap is not returned;
// SelectedBitmap gives it beforehand.
bool SelectBitmap(Dc* dc, Bitmap* bitmap) {
  if (!dc) return false;
  if (bitmap && bitmap->selected_in && bitmap->selected_in != dc) return false;
  // The old link is cleared before the new one is set. The other way round, selecting the same
  // bitmap again would leave it marked as free while still in use.
  if (dc->bitmap) dc->bitmap->selected_in = nullptr;
  dc->bitmap = bitmap;
  if (bitmap) bitmap->selected_in = dc;
  return true;
}

Bitmap* SelectedBitmap(const Dc* dc) { return dc ? dc->bitmap : nullptr; }

const RgbQuad* BitmapColors(const Bitmap* bitmap, size_t* count) {
  *count = 0;
  // Above 8 bits the stored entries are channel masks, not colours, so none are reported.
  if (!bitmap || bitmap->header.bit_count > 8 || bitmap->colors.empty()) return nullptr;
  *count = bitmap->colors.size();
  return bitmap->colors.data();
}

// No checks are made: the bitmap must not be null, and y must be from 0 to one less than the
// height without its sign.
uint8_t* BitmapRow(const Bitmap* bitmap, int32_t y) { return Row(bitmap, y); }

// Returns the previous font so the caller can put it back.
FontHandle* SelectFont(Dc* dc, FontHandle* font) {
  if (!dc) return nullptr;
  FontHandle* old = dc->font;
  dc->font = font;
  return old;
}

FontHandle* SelectedFont(const Dc* dc) { return dc ? dc->font : nullptr; }

uint32_t SetTextColor(Dc* dc, uint32_t color) {
  if (!dc) return 0;
  uint32_t old = dc->text_color;
  dc->text_color = color & 0xFFFFFF;
  return old;
}

uint32_t SetBkColor(Dc* dc, uint32_t color) {
  if (!dc) return 0;
  uint32_t old = dc->bk_color;
  dc->bk_color = color & 0xFFFFFF;
  return old;
}

uint32_t TextColor(const Dc* dc) { return dc ? dc->text_color : 0; }
uint32_t BkColor(const Dc* dc) { return dc ? dc->bk_color : 0; }

// Moves pixels within the selected bitmap. The strip uncovered by the move keeps its old pixels,
// so the caller has to repaint it. A move that leaves nothing to copy still counts as success.
bool ScrollDc(Dc* dc, int32_t dx, int32_t dy, const GdiRect* scroll, const GdiRect* clip) {
  if (!dc || !dc->bitmap) return false;
  const Bitmap* b = dc->bitmap;
  const int64_t width = b->header.width, height = AbsHeight(b->header.height);
  const int64_t bytes_pp = b->header.bit_count / 8;
  if (bytes_pp == 0) return false;  // packed depths are never scrolled
  GdiRect whole{0, 0, int32_t(width), int32_t(height)};
  const GdiRect& s = scroll ? *scroll : whole;
  const GdiRect& c = clip ? *clip : whole;
  // Destination block: the scroll rectangle moved, inside the clip and the bitmap; its source
  // must lie inside the scroll rectangle and the bitmap too.
  int64_t left = std::max<int64_t>({int64_t(s.left) + dx, c.left, 0, int64_t(0) + dx});
  // In a bitmap 640 wide scrolled whole by dx = -10, left is 0 and right is 630, so columns 10 to
  // 639 are read and columns 630 to 639 stay as they were.
  int64_t right = std::min<int64_t>({int64_t(s.right) + dx, c.right, width, width + dx});
  int64_t top = std::max<int64_t>({int64_t(s.top) + dy, c.top, 0, int64_t(0) + dy});
  int64_t bottom = std::min<int64_t>({int64_t(s.bottom) + dy, c.bottom, height, height + dy});
  if (left >= right || top >= bottom) return true;
  const size_t span = size_t((right - left) * bytes_pp);
  auto move_row = [&](int64_t y) {
    // With dy = 0 source and destination share a row and may overlap, which memmove allows and
    // memcpy does not.
    std::memmove(Row(b, int32_t(y)) + left * bytes_pp, Row(b, int32_t(y - dy)) + (left - dx) * bytes_pp, span);
  };
  // Rows moving up are copied top first, rows moving down bottom first, so no source row is
  // overwritten before it is read.
  if (dy <= 0) {
    for (int64_t y = top; y < bottom; ++y) move_row(y);
  } else {
    for (int64_t y = bottom - 1; y >= top; --y) move_row(y);
  }
  return true;
}

// Scales by nearest sample and mirrors when the source and destination sizes differ in sign.
// Pixels outside either bitmap are skipped, leaving the destination as it was.
bool StretchBlt(Dc* dst, int32_t x, int32_t y, int32_t w, int32_t h, Dc* src, int32_t sx, int32_t sy, int32_t sw,
                int32_t sh) {
  if (!dst || !src || !dst->bitmap || !src->bitmap) return false;
  const Bitmap* d = dst->bitmap;
  const Bitmap* s = src->bitmap;
  PixelCopy copy = ChooseCopy(d, s);
  if (!copy) return false;
  if (dst->window) {
    // The dirty rectangle is taken before clipping, so it may reach past the window. The sums are
    // done in 64 bits and held to the 32-bit range.
    WindowRect r{x, y, int32_t(std::min<int64_t>(int64_t(x) + std::abs(int64_t(w)), INT32_MAX)),
                 int32_t(std::min<int64_t>(int64_t(y) + std::abs(int64_t(h)), INT32_MAX))};
    // A negative width covers the columns to the left of x: x = 100 and w = -30 give 70 to 100.
    if (w < 0) r = {int32_t(std::max<int64_t>(int64_t(x) + w, INT32_MIN)), r.top, x, r.bottom};
    if (h < 0) r = {r.left, int32_t(std::max<int64_t>(int64_t(y) + h, INT32_MIN)), r.right, y};
    WindowRect& u = dst->drawn;
    u = dst->drew ? WindowRect{std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
                               std::max(u.bottom, r.bottom)}
                  : r;
    dst->drew = true;
    if (IsHeadless()) {
      char line[96];
      std::snprintf(line, sizeof line, "window blit %d,%d %dx%d from %d,%d", x, y, w, h, sx, sy);
      LogCall("gdi", line);
    }
    // The strip copies of every frame: same size, 32 bits, whole rows at a time.
    if (copy == Copy32Opaque && w == sw && h == sh && w > 0 && h > 0) {
      // Only unscaled, unmirrored blocks come here; the rest go through the per-pixel loop below.
      CopyRowsOpaque(d, x, y, w, h, s, sx, sy);
      return true;
    }
  }
  // Besides having nothing to draw, a zero destination size would divide by zero in the sampling
  // below.
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return true;
  // Negative sizes mirror: normalise the destination and walk the source backwards instead.
  int64_t dx0 = x, dy0 = y, dw = w, dh = h, sx0 = sx, sy0 = sy, sw64 = sw, sh64 = sh;
  // With x = 100, w = -30, sx = 0 and sw = 30, the destination becomes 70 to 100 and the source
  // starts at 30 with width -30, so column 70 reads source column 29. If both widths were
  // negative, both turn positive and nothing is mirrored.
  if (dw < 0) {
    dx0 += dw;
    dw = -dw;
    sx0 += sw64;
    sw64 = -sw64;
  }
  if (dh < 0) {
    dy0 += dh;
    dh = -dh;
    sy0 += sh64;
    sh64 = -sh64;
  }
  int64_t dwidth = d->header.width, dheight = AbsHeight(d->header.height);
  int64_t swidth = s->header.width, sheight = AbsHeight(s->header.height);
  for (int64_t j = 0; j < dh; ++j) {
    int64_t ty = dy0 + j;
    if (ty < 0 || ty >= dheight) continue;
    // Source position of the centre of the destination pixel, nearest sample.
    int64_t fy = sh64 < 0 ? sy0 - 1 - ((2 * j + 1) * -sh64) / (2 * dh) : sy0 + ((2 * j + 1) * sh64) / (2 * dh);
    if (fy < 0 || fy >= sheight) continue;
    uint8_t* drow = Row(d, int32_t(ty));
    const uint8_t* srow = Row(s, int32_t(fy));
    for (int64_t i = 0; i < dw; ++i) {
      int64_t tx = dx0 + i;
      if (tx < 0 || tx >= dwidth) continue;
      // Stretching 2 source columns over 4 gives 0, 0, 1, 1. The backwards case starts from sx0 -
      // 1 because sx0 is then one past the last source column.
      int64_t fx = sw64 < 0 ? sx0 - 1 - ((2 * i + 1) * -sw64) / (2 * dw) : sx0 + ((2 * i + 1) * sw64) / (2 * dw);
      if (fx < 0 || fx >= swidth) continue;
      copy(d, drow, int32_t(tx), s, srow, int32_t(fx));
    }
  }
  return true;
}

bool BitBlt(Dc* dst, int32_t x, int32_t y, int32_t w, int32_t h, Dc* src, int32_t sx, int32_t sy) {
  // Mirroring is left to StretchBlt; a plain copy refuses negative sizes.
  if (w < 0 || h < 0) return false;
  return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h);
}

namespace {
// How many more window contexts GetWindowDc refuses in headless mode.
int g_failing_window_dcs = 0;
}  // namespace

namespace headless {
void FailWindowDcs(int count) { g_failing_window_dcs = count > 0 ? count : 0; }
}  // namespace headless

// Wraps the window's framebuffer without copying it, so blits land in the window's own pixels.
// Each context must be handed back through ReleaseWindowDc, which frees the wrapper and presents
// what was drawn.
Dc* GetWindowDc(Window* window) {
  ClientPixels fb = ClientFramebuffer(window);
  if (!fb.pixels) return nullptr;
  // Checked after the framebuffer, so a window without pixels does not use up a refusal.
  if (IsHeadless() && g_failing_window_dcs > 0) {
    --g_failing_window_dcs;
    LogCall("gdi", "window dc refused");
    return nullptr;
  }
  auto* b = new Bitmap;
  b->header.size = 40;
  b->header.width = fb.width;
  b->header.height = -fb.height;  // the framebuffer is stored top row first
  b->header.planes = 1;
  b->header.bit_count = 32;
  b->bits = reinterpret_cast<uint8_t*>(fb.pixels);
  // The framebuffer's stride counts pixels, while a bitmap's counts bytes.
  b->stride = uint64_t(fb.stride) * 4;
  b->borrowed = true;
  b->opaque = true;
  Dc* dc = CreateMemoryDc();
  SelectBitmap(dc, b);
  dc->window = window;
  return dc;
}

bool ReleaseWindowDc(Window* window, Dc* dc) {
  if (!dc || !dc->window || dc->window != window) return false;
  // Copied out because the context is gone by the time the rectangle is presented.
  bool drew = dc->drew;
  WindowRect drawn = dc->drawn;
  Bitmap* b = dc->bitmap;
  // The bitmap has to be deselected first, or DeleteBitmap would refuse it and the wrapper would
  // leak. Its pixels are borrowed and stay with the window.
  SelectBitmap(dc, nullptr);
  DeleteBitmap(b);
  DeleteDc(dc);
  // However many blits were made, the window is presented once, and not at all if there were none.
  if (drew) PresentClientRect(window, drawn);
  return true;
}

// Every index other than the window background gets the same light grey.
uint32_t GetSysColor(int32_t index) {
  switch (index) {
    case kColorWindow: return 0x00FFFFFF;
    default: return 0x00C0C0C0;
  }
}

}  // namespace plat
