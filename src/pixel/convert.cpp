// Pixel-format conversion between DIB views: one converter per pair of depths.
#include <cstring>

#include "pixel/clip.h"
#include "pixel/dib_view.h"
#include "pixel/rows_24_to_32.h"

namespace {

// One analysed 16-bit channel mask. A zero mask gives a channel that reads 0 and writes
// nothing; a run wider than 8 bits is read from its top 8 bits.
struct Channel {
  // The shift is the position of the mask's lowest set bit, the width the number of set bits in a
  // row from there.
  int shift = 0;
  int width = 0;
};

// Mask 0x07E0 gives shift 5 and width 6. Zero must return early, since the first loop would never
// find a set bit. Bits above a gap in the mask are not counted.
Channel Analyse(uint32_t mask) {
  Channel c;
  if (mask == 0) return c;
  while (!(mask & 1)) {
    mask >>= 1;
    ++c.shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++c.width;
  }
  return c;
}

// Widens a channel to 8 bits by repeating its top bits below itself, so full stays full: with
// width 5, 31 becomes 248 \| 7 = 255 and 20 becomes 160 \| 5 = 165.
uint32_t ExpandChannel(uint32_t pixel, Channel c) {
  if (c.width == 0) return 0;
  if (c.width >= 8) return (pixel >> (c.shift + c.width - 8)) & 255;
  // The mask with 255 drops the bits of channels lying above this one in the pixel.
  uint32_t v = ((pixel >> c.shift) << (8 - c.width)) & 255;
  return v | (v >> c.width);
}

// Keeps the top bits of the value: 165 packed to width 5 is 20 again, so a 5-bit channel survives
// being expanded and packed. Channels wider than 8 bits get zeros in their low bits.
uint32_t PackChannel(uint32_t value, Channel c) {
  if (c.width == 0) return 0;
  if (c.width >= 8) return (value << (c.width - 8)) << c.shift;
  return (value >> (8 - c.width)) << c.shift;
}

struct Masks {
  Channel red, green, blue;
};

Masks MasksOf(const DibView& v) {
  uint32_t m[3];
  if (v.Masks(m)) return {Analyse(m[0]), Analyse(m[1]), Analyse(m[2])};
  // A view that reports no masks is read and written as 5-5-5, with the top bit unused.
  return {Analyse(0x7C00), Analyse(0x03E0), Analyse(0x001F)};
}

// A colour as blue, green, red, alpha.
struct Bgra {
  uint8_t b, g, r, a;
};

// The colour table of a view with its entry count; an index beyond it reads zeros.
struct Table {
  const RgbQuad* entries;
  uint32_t count;
  Bgra operator[](uint32_t i) const {
    // The colour is black but still opaque: alpha stays 255, as for entries inside the table.
    if (i >= count) return {0, 0, 0, 255};
    return {entries[i].blue, entries[i].green, entries[i].red, 255};
  }
};

// Readers: pixel i of a row starting at x0.
struct Read32 {
  // Each reader and writer can be built from a view, even when it needs nothing from it, so that
  // ConvertPixels can create them all in the same way.
  explicit Read32(const DibView&) {}
  Bgra operator()(const uint8_t* row, int32_t, int32_t i) const {
    return {row[4 * i], row[4 * i + 1], row[4 * i + 2], row[4 * i + 3]};
  }
};
struct Read24 {
  explicit Read24(const DibView&) {}
  Bgra operator()(const uint8_t* row, int32_t, int32_t i) const {
    return {row[3 * i], row[3 * i + 1], row[3 * i + 2], 255};
  }
};
struct Read16 {
  Masks m;
  // The masks are analysed once per conversion here, not once per pixel.
  explicit Read16(const DibView& v) : m(MasksOf(v)) {}
  Bgra operator()(const uint8_t* row, int32_t, int32_t i) const {
    uint32_t p = uint32_t(row[2 * i]) | uint32_t(row[2 * i + 1]) << 8;
    return {uint8_t(ExpandChannel(p, m.blue)), uint8_t(ExpandChannel(p, m.green)), uint8_t(ExpandChannel(p, m.red)),
            255};
  }
};
// Index readers for the sub-byte and 8-bit depths; the row starts at the byte holding x0.
struct Index8 {
  uint32_t operator()(const uint8_t* row, int32_t, int32_t i) const { return row[i]; }
};
struct Index4 {
  uint32_t operator()(const uint8_t* row, int32_t x0, int32_t i) const {
    // The left pixel sits in the high nibble. With x0 = 3 the row pointer is at byte 1; i = 0
    // gives n = 1, its low nibble, and i = 1 gives the high nibble of the next byte.
    int32_t n = (x0 & 1) + i;
    uint8_t byte = row[n >> 1];
    return (n & 1) ? byte & 15 : byte >> 4;
  }
};
struct Index1 {
  uint32_t operator()(const uint8_t* row, int32_t x0, int32_t i) const {
    // The leftmost pixel is the highest bit. With x0 = 10 the row starts at byte 1 and i = 0 gives
    // n = 2, which reads bit 5.
    int32_t n = (x0 & 7) + i;
    return (row[n >> 3] >> (7 - (n & 7))) & 1;
  }
};
template <typename Index>
struct ReadTable {
  Table table;
  explicit ReadTable(const DibView& v) : table{v.colors(), v.color_count()} {}
  Bgra operator()(const uint8_t* row, int32_t x0, int32_t i) const { return table[Index()(row, x0, i)]; }
};

// Writers: pixel i of a destination row (byte-aligned destinations only).
struct Write32 {
  explicit Write32(const DibView&) {}
  void operator()(uint8_t* row, int32_t i, Bgra c) const {
    uint8_t* p = row + 4 * i;
    p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
  }
};
struct Write24 {
  explicit Write24(const DibView&) {}
  void operator()(uint8_t* row, int32_t i, Bgra c) const {
    uint8_t* p = row + 3 * i;
    p[0] = c.b, p[1] = c.g, p[2] = c.r;
  }
};
struct Write16 {
  Masks m;
  explicit Write16(const DibView& v) : m(MasksOf(v)) {}
  void operator()(uint8_t* row, int32_t i, Bgra c) const {
    // Alpha is dropped, and bits outside the three masks are written as 0.
    uint32_t p = PackChannel(c.r, m.red) | PackChannel(c.g, m.green) | PackChannel(c.b, m.blue);
    row[2 * i] = uint8_t(p);
    row[2 * i + 1] = uint8_t(p >> 8);
  }
};
struct WriteLuma {
  explicit WriteLuma(const DibView&) {}
  void operator()(uint8_t* row, int32_t i, Bgra c) const { row[i] = Luma(c.b, c.g, c.r); }
};

using Converter = int (*)(const DibView& dst, int32_t dx, uint8_t* d, const DibView& src, int32_t sx, const uint8_t* s,
                          int32_t w, int32_t h);

// Expects a rectangle already clipped by ConvertInto. Each view advances by its own row step, so
// the two may differ in padding, and only w pixels of each row are written.
template <typename Reader, typename Writer>
int ConvertPixels(const DibView& dst, int32_t, uint8_t* d, const DibView& src, int32_t sx, const uint8_t* s, int32_t w,
                  int32_t h) {
  Reader read(src);
  Writer write(dst);
  for (int32_t y = 0; y < h; ++y, d += dst.row_step(), s += src.row_step())
    for (int32_t i = 0; i < w; ++i) write(d, i, read(s, sx, i));
  return 1;
}

// 24 -> 32, the picture import the game runs most, in the fastest row form the processor has.
int Convert24To32(const DibView& dst, int32_t, uint8_t* d, const DibView& src, int32_t, const uint8_t* s, int32_t w,
                  int32_t h) {
  // The row routine is chosen on the first call and kept for the rest of the run.
  static const Row24To32 row = ChooseRow24To32();
  for (int32_t y = 0; y < h; ++y, d += dst.row_step(), s += src.row_step()) row(d, s, w);
  return 1;
}

template <int BytesPerPixel>
int CopyRows(const DibView& dst, int32_t, uint8_t* d, const DibView& src, int32_t, const uint8_t* s, int32_t w,
             int32_t h) {
  for (int32_t y = 0; y < h; ++y, d += dst.row_step(), s += src.row_step())
    std::memmove(d, s, size_t(w) * BytesPerPixel);
  return 1;
}

// Sub-byte sources into 8-bit indexes.
template <typename Index>
int IndexTo8(const DibView& dst, int32_t, uint8_t* d, const DibView& src, int32_t sx, const uint8_t* s, int32_t w,
             int32_t h) {
  // Copies the index, not the colour, so the result looks right only under a matching colour
  // table. Sources of 16 bits and more go to 8 bits as brightness instead.
  for (int32_t y = 0; y < h; ++y, d += dst.row_step(), s += src.row_step())
    for (int32_t i = 0; i < w; ++i) d[i] = uint8_t(Index()(s, sx, i));
  return 1;
}

// Into 4-bit rows, which start on a whole byte; an odd last pixel keeps the low nibble.
template <typename Index>
int IndexTo4(const DibView& dst, int32_t dx, uint8_t* d, const DibView& src, int32_t sx, const uint8_t* s, int32_t w,
             int32_t h) {
  // Nibbles are chosen by i alone, counted from the start of a byte, so an odd destination column
  // is refused before anything is written.
  if (dx & 1) return 0;
  for (int32_t y = 0; y < h; ++y, d += dst.row_step(), s += src.row_step()) {
    for (int32_t i = 0; i < w; ++i) {
      uint8_t v = uint8_t(Index()(s, sx, i) & 15);
      uint8_t& byte = d[i >> 1];
      // The other nibble is kept: with w = 3, the last pixel fills the high half of byte 1 and
      // leaves the low half alone.
      byte = (i & 1) ? uint8_t((byte & 0xF0) | v) : uint8_t((byte & 0x0F) | v << 4);
    }
  }
  return 1;
}

// 1 -> 1: the destination starts on a whole byte; a partial last byte keeps its low bits.
int Copy1To1(const DibView& dst, int32_t dx, uint8_t* d, const DibView& src, int32_t sx, const uint8_t* s, int32_t w,
             int32_t h) {
  // As with the nibbles, bit positions come from i alone, so the destination column must be a
  // multiple of 8.
  if (dx & 7) return 0;
  for (int32_t y = 0; y < h; ++y, d += dst.row_step(), s += src.row_step()) {
    for (int32_t i = 0; i < w; ++i) {
      uint8_t bit = uint8_t(Index1()(s, sx, i) << (7 - (i & 7)));
      uint8_t& byte = d[i >> 3];
      // The target bit is cleared first, since OR alone could not turn a 1 into a 0.
      byte = uint8_t((byte & ~(1u << (7 - (i & 7)))) | bit);
    }
  }
  return 1;
}

// These numbers are the rows and columns of ConverterTable, whose enum must keep the same order.
// Other depths give -1, which ConvertInto turns into a failure.
int DepthIndex(int bits) {
  switch (bits) {
    case 1: return 0;
    case 4: return 1;
    case 8: return 2;
    case 16: return 3;
    case 24: return 4;
    case 32: return 5;
    default: return -1;
  }
}

// Entry = source index * 6 + destination index; null = not offered.
struct ConverterTable {
  // Pairs not set below stay null: 4-bit output is offered from 4 and 1 bits only, 1-bit output
  // from 1 bit only.
  Converter entry[36] = {};
  ConverterTable() {
    enum { k1, k4, k8, k16, k24, k32 };
    // For example, 24 to 32 bits lands in entry 4 * 6 + 5 = 29.
    auto set = [&](int s, int d, Converter c) { entry[s * 6 + d] = c; };
    set(k32, k32, CopyRows<4>);
    set(k24, k32, Convert24To32);
    set(k16, k32, ConvertPixels<Read16, Write32>);
    set(k8, k32, ConvertPixels<ReadTable<Index8>, Write32>);
    set(k4, k32, ConvertPixels<ReadTable<Index4>, Write32>);
    set(k1, k32, ConvertPixels<ReadTable<Index1>, Write32>);
    set(k32, k8, ConvertPixels<Read32, WriteLuma>);
    set(k24, k8, ConvertPixels<Read24, WriteLuma>);
    set(k16, k8, ConvertPixels<Read16, WriteLuma>);
    set(k8, k8, CopyRows<1>);
    set(k4, k8, IndexTo8<Index4>);
    set(k1, k8, IndexTo8<Index1>);
    set(k32, k24, ConvertPixels<Read32, Write24>);
    set(k24, k24, CopyRows<3>);
    set(k16, k24, ConvertPixels<Read16, Write24>);
    set(k8, k24, ConvertPixels<ReadTable<Index8>, Write24>);
    set(k4, k24, ConvertPixels<ReadTable<Index4>, Write24>);
    set(k1, k24, ConvertPixels<ReadTable<Index1>, Write24>);
    set(k32, k16, ConvertPixels<Read32, Write16>);
    set(k24, k16, ConvertPixels<Read24, Write16>);
    set(k16, k16, ConvertPixels<Read16, Write16>);
    set(k8, k16, ConvertPixels<ReadTable<Index8>, Write16>);
    set(k4, k16, ConvertPixels<ReadTable<Index4>, Write16>);
    set(k1, k16, ConvertPixels<ReadTable<Index1>, Write16>);
    set(k4, k4, IndexTo4<Index4>);
    set(k1, k4, IndexTo4<Index1>);
    set(k1, k1, Copy1To1);
  }
};

}  // namespace

// Returns 0 when a view is missing or the conversion is not offered, and otherwise what the
// converter returns. A null src_rect means the whole source.
int DibView::ConvertInto(DibView* dst, int32_t x, int32_t y, const DibView* src, const Rect* src_rect) {
  static const ConverterTable table;  // built on the first conversion
  if (!dst || !src || !dst->info() || !src->info()) return 0;
  Rect s = src_rect ? *src_rect : Rect{0, 0, src->width(), src->height()};
  Rect d{x, y, int32_t(int64_t(x) + (int64_t(s.right) - s.left)), int32_t(int64_t(y) + (int64_t(s.bottom) - s.top))};
  Rect dclip{0, 0, dst->width(), dst->height()};
  Rect sclip{0, 0, src->width(), src->height()};
  // Clipping moves both rectangles together: x = -5 puts the destination at 0 and the source start
  // at 5. Nothing left to draw counts as success, and this is decided before the depths are looked
  // at.
  if (!ClipRectPair(&d, &s, &dclip, &sclip)) return 1;
  int si = DepthIndex(src->bit_count()), di = DepthIndex(dst->bit_count());
  if (si < 0 || di < 0) return 0;
  Converter c = table.entry[si * 6 + di];
  if (!c) return 0;
  // Rounds down to the byte holding the first pixel: column 3 at 4 bits is 12 / 8 = byte 1. The
  // column is passed on as well, so the converter can find the pixel inside that byte.
  uint8_t* dstart = dst->Row(d.top) + (int64_t(d.left) * dst->bit_count()) / 8;
  const uint8_t* sstart = src->Row(s.top) + (int64_t(s.left) * src->bit_count()) / 8;
  // Both rectangles have the same size after clipping, so the destination's width and height serve
  // for the source too.
  return c(*dst, d.left, dstart, *src, s.left, sstart, d.right - d.left, d.bottom - d.top);
}
