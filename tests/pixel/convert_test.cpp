// Pixel-format conversion: every offered pair in both row orders on 4 x 4 pictures, the
// channel expansion, Luma and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pixel/dib_surface.h"
#include "pixel/dib_view.h"
#include "support/harness.h"

namespace {

// Checks pixel conversion between bitmaps of 1 to 32 bits against a slow model written out here.
// TestDib builds a bitmap in memory, Put and Get write and read single pixels at any depth, and
// Sample gives each position a value. ColorOf and Expected then say what ConvertInto should have
// written, while Offered says which pairs it accepts at all. The model reads 16-bit pixels as
// 5-5-5 only, so other channel masks are tested with fixed values.
class Converters : public support::EngineTest {};

// A DIB in one block with a view on it.
struct TestDib {
  // Declared before the view that is attached to it, so it is destroyed after the view.
  std::vector<uint8_t> block;
  DibView view;
  TestDib(int32_t w, int32_t h, int bits, bool bottom_up, uint32_t compression = 0, std::vector<uint32_t> table = {}) {
    // Without a table, an indexed picture gets one entry for each possible index: entry 2 is
    // 0x00020406 + 0x00402010 = 0x00422416.
    if (bits <= 8 && table.empty())
      for (uint32_t i = 0; i < (1u << bits); ++i) table.push_back(0x00010203u * i + 0x00402010u);
    // Compression 3 is BI_BITFIELDS: three channel masks, red, green and blue, stand behind the
    // header where a colour table would be.
    if (bits == 16 && compression == 3 && table.empty()) table = {0xF800, 0x07E0, 0x001F};
    uint64_t stride = plat::DibStride(w, bits);
    // Header, table and rows follow each other without gaps. A 4 x 4 picture of 4 bits takes 40 +
    // 64 + 16 = 120 bytes.
    block.assign(40 + 4 * table.size() + stride * h, 0);
    BitmapInfoHeader hdr;
    // A negative height in the header means that the top row is stored first.
    hdr.size = 40, hdr.width = w, hdr.height = bottom_up ? h : -h, hdr.planes = 1;
    hdr.bit_count = uint16_t(bits), hdr.compression = compression;
    // The channel masks are not colours and are not counted here.
    hdr.clr_used = bits <= 8 ? uint32_t(table.size()) : 0;
    std::memcpy(block.data(), &hdr, 40);
    if (!table.empty()) std::memcpy(block.data() + 40, table.data(), 4 * table.size());
    // EXPECT rather than ASSERT, which returns from its function and cannot be used in a
    // constructor.
    EXPECT_EQ(view.Attach(reinterpret_cast<BitmapInfoHeader*>(block.data()), block.size(), nullptr, 0), 1);
  }
};

// A value for pixel (x, y) that fits the depth.
uint32_t Sample(int bits, int x, int y) {
  uint32_t v = uint32_t(x * 7 + y * 13 + 5) * 0x01030507u;
  // A 32-bit value is returned whole, because shifting 1u by 32 would be undefined. For 4 bits,
  // pixel (0, 0) is 5 x 0x01030507 = 0x050F1923, cut to 3.
  return bits == 32 ? v : v & ((bits == 24 ? 0xFFFFFFu : (1u << bits) - 1));
}

void Put(const DibView& v, int x, int y, uint32_t value) {
  uint8_t* row = v.Row(y);
  switch (v.bit_count()) {
    // The leftmost pixel is the highest bit of its byte. The value is only or-ed in, so it has to
    // fit the depth or it would spill into its neighbours.
    case 1: row[x / 8] = uint8_t((row[x / 8] & ~(0x80 >> (x % 8))) | (value << (7 - x % 8))); break;
    // The even pixel is the high half of the byte, the odd one the low half.
    case 4: row[x / 2] = uint8_t(x % 2 ? (row[x / 2] & 0xF0) | value : (row[x / 2] & 0x0F) | value << 4); break;
    case 8: row[x] = uint8_t(value); break;
    case 16: row[2 * x] = uint8_t(value), row[2 * x + 1] = uint8_t(value >> 8); break;
    case 24:
      // The lowest byte comes first, so the order in memory is blue, green, red.
      row[3 * x] = uint8_t(value), row[3 * x + 1] = uint8_t(value >> 8), row[3 * x + 2] = uint8_t(value >> 16);
      break;
    default: std::memcpy(row + 4 * x, &value, 4);
  }
}

uint32_t Get(const DibView& v, int x, int y) {
  const uint8_t* row = v.Row(y);
  switch (v.bit_count()) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    case 8: return row[x];
    case 16: return uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
    case 24: return uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
    default: {
      uint32_t p;
      std::memcpy(&p, row + 4 * x, 4);
      return p;
    }
  }
}

uint32_t Expand5(uint32_t v) {
  // The top three bits are repeated at the bottom so that the full range is reached: 31 becomes
  // 248 | 7 = 255 and 16 becomes 128 | 4 = 132.
  v <<= 3;
  return (v | v >> 5) & 255;
}

// The colour (0xAARRGGBB) a source pixel stands for, alpha 255 unless the source is 32-bit.
uint32_t ColorOf(const DibView& v, uint32_t p) {
  switch (v.bit_count()) {
    case 1:
    case 4:
    case 8: {
      uint32_t c;
      std::memcpy(&c, v.colors() + p, 4);
      // The fourth byte of a table entry is not alpha. Entry 255 of the default table is
      // 0x0141210D, and its colour is 0xFF41210D.
      return (c & 0xFFFFFF) | 0xFF000000u;
    }
    case 16: return 0xFF000000u | Expand5(p >> 10 & 31) << 16 | Expand5(p >> 5 & 31) << 8 | Expand5(p & 31);
    case 24: return 0xFF000000u | p;
    default: return p;
  }
}

// What the destination pixel should hold for a source pixel p.
uint32_t Expected(const DibView& src, const DibView& dst, uint32_t p) {
  int s = src.bit_count(), d = dst.bit_count();
  uint32_t c = ColorOf(src, p);
  uint8_t b = uint8_t(c), g = uint8_t(c >> 8), r = uint8_t(c >> 16);
  switch (d) {
    case 32: return c;
    case 24: return c & 0xFFFFFF;
    // Packing drops the low three bits of each channel without rounding.
    case 16: return uint32_t(r >> 3) << 10 | uint32_t(g >> 3) << 5 | uint32_t(b >> 3);
    // An index is copied as it stands and not matched to the other table; only a source with
    // direct colours is turned into brightness.
    case 8: return s <= 8 ? p : Luma(b, g, r);
    default: return p;  // 4 and 1: indexes
  }
}

// Every depth converts to 8 bits and more; 4 bits can be made from 4 or 1, and 1 bit only from 1.
bool Offered(int s, int d) {
  if (d == 32 || d == 24 || d == 16 || d == 8) return true;
  if (d == 4) return s == 4 || s == 1;
  return s == 1;
}

TEST_F(Converters, EveryOfferedPairInBothRowOrders) {
  const int depths[] = {1, 4, 8, 16, 24, 32};
  for (int s : depths)
    for (int d : depths)
      for (bool src_up : {false, true})
        for (bool dst_up : {false, true}) {
          TestDib src(4, 4, s, src_up), dst(4, 4, d, dst_up);
          for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) Put(src.view, x, y, Sample(s, x, y));
          // A null rectangle means the whole source.
          int got = DibView::ConvertInto(&dst.view, 0, 0, &src.view, nullptr);
          std::string where =
              std::to_string(s) + " -> " + std::to_string(d) + (src_up ? " up" : " down") + (dst_up ? " up" : " down");
          ASSERT_EQ(got, Offered(s, d) ? 1 : 0) << where;
          // For a refused pair only the return value is checked.
          if (!got) continue;
          for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
              ASSERT_EQ(Get(dst.view, x, y), Expected(src.view, dst.view, Sample(s, x, y)))
                  << where << " at " << x << "," << y;
        }
}

TEST_F(Converters, RectanglesClipAndSubByteStartsShift) {
  // A 4-bit source read from an odd x lands in a 32-bit picture at (1, 2), clipped at its edge.
  TestDib src(4, 4, 4, true), dst(4, 4, 32, true);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) Put(src.view, x, y, Sample(4, x, y));
  // The 3 x 3 pixels land at (1, 2), where three columns but only two rows fit, so the last pixel
  // written is (3, 3), from source (3, 2).
  Rect r{1, 1, 4, 4};
  ASSERT_EQ(DibView::ConvertInto(&dst.view, 1, 2, &src.view, &r), 1);
  EXPECT_EQ(Get(dst.view, 0, 2), 0u);
  EXPECT_EQ(Get(dst.view, 1, 2), ColorOf(src.view, Sample(4, 1, 1)));
  EXPECT_EQ(Get(dst.view, 3, 3), ColorOf(src.view, Sample(4, 3, 2)));
  // A rectangle wholly outside the source leaves nothing to copy, which counts as success and not
  // as a refusal.
  Rect outside{10, 10, 12, 12};
  EXPECT_EQ(DibView::ConvertInto(&dst.view, 0, 0, &src.view, &outside), 1);

  // 4 -> 4 and 1 -> 4 refuse an odd destination x; 1 -> 1 one that is not a multiple of 8.
  TestDib d4(4, 4, 4, true), s1(16, 1, 1, true), d1(16, 1, 1, true);
  EXPECT_EQ(DibView::ConvertInto(&d4.view, 1, 0, &src.view, nullptr), 0);
  EXPECT_EQ(DibView::ConvertInto(&d4.view, 1, 0, &s1.view, nullptr), 0);
  EXPECT_EQ(DibView::ConvertInto(&d4.view, 2, 0, &src.view, nullptr), 1);
  EXPECT_EQ(DibView::ConvertInto(&d1.view, 3, 0, &s1.view, nullptr), 0);
  // 1 -> 1 from a source x that is not a multiple of 8.
  for (int x = 0; x < 16; ++x) Put(s1.view, x, 0, (x * 5 + 1) % 3 == 0);
  // Starting at bit 3, each full destination byte takes bits from two source bytes; 16 - 3 = 13
  // pixels arrive.
  Rect from3{3, 0, 16, 1};
  ASSERT_EQ(DibView::ConvertInto(&d1.view, 0, 0, &s1.view, &from3), 1);
  for (int x = 0; x < 13; ++x) EXPECT_EQ(Get(d1.view, x, 0), Get(s1.view, x + 3, 0)) << x;
}

TEST_F(Converters, SixteenBitChannelsExpandAndPack) {
  TestDib s555(2, 1, 16, true), s565(2, 1, 16, true, 3), dst(2, 1, 32, true);
  Put(s555.view, 0, 0, 0x7FFF);
  // 16 in each 5-bit channel expands to 132, which is 0x84.
  Put(s555.view, 1, 0, 16 << 10 | 16 << 5 | 16);
  ASSERT_EQ(DibView::ConvertInto(&dst.view, 0, 0, &s555.view, nullptr), 1);
  EXPECT_EQ(Get(dst.view, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Get(dst.view, 1, 0), 0xFF848484u);
  // All six green bits are set and nothing else, so green must reach the full 255.
  Put(s565.view, 0, 0, 63 << 5);
  ASSERT_EQ(DibView::ConvertInto(&dst.view, 0, 0, &s565.view, nullptr), 1);
  EXPECT_EQ(Get(dst.view, 0, 0), 0xFF00FF00u);
  // Packing into 5-6-5.
  TestDib c32(1, 1, 32, true), d565(1, 1, 16, true, 3);
  // Red 0xFF becomes 31, green 0x80 keeps six bits and becomes 32, blue 0x40 becomes 8.
  Put(c32.view, 0, 0, 0xFFFF8040u);
  ASSERT_EQ(DibView::ConvertInto(&d565.view, 0, 0, &c32.view, nullptr), 1);
  EXPECT_EQ(Get(d565.view, 0, 0), uint32_t(31 << 11 | 32 << 5 | 8));
}

TEST_F(Converters, OddMasksAndIndexesBeyondTheTableAreHarmless) {
  // Zero and over-wide masks neither loop nor shift by a negative count.
  TestDib odd(1, 1, 16, true, 3, {0, 0xFFFF, 0x8001}), dst(1, 1, 32, true);
  Put(odd.view, 0, 0, 0xFFFF);
  ASSERT_EQ(DibView::ConvertInto(&dst.view, 0, 0, &odd.view, nullptr), 1);
  // The red mask is 0, so red reads 0 even though every bit of the pixel is set; the 16-bit green
  // mask is scaled down to 255.
  EXPECT_EQ(Get(dst.view, 0, 0) & 0xFF0000, 0u);
  EXPECT_EQ(Get(dst.view, 0, 0) >> 8 & 255, 255u);
  // A two-entry palette on an 8-bit picture: index 9 reads black.
  TestDib pal(2, 1, 8, true, 0, {0x00112233, 0x00445566});
  Put(pal.view, 0, 0, 9);
  Put(pal.view, 1, 0, 1);
  TestDib d2(2, 1, 32, true);
  ASSERT_EQ(DibView::ConvertInto(&d2.view, 0, 0, &pal.view, nullptr), 1);
  EXPECT_EQ(Get(d2.view, 0, 0), 0xFF000000u);
  EXPECT_EQ(Get(d2.view, 1, 0), 0xFF445566u);
}

TEST_F(Converters, LumaWeights) {
  // The arguments come as blue, green, red. White has to give exactly 255, so the weights may lose
  // nothing in sum.
  EXPECT_EQ(Luma(255, 255, 255), 255);
  EXPECT_EQ(Luma(0, 255, 0), 149);
  EXPECT_EQ(Luma(0, 0, 0), 0);
}

TEST_F(Converters, A24BitBottomUpPictureImportsUprightAndOpaque) {
  TestDib src(3, 2, 24, true);
  Put(src.view, 0, 0, 0x112233);
  Put(src.view, 2, 1, 0x445566);
  DibSurface s(32);
  ASSERT_EQ(s.CreateFromDib(src.view.info(), src.block.size(), nullptr, 0), 1);
  EXPECT_EQ(Get(s.view(), 0, 0), 0xFF112233u);
  EXPECT_EQ(Get(s.view(), 2, 1), 0xFF445566u);
  // This pixel was not written and is 0 in the source. The import adds alpha 255, so it becomes
  // opaque black rather than transparent.
  EXPECT_EQ(Get(s.view(), 1, 1), 0xFF000000u);
}

}  // namespace
