// Block copies with colour conversion between drawing contexts.
#include "display/dc_copy.h"

#include <algorithm>

namespace {

// Repeating the top bits in the freed low bits makes the range reach both ends: 0 stays 0, 31
// becomes 255, and 16 becomes 128 | 4 = 132.
uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }

// 0x00RRGGBB of colour-table entry i; black for an index beyond the table.
uint32_t TableRgb(const PixelSource& s, uint32_t i) {
  if (!s.colors || int32_t(i) >= s.color_count) return 0;
  const uint8_t* q = s.colors + 4 * i;
  return uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
}

// 0x00RRGGBB of a source pixel. Pixels of 1 and 4 bits fill each byte from its high bits.
uint32_t ReadRgb(const PixelSource& s, const uint8_t* row, int32_t x) {
  switch (s.bits) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it right by 5.
    case 1: return TableRgb(s, (row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4: return TableRgb(s, (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
    case 8: return TableRgb(s, row[x]);
    case 16: {
      uint32_t p = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
      // Just the exact mask 0x07E0 selects 5-6-5; another value, 0 included, is read as 5-5-5.
      if (s.green_mask == 0x07E0) return Expand5((p >> 11) & 31) << 16 | Expand6((p >> 5) & 63) << 8 | Expand5(p & 31);
      return Expand5((p >> 10) & 31) << 16 | Expand5((p >> 5) & 31) << 8 | Expand5(p & 31);
    }
    case 24: return uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    default: return uint32_t(row[4 * x + 2]) << 16 | uint32_t(row[4 * x + 1]) << 8 | row[4 * x];
  }
}

// Low colour bits are cut, not rounded, so a 5-bit value widened by Expand5 returns unchanged: 16
// becomes 132, and 132 >> 3 is 16 again.
void WriteRgb(const plat::DisplayDc& d, uint8_t* row, int32_t x, uint32_t rgb) {
  uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  switch (d.bits_per_pixel) {
    case 16: {
      uint32_t p = d.green_mask == 0x07E0 ? (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)
                                          : (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
      row[2 * x] = uint8_t(p);
      row[2 * x + 1] = uint8_t(p >> 8);
      break;
    }
    case 24: row[3 * x] = uint8_t(b), row[3 * x + 1] = uint8_t(g), row[3 * x + 2] = uint8_t(r); break;
    default:
      row[4 * x] = uint8_t(b), row[4 * x + 1] = uint8_t(g), row[4 * x + 2] = uint8_t(r), row[4 * x + 3] = 0xFF;
      break;
  }
}

bool Readable(int32_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }
bool Writable(int32_t bits) { return bits == 16 || bits == 24 || bits == 32; }

}  // namespace

PixelSource SourceOfDc(const plat::DisplayDc& dc) {
  PixelSource s;
  s.top = dc.bits;
  s.pitch = dc.pitch;
  s.width = dc.width;
  s.height = dc.height;
  s.bits = dc.bits_per_pixel;
  s.green_mask = dc.green_mask;
  return s;
}

bool CopyToDc(plat::DisplayDc& dst, int32_t x, int32_t y, int32_t w, int32_t h, const PixelSource& src, int32_t sx,
              int32_t sy) {
  // ReadRgb and WriteRgb take an unlisted depth as 32 bits in their default cases, so it has to be
  // turned away here.
  if (!dst.bits || !src.top || !Readable(src.bits) || !Writable(dst.bits_per_pixel)) return false;
  // Clip against both pictures, moving the other side along.
  int64_t left = x, top = y, sleft = sx, stop = sy, width = w, height = h;
  // With x = -3, sx = -5 and w = 10, this step gives width 7 and sleft -2; the source step then
  // gives width 5, left 2 and sleft 0. Clipping the source can only move left further right, so
  // the first step needs no repeat.
  if (left < 0) width += left, sleft -= left, left = 0;
  if (top < 0) height += top, stop -= top, top = 0;
  if (sleft < 0) width += sleft, left -= sleft, sleft = 0;
  if (stop < 0) height += stop, top -= stop, stop = 0;
  width = std::min({width, int64_t(dst.width) - left, int64_t(src.width) - sleft});
  height = std::min({height, int64_t(dst.height) - top, int64_t(src.height) - stop});
  // A block clipped away entirely counts as success; false is kept for missing pixels and
  // unsupported depths.
  if (width <= 0 || height <= 0) return true;
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* s = src.top + (stop + row) * src.pitch;
    uint8_t* d = dst.bits + (top + row) * dst.pitch;
    for (int64_t col = 0; col < width; ++col)
      WriteRgb(dst, d, int32_t(left + col), ReadRgb(src, s, int32_t(sleft + col)));
  }
  return true;
}

plat::DisplayDc WindowDc(plat::Window* window) {
  plat::ClientPixels c = plat::ClientFramebuffer(window);
  if (!c.pixels) return {};
  // The stride counts 4-byte pixels, hence the factor for a pitch in bytes. The green mask may be
  // 0 because it is consulted for 16-bit pixels alone.
  return {reinterpret_cast<uint8_t*>(c.pixels), c.width, c.height, c.stride * 4, 32, 0};
}
