// PNG, TIFF and BMP decoding into packed DIBs, checked field by field, and damaged files.
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "archive/source.h"
#include "draw/picture_decoders.h"
#include "pixel/dib_surface.h"
#include "platform/call_log.h"
#include "platform/gdi.h"
#include "platform/headless/headless.h"
#include "platform/message_box.h"
#include "support/harness.h"
#include "support/picture_files.h"

namespace {

class Decoders : public support::EngineTest {};

// Bytes from one row to the next, padded to a multiple of 4: three 24-bit pixels take 9 bytes and
// occupy 12.
uint64_t Stride(const BitmapInfoHeader* h) { return plat::DibStride(h->width, h->bit_count); }

// Row y (0 = top) of a bottom-up packed DIB.
const uint8_t* DibRow(const DibBlock& dib, int y) {
  // The bottom row is stored first, so row 0 starts (height - 1) strides in. This needs a positive
  // height.
  const BitmapInfoHeader* h = dib.header();
  return dib.bits() + (h->height - 1 - y) * Stride(h);
}

// Read on a little-endian machine, the bytes blue, green, red, alpha become 0xAARRGGBB. Copying
// avoids any demand on the alignment of the block.
uint32_t Pixel32(const DibBlock& dib, int x, int y) {
  uint32_t p;
  std::memcpy(&p, DibRow(dib, y) + 4 * x, 4);
  return p;
}

// The decoded block is one complete DIB: every size it claims lies inside it.
void ExpectWholeDib(const DibBlock& dib) {
  // A failed ASSERT leaves this helper but not the calling test. The last check is an equality, so
  // spare bytes after the rows fail just as missing ones do: a 3 x 2 24-bit picture must measure
  // 40 + 0 + 12 * 2 = 64.
  ASSERT_TRUE(dib);
  DibView view;
  EXPECT_EQ(view.Attach(dib.header(), dib.size(), nullptr, 0), 1);
  const BitmapInfoHeader* h = dib.header();
  EXPECT_EQ(h->size, 40u);
  EXPECT_EQ(h->planes, 1);
  EXPECT_EQ(h->compression, 0u);
  EXPECT_EQ(dib.size(), 40 + 4 * view.color_count() + Stride(h) * h->height);
}

support::PngRecipe Png(uint32_t w, uint32_t h, int depth, int type) {
  support::PngRecipe s;
  s.width = w, s.height = h, s.bit_depth = depth, s.color_type = type;
  return s;
}

TEST_F(Decoders, PngPaletteWithAndWithoutTransparency) {
  auto s = Png(3, 2, 8, PNG_COLOR_TYPE_PALETTE);
  // Three colours: red, green and blue. The table keeps exactly these three entries and is not
  // filled up to 256.
  s.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  s.rows = {0, 1, 2, 2, 1, 0};
  auto bytes = support::EncodePngRecipe(s);
  DibBlock dib = DecodePNG(bytes.data(), bytes.size());
  ExpectWholeDib(dib);
  EXPECT_EQ(dib.header()->bit_count, 8);
  EXPECT_EQ(dib.header()->clr_used, 3u);
  EXPECT_EQ(dib.header()->height, 2) << "bottom-up";
  EXPECT_EQ(dib.colors()[0].red, 255);
  EXPECT_EQ(dib.colors()[2].blue, 255);
  EXPECT_EQ(dib.colors()[2].reserved, 0);
  EXPECT_EQ(DibRow(dib, 0)[1], 1);
  EXPECT_EQ(DibRow(dib, 1)[0], 2);

  // Two alpha values for three colours: the third counts as opaque. A palette with transparency no
  // longer fits an 8-bit DIB, so the picture comes out with 32 bits. Index 0 becomes 0x00FF0000,
  // its red kept although its alpha is 0.
  s.trns_alpha = {0, 128};
  bytes = support::EncodePngRecipe(s);
  dib = DecodePNG(bytes.data(), bytes.size());
  ExpectWholeDib(dib);
  EXPECT_EQ(dib.header()->bit_count, 32);
  EXPECT_EQ(dib.header()->clr_used, 0u);
  EXPECT_EQ(Pixel32(dib, 0, 0), 0x00FF0000u);
  EXPECT_EQ(Pixel32(dib, 1, 0), 0x8000FF00u);
  EXPECT_EQ(Pixel32(dib, 2, 0), 0xFF0000FFu);
}

TEST_F(Decoders, PngGreyDepthsKeepTheirPackingAndRamps) {
  // The grey table steps by 255 / (entries - 1): 85 for four entries, 17 for sixteen. Two-bit
  // pixels are widened to bytes but keep a four-entry table, and 16-bit samples are reduced to 8
  // bits.
  const struct {
    int depth, bit_count;
    uint32_t entries;
    std::vector<uint8_t> ramp_sample;  // entries 0, 1 and the last
  } cases[] = {
      {1, 1, 2, {0, 255, 255}}, {2, 8, 4, {0, 85, 255}},   {4, 4, 16, {0, 17, 255}},
      {8, 8, 256, {0, 1, 255}}, {16, 8, 256, {0, 1, 255}},
  };
  for (const auto& c : cases) {
    auto s = Png(33, 2, c.depth, PNG_COLOR_TYPE_GRAY);
    // File rows are packed to whole bytes: 33 one-bit pixels take (33 + 7) / 8 = 5 bytes, against
    // 8 in the DIB. The odd width makes a mix-up of the two row sizes show.
    size_t rb = (33 * size_t(c.depth) + 7) / 8;
    s.rows.assign(rb * 2, 0);
    s.rows[0] = 0xC0;  // first pixels of the top row set
    auto bytes = support::EncodePngRecipe(s);
    DibBlock dib = DecodePNG(bytes.data(), bytes.size());
    ExpectWholeDib(dib);
    EXPECT_EQ(dib.header()->bit_count, c.bit_count) << c.depth;
    EXPECT_EQ(dib.header()->clr_used, c.entries) << c.depth;
    EXPECT_EQ(dib.colors()[0].green, c.ramp_sample[0]);
    EXPECT_EQ(dib.colors()[1].green, c.ramp_sample[1]) << c.depth;
    EXPECT_EQ(dib.colors()[c.entries - 1].red, c.ramp_sample[2]) << c.depth;
    if (c.depth == 1) {
      EXPECT_EQ(Stride(dib.header()), 8u) << "33 one-bit pixels take 8 bytes";
      EXPECT_EQ(DibRow(dib, 0)[0], 0xC0);
    }
    // The top two bits of 0xC0 are the first pixel, so its value is 3.
    if (c.depth == 2) {
      EXPECT_EQ(DibRow(dib, 0)[0], 3) << "2-bit pixels become bytes 0..3";
    }
  }
}

TEST_F(Decoders, PngRgbRgbaGreyAlphaAndSixteenBits) {
  auto rgb = Png(2, 1, 8, PNG_COLOR_TYPE_RGB);
  rgb.rows = {1, 2, 3, 4, 5, 6};
  auto bytes = support::EncodePngRecipe(rgb);
  DibBlock dib = DecodePNG(bytes.data(), bytes.size());
  ExpectWholeDib(dib);
  EXPECT_EQ(dib.header()->bit_count, 24);
  // Each pixel's red and blue change places, so the row is stored as 3, 2, 1, 6, 5, 4.
  EXPECT_EQ(DibRow(dib, 0)[0], 3) << "blue first";
  EXPECT_EQ(DibRow(dib, 0)[5], 4);

  // A transparent colour adds an alpha byte: the pixel that matches 4, 5, 6 gets alpha 0 and keeps
  // its colour, the other gets 0xFF.
  rgb.trns_color = true;
  rgb.trns_r = 4, rgb.trns_g = 5, rgb.trns_b = 6;
  bytes = support::EncodePngRecipe(rgb);
  dib = DecodePNG(bytes.data(), bytes.size());
  ExpectWholeDib(dib);
  EXPECT_EQ(dib.header()->bit_count, 32);
  EXPECT_EQ(Pixel32(dib, 0, 0), 0xFF010203u);
  EXPECT_EQ(Pixel32(dib, 1, 0), 0x00040506u);

  auto rgb16 = Png(1, 1, 16, PNG_COLOR_TYPE_RGB);
  // Each sample keeps its high byte and drops the low one. Red shows the difference from rounding:
  // 0xAB00 gives 0xAB, whereas scaling by 255 / 65535 would give 0xAA.
  rgb16.rows = {0x00, 0xAB, 0x00, 0xCD, 0xFF, 0xEF};  // little-endian samples 0xAB00, 0xCD00, 0xEFFF
  bytes = support::EncodePngRecipe(rgb16);
  dib = DecodePNG(bytes.data(), bytes.size());
  ExpectWholeDib(dib);
  EXPECT_EQ(dib.header()->bit_count, 24);
  EXPECT_EQ(DibRow(dib, 0)[0], 0xEF);
  EXPECT_EQ(DibRow(dib, 0)[2], 0xAB);

  // The single grey value is repeated in blue, green and red, and the alpha is kept beside it
  // without being multiplied in.
  auto ga = Png(1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA);
  ga.rows = {0x40, 0x80};
  bytes = support::EncodePngRecipe(ga);
  dib = DecodePNG(bytes.data(), bytes.size());
  ExpectWholeDib(dib);
  EXPECT_EQ(Pixel32(dib, 0, 0), 0x80404040u);

  auto grey_trns = Png(2, 1, 8, PNG_COLOR_TYPE_GRAY);
  grey_trns.rows = {7, 9};
  grey_trns.trns_color = true;
  // The transparent colour is a grey level here: 9 matches the second pixel, which gets alpha 0,
  // while 7 stays opaque.
  grey_trns.trns_grey = 9;
  bytes = support::EncodePngRecipe(grey_trns);
  dib = DecodePNG(bytes.data(), bytes.size());
  ExpectWholeDib(dib);
  EXPECT_EQ(Pixel32(dib, 0, 0), 0xFF070707u);
  EXPECT_EQ(Pixel32(dib, 1, 0), 0x00090909u);
}

TEST_F(Decoders, InterlacedPngMatchesThePlainOne) {
  auto s = Png(9, 7, 8, PNG_COLOR_TYPE_RGB_ALPHA);
  // There are 252 bytes and 37 is odd, so no two of them are equal modulo 256, and a pixel put in
  // the wrong place by the interlace passes cannot go unnoticed.
  for (int i = 0; i < 9 * 7 * 4; ++i) s.rows.push_back(uint8_t(i * 37));
  auto plain_bytes = support::EncodePngRecipe(s);
  s.interlace = true;
  auto inter_bytes = support::EncodePngRecipe(s);
  DibBlock plain = DecodePNG(plain_bytes.data(), plain_bytes.size());
  DibBlock inter = DecodePNG(inter_bytes.data(), inter_bytes.size());
  ExpectWholeDib(plain);
  ExpectWholeDib(inter);
  ASSERT_EQ(plain.size(), inter.size());
  EXPECT_EQ(std::memcmp(plain.data(), inter.data(), plain.size()), 0);
  // Blue, green, red, alpha from the file's red, green, blue, alpha.
  EXPECT_EQ(Pixel32(plain, 0, 0), uint32_t(uint8_t(2 * 37)) | uint32_t(37) << 8 | 0u << 16 | uint32_t(111) << 24);
}

TEST_F(Decoders, DamagedPngShowsTheErrorBoxAndGivesNothing) {
  auto s = Png(4, 4, 8, PNG_COLOR_TYPE_RGB);
  s.rows.assign(48, 0x5A);
  auto bytes = support::EncodePngRecipe(s);
  // Every truncation fails cleanly (under ASan, without reading past the input).
  int boxes = 0;
  // Each failed decode may raise a message box that nobody was told to answer. The handler counts
  // those from libpng instead of letting them fail the test.
  plat::headless::SetUnexpectedHandler([&](const std::string& what) {
    if (what.find("libpng error") != std::string::npos) ++boxes;
  });
  // The last 12 bytes are the IEND chunk, which carries no pixels, so cuts inside it are left out.
  // Each cut is a vector of its own with exactly n bytes, which lets ASan catch a read past its
  // end.
  for (size_t n = 0; n < bytes.size() - 12; ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(n));
    EXPECT_FALSE(DecodePNG(cut.data(), cut.size())) << n;
  }
  EXPECT_GT(boxes, 0);
  // From here on a box without a prepared answer fails the test again, so each decode below has
  // its answer registered first.
  plat::headless::SetUnexpectedHandler([](const std::string& what) { ADD_FAILURE() << what; });

  // The signature and the IHDR chunk take 8 + 25 = 33 bytes, so 40 bytes end inside the head of
  // the next chunk. The size is known by then, but no pixel data can be read.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 40);
  person.AnswersMessageBox(plat::kIdOk, "libpng error");
  EXPECT_FALSE(DecodePNG(cut.data(), cut.size()));
  auto log = plat::TakeCallLog();
  bool found = false;
  for (auto& line : log) found = found || line.find("OnMemory:") != std::string::npos;
  EXPECT_TRUE(found);

  // A header claiming a picture far beyond the limits.
  auto big = bytes;
  // The width is a big-endian number at byte 16, after the 8-byte signature and the chunk's length
  // and type: 00 01 00 00 is 65536.
  big[16] = 0x00, big[17] = 0x01, big[18] = 0x00, big[19] = 0x00;  // width 65536
  person.AnswersMessageBox(plat::kIdOk, "libpng");
  EXPECT_FALSE(DecodePNG(big.data(), big.size()));
  person.AnswersMessageBox(plat::kIdOk, "libpng error");
  EXPECT_FALSE(DecodePNG(nullptr, 0)) << "no bytes: libpng reports a read error";
}

TEST_F(Decoders, PngFromASourceByName) {
  auto s = Png(2, 2, 8, PNG_COLOR_TYPE_RGB);
  s.rows.assign(12, 0x42);
  auto bytes = support::EncodePngRecipe(s);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the folder is opened as a source.
  std::ofstream(InFolder("pic.png"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  Source* folder = OpenFolder(program_folder().c_str());
  DibBlock dib = LoadPNGFromSource(folder, "pic.png");
  ExpectWholeDib(dib);
  EXPECT_EQ(dib.header()->bit_count, 24);
  SourceCloseAndRelease(folder);
}

support::TiffRecipe Tiff(uint32_t w, uint32_t h, uint16_t spp, uint16_t photometric) {
  support::TiffRecipe s;
  s.width = w, s.height = h, s.samples_per_pixel = spp, s.photometric = photometric;
  return s;
}

TEST_F(Decoders, TiffRgbAndRgbaStripsAreStoredBottomUp) {
  auto s = Tiff(3, 2, 3, PHOTOMETRIC_RGB);
  s.rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  // One row per strip makes the decoder place each strip by itself in the turned-over picture.
  s.rows_per_strip = 1;
  auto bytes = support::EncodeTiff(s);
  DibBlock dib = LoadTiffToDib(bytes.data(), bytes.size());
  ExpectWholeDib(dib);
  const BitmapInfoHeader* h = dib.header();
  EXPECT_EQ(h->bit_count, 24);
  EXPECT_EQ(Stride(h), 12u);
  // The size field counts plain bits without row padding, 24 * 3 * 2 / 8 = 18, while the rows
  // really take 12 * 2 = 24 bytes. Code that needs the true extent has to go by the stride.
  EXPECT_EQ(h->size_image, 24u * 3 * 2 / 8);
  EXPECT_EQ(h->x_pels_per_meter, 2834);
  EXPECT_EQ(dib.size(), 40u + 12 * 2);
  // The TIFF's first row is the DIB's last one.
  const uint8_t* last = dib.bits() + 12;
  EXPECT_EQ(last[0], 3);
  EXPECT_EQ(last[2], 1);
  // The block starts with the file's second row, 10, 11, 12, whose blue comes first.
  EXPECT_EQ(dib.bits()[0], 12);

  auto a = Tiff(2, 3, 4, PHOTOMETRIC_RGB);
  a.alpha = true;
  // Three rows in strips of two leave a last strip with a single row. Pixel (1, 2) starts at
  // sample 20, so red, green, blue and alpha are 0x14 to 0x17, giving 0x17141516 with the alpha in
  // the top byte.
  a.rows_per_strip = 2;
  for (int i = 0; i < 24; ++i) a.rows.push_back(uint8_t(i));
  bytes = support::EncodeTiff(a);
  dib = LoadTiffToDib(bytes.data(), bytes.size());
  ExpectWholeDib(dib);
  EXPECT_EQ(dib.header()->bit_count, 32);
  EXPECT_EQ(Pixel32(dib, 1, 2), 0x17141516u);
}

TEST_F(Decoders, TiffGreyAndPaletteTables) {
  auto g = Tiff(2, 1, 1, PHOTOMETRIC_MINISBLACK);
  g.rows = {10, 200};
  auto bytes = support::EncodeTiff(g);
  DibBlock dib = LoadTiffToDib(bytes.data(), bytes.size());
  ExpectWholeDib(dib);
  ASSERT_EQ(dib.header()->bit_count, 8);
  // The picture is read back through a 32-bit surface, so the test checks the grey that is shown,
  // not how the table and indices share the work. 10 shows as 0x0A and 200 as 0xC8, both opaque.
  DibSurface s(32);
  ASSERT_EQ(s.CreateFromDib(dib.header(), dib.size(), nullptr, 0), 1);
  uint32_t px[2];
  std::memcpy(px, s.view().Row(0), 8);
  EXPECT_EQ(px[0], 0xFF0A0A0Au);
  EXPECT_EQ(px[1], 0xFFC8C8C8u);

  // With white as the minimum the same sample 10 shows as 255 - 10 = 245, or 0xF5.
  g.photometric = PHOTOMETRIC_MINISWHITE;
  bytes = support::EncodeTiff(g);
  dib = LoadTiffToDib(bytes.data(), bytes.size());
  DibSurface w(32);
  ASSERT_EQ(w.CreateFromDib(dib.header(), dib.size(), nullptr, 0), 1);
  std::memcpy(px, w.view().Row(0), 8);
  EXPECT_EQ(px[0], 0xFFF5F5F5u);

  auto p = Tiff(2, 1, 1, PHOTOMETRIC_PALETTE);
  p.rows = {0, 1};
  // The map holds 256 reds, then 256 greens, then 256 blues, so entry 1's green is at 256 + 1. Its
  // 16-bit values are scaled by 255 / 65535 and cut: 32768 gives 127, where taking the high byte
  // would give 128.
  p.colormap.assign(768, 0);
  p.colormap[0] = 65535, p.colormap[256 + 1] = 65535, p.colormap[512 + 1] = 32768;
  bytes = support::EncodeTiff(p);
  dib = LoadTiffToDib(bytes.data(), bytes.size());
  ExpectWholeDib(dib);
  EXPECT_EQ(dib.colors()[0].red, 255);
  EXPECT_EQ(dib.colors()[1].green, 255);
  EXPECT_EQ(dib.colors()[1].blue, 127);
  // No value in the map is above 255 now, so it is read as an 8-bit map. Scaled like a 16-bit one,
  // 200 would fall to 0.
  p.colormap[0] = 200, p.colormap[256 + 1] = 17, p.colormap[512 + 1] = 255;
  bytes = support::EncodeTiff(p);
  dib = LoadTiffToDib(bytes.data(), bytes.size());
  EXPECT_EQ(dib.colors()[0].red, 200) << "an 8-bit map is kept as it is";
  EXPECT_EQ(dib.colors()[1].blue, 255);
}

TEST_F(Decoders, OtherTiffLayoutsGoThroughTheRgbaReader) {
  // 1-bit bilevel, 16-bit samples and planar storage all arrive as 32-bit pictures.
  auto bilevel = Tiff(10, 2, 1, PHOTOMETRIC_MINISBLACK);
  bilevel.bits_per_sample = 1;
  // Ten one-bit pixels take two bytes a row. 0x80 sets the first pixel of the top row and 0x40 the
  // second pixel of the bottom one; a set bit is white here.
  bilevel.rows = {0x80, 0x00, 0x40, 0x00};
  auto bytes = support::EncodeTiff(bilevel);
  DibBlock dib = LoadTiffToDib(bytes.data(), bytes.size());
  ExpectWholeDib(dib);
  EXPECT_EQ(dib.header()->bit_count, 32);
  EXPECT_EQ(Pixel32(dib, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel32(dib, 1, 0), 0xFF000000u);
  EXPECT_EQ(Pixel32(dib, 1, 1), 0xFFFFFFFFu);

  auto planar = Tiff(2, 1, 3, PHOTOMETRIC_RGB);
  planar.planar = PLANARCONFIG_SEPARATE;
  // The samples come plane by plane: reds 10, 11, greens 20, 21, blues 30, 31. The second pixel
  // gathers 11, 21 and 31, which is 0x0B151F.
  planar.rows = {10, 11, 20, 21, 30, 31};
  bytes = support::EncodeTiff(planar);
  dib = LoadTiffToDib(bytes.data(), bytes.size());
  ExpectWholeDib(dib);
  EXPECT_EQ(Pixel32(dib, 1, 0), 0xFF0B151Fu);

  auto deep = Tiff(1, 1, 3, PHOTOMETRIC_RGB);
  deep.bits_per_sample = 16;
  // Little-endian samples 0x8000, 0x4000 and 0xFFFF, which come down to 0x80, 0x40 and 0xFF.
  deep.rows = {0, 0x80, 0, 0x40, 0xFF, 0xFF};
  bytes = support::EncodeTiff(deep);
  dib = LoadTiffToDib(bytes.data(), bytes.size());
  ExpectWholeDib(dib);
  EXPECT_EQ(Pixel32(dib, 0, 0), 0xFF8040FFu);
}

// One 3 x 2 RGBA picture with unassociated alpha, stored in strips, in tiles and in planes, in
// four orientations: every way gives the same pixels, straight alpha, the right way up.
TEST_F(Decoders, TiffPicturesGiveTheSamePixelsHoweverTheyAreStored) {
  const uint32_t w = 3, h = 2;
  // Colours differ for every position and channel, so a swapped row, column or channel shows.
  // Alpha runs from 0x40 to 0xD0 and is never 0 or 0xFF, so colours multiplied by alpha would not
  // match either.
  auto sample = [](uint32_t x, uint32_t y, int k) {
    return uint8_t(k == 3 ? 0x40 + 0x30 * (x + y) : 10 * x + 60 * y + k);
  };
  struct Storage {
    const char* name;
    uint16_t planar;
    uint32_t tile_size;
  } storages[] = {
      {"strips", PLANARCONFIG_CONTIG, 0}, {"tiles", PLANARCONFIG_CONTIG, 16}, {"planes", PLANARCONFIG_SEPARATE, 0}};
  struct Orientation {
    uint16_t tag;
    bool from_bottom, mirrored;
  } orientations[] = {{ORIENTATION_TOPLEFT, false, false},
                      {ORIENTATION_BOTLEFT, true, false},
                      {ORIENTATION_TOPRIGHT, false, true},
                      {ORIENTATION_BOTRIGHT, true, true}};
  for (const Storage& storage : storages) {
    for (const Orientation& o : orientations) {
      SCOPED_TRACE(testing::Message() << storage.name << ", orientation " << o.tag);
      auto t = Tiff(w, h, 4, PHOTOMETRIC_RGB);
      t.alpha = true;
      t.planar = storage.planar;
      t.tile_size = storage.tile_size;
      t.orientation = o.tag;
      // Separate planes write the whole picture once per channel; the other layouts make one pass
      // and write all four channels of each pixel together.
      for (int plane = 0; plane < (storage.planar == PLANARCONFIG_SEPARATE ? 4 : 1); ++plane)
        for (uint32_t y = 0; y < h; ++y)
          for (uint32_t x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k)
              if (storage.planar != PLANARCONFIG_SEPARATE || k == plane) t.rows.push_back(sample(x, y, k));
      auto bytes = support::EncodeTiff(t);
      DibBlock dib = LoadTiffToDib(bytes.data(), bytes.size());
      ExpectWholeDib(dib);
      DibSurface surface(32);
      ASSERT_EQ(surface.CreateFromDib(dib.header(), dib.size(), nullptr, 0), 1);
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
          // The stored pixel that shows at (x, y).
          const uint32_t fx = o.mirrored ? w - 1 - x : x, fy = o.from_bottom ? h - 1 - y : y;
          // Packs the expected pixel as 0xAARRGGBB. For the orientation that is both mirrored and
          // upside down, (0, 0) shows stored pixel (2, 1): red 80, green 81, blue 82, alpha 0xD0,
          // so 0xD0505152.
          const uint32_t want = uint32_t(sample(fx, fy, 2)) | uint32_t(sample(fx, fy, 1)) << 8 |
                                uint32_t(sample(fx, fy, 0)) << 16 | uint32_t(sample(fx, fy, 3)) << 24;
          EXPECT_EQ(reinterpret_cast<const uint32_t*>(surface.view().Row(int32_t(y)))[x], want) << x << "," << y;
        }
    }
  }
}

TEST_F(Decoders, DamagedTiffGivesNothing) {
  auto s = Tiff(4, 4, 3, PHOTOMETRIC_RGB);
  s.rows.assign(48, 0x33);
  s.rows_per_strip = 2;
  auto bytes = support::EncodeTiff(s);
  plat::headless::SetUnexpectedHandler(nullptr);  // libtiff's boxes say why; the count is its own
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(n));
    DibBlock dib = LoadTiffToDib(cut.data(), cut.size());
    if (dib) ExpectWholeDib(dib);  // a cut inside unused bytes may still read
  }
  // A valid little-endian TIFF start whose first directory offset is 0x7FFFFFFF, far past these
  // eight bytes.
  std::vector<uint8_t> junk = {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_FALSE(LoadTiffToDib(junk.data(), junk.size()));
  EXPECT_FALSE(LoadTiffToDib(nullptr, 0));
  // Empties the log of the earlier failures, so an error line found below can only come from the
  // decode that follows.
  plat::TakeCallLog();
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 20);
  EXPECT_FALSE(LoadTiffToDib(cut.data(), cut.size()));
  bool boxed = false;
  for (auto& line : plat::TakeCallLog()) boxed = boxed || line.find("Error") != std::string::npos;
  EXPECT_TRUE(boxed);
}

TEST_F(Decoders, BmpHelpers) {
  // 3 x 2, 24 bits: rows of 12 bytes (9 + 3 padding).
  std::vector<uint8_t> rows(24);
  // Every byte differs, padding included, so comparing bytes also tells which row was copied.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i + 1);
  auto image = support::EncodeBmp(3, 2, 24, {}, rows);
  uint32_t offset = 0, stride = 0;
  BitmapInfoHeader info;
  // GetBmpInfo works out the size of the pixels, 12 * 2 = 24, and stores it in the image as well
  // as in info, at byte 20 of the header that follows the 14-byte file header. The image must
  // therefore be writable memory.
  ASSERT_TRUE(GetBmpInfo(image.data(), image.size(), &info, &offset, &stride));
  EXPECT_EQ(offset, 54u);
  EXPECT_EQ(stride, 12u);
  EXPECT_EQ(info.size_image, 24u);
  EXPECT_EQ(image[14 + 20], 24) << "written into the image's own header";
  EXPECT_EQ(GetDibBits(image.data(), image.size()), image.data() + 54);
  // GetDibBits takes either a whole BMP file or the bare DIB inside it. Without the file header it
  // has to find the rows from the info header, and it reaches the same address.
  EXPECT_EQ(GetDibBits(image.data() + 14, image.size() - 14), image.data() + 54) << "the same pixels as its DIB";

  // The last argument chooses the kind of bitmap. A DIB section keeps the file's rows as they are,
  // bottom-up and with padding; the other kind is converted to 32 bits and top-down.
  plat::Bitmap* section = CreateBitmapFromBmp(image.data(), image.size(), true);
  ASSERT_NE(section, nullptr);
  plat::BitmapDesc desc;
  ASSERT_TRUE(plat::GetBitmapDesc(section, &desc));
  EXPECT_TRUE(desc.dib_section);
  EXPECT_EQ(std::memcmp(desc.bits, rows.data(), rows.size()), 0);
  EXPECT_TRUE(plat::DeleteBitmap(section));
  plat::Bitmap* ddb = CreateBitmapFromBmp(image.data(), image.size(), false);
  ASSERT_NE(ddb, nullptr);
  ASSERT_TRUE(plat::GetBitmapDesc(ddb, &desc));
  uint32_t top_left;
  std::memcpy(&top_left, desc.bits, 4);
  // The file's last row starts at byte 12, with the values 13, 14 and 15, which are blue, green
  // and red of the top left pixel; the fourth byte is 0.
  EXPECT_EQ(top_left, 0x000F0E0Du) << "top row first, from the file's last row";
  plat::DeleteBitmap(ddb);

  // An 8-bit image with a 2-entry table.
  auto pal = support::EncodeBmp(2, 1, 8, {0x112233, 0x445566}, {1, 0, 0, 0});
  // The pixels follow the 14-byte file header, the 40-byte info header and two table entries of 4
  // bytes, at byte 62.
  EXPECT_EQ(GetDibBits(pal.data(), pal.size()), pal.data() + 14 + 40 + 8);

  // Damage: short images, pixels past the end, offsets past the end.
  EXPECT_FALSE(GetBmpInfo(image.data(), 20, nullptr, nullptr, nullptr));
  EXPECT_EQ(CreateBitmapFromBmp(image.data(), image.size() - 1, true), nullptr);
  auto far = image;
  // Bytes 10 and 11 are the low half of the file's pixel offset, which now points far beyond the
  // image.
  far[10] = 0xFF, far[11] = 0xFF;
  EXPECT_EQ(CreateBitmapFromBmp(far.data(), far.size(), false), nullptr);
  std::vector<uint8_t> only_headers;
  // Five file headers make 70 bytes, long enough to hold both headers, but what stands in the info
  // header's place is another file header. Length alone must not be enough to accept an image.
  for (int i = 0; i < 5; ++i) only_headers.insert(only_headers.end(), image.begin(), image.begin() + 14);
  EXPECT_EQ(GetDibBits(only_headers.data(), only_headers.size()), nullptr);
  EXPECT_EQ(GetDibBits(image.data(), 30), nullptr);
}

// Bit-field BMPs as image tools write them: masks after a 40-byte header or inside a 108- or
// 124-byte one, and rows placed by the file's pixel offset after a gap. Every BMP path reads
// the same two pixels from them.
TEST_F(Decoders, BitfieldBmpsOfEveryHeaderSizeReadTheirMasksAndPixelOffset) {
  // The first picture has no alpha mask, so its pixels come out opaque, and its full 5- and 6-bit
  // channels widen to 0xFF. The second keeps its own alpha: bytes 0, 0, 0xFF, 0x80 read as
  // 0x80FF0000.
  struct Case {
    uint16_t bit_count;
    uint32_t masks[4];
    std::vector<uint8_t> row;  // two pixels
    uint32_t left, right;      // as a 32-bit surface holds them
  } pictures[] = {
      {16, {0xF800, 0x07E0, 0x001F, 0}, {0x00, 0xF8, 0xE0, 0x07}, 0xFFFF0000u, 0xFF00FF00u},  // 5-6-5 red, green
      {32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, {0, 0, 0xFF, 0x80, 0, 0xFF, 0, 0x40}, 0x80FF0000u, 0x4000FF00u},
  };
  for (const Case& c : pictures) {
    for (uint32_t header : {40u, 108u, 124u}) {
      for (uint32_t gap : {0u, 6u}) {
        SCOPED_TRACE(testing::Message() << c.bit_count << " bits, header " << header << ", gap " << gap);
        std::vector<uint8_t> image = support::EncodeBitfieldsBmp(2, 1, c.bit_count, header, c.masks, c.row, gap);
        // The 40-byte header is followed by three 4-byte masks; the longer ones contain theirs.
        // With a gap of 6 the rows start at 14 + 40 + 12 + 6 = 72 for the short header and at 14 +
        // 124 + 6 = 144 for the longest.
        const uint32_t offset = 14 + header + (header == 40 ? 12 : 0) + gap;
        EXPECT_EQ(GetDibBits(image.data(), image.size()), image.data() + offset);

        plat::Bitmap* section = CreateBitmapFromBmp(image.data(), image.size(), true);
        ASSERT_NE(section, nullptr);
        plat::BitmapDesc desc;
        ASSERT_TRUE(plat::GetBitmapDesc(section, &desc));
        EXPECT_EQ(std::memcmp(desc.bits, c.row.data(), c.row.size()), 0);
        plat::DeleteBitmap(section);

        plat::Bitmap* ddb = CreateBitmapFromBmp(image.data(), image.size(), false);
        ASSERT_NE(ddb, nullptr);
        ASSERT_TRUE(plat::GetBitmapDesc(ddb, &desc));
        uint32_t shown[2];
        std::memcpy(shown, desc.bits, 8);
        // Only the colour is compared here; the top byte of this kind of bitmap is left open.
        EXPECT_EQ(shown[0] & 0xFFFFFF, c.left & 0xFFFFFF);
        EXPECT_EQ(shown[1] & 0xFFFFFF, c.right & 0xFFFFFF);
        plat::DeleteBitmap(ddb);

        if (gap == 0) {  // the packed DIB after the file header, copied to aligned memory
          // A bare DIB has no pixel offset field, so the rows must follow the headers directly,
          // and images with a gap are left out. The buffer is rounded up to whole 32-bit words,
          // but the calls below are given the true length.
          std::vector<uint32_t> dib((image.size() - 14 + 3) / 4);
          std::memcpy(dib.data(), image.data() + 14, image.size() - 14);
          const auto* info = reinterpret_cast<const BitmapInfoHeader*>(dib.data());
          EXPECT_EQ(GetDibBits(reinterpret_cast<const uint8_t*>(dib.data()), image.size() - 14),
                    reinterpret_cast<const uint8_t*>(dib.data()) + offset - 14);
          DibSurface surface(32);
          ASSERT_EQ(surface.CreateFromDib(info, image.size() - 14, nullptr, 0), 1);
          const auto* pixels = reinterpret_cast<const uint32_t*>(surface.view().Row(0));
          EXPECT_EQ(pixels[0], c.left);
          EXPECT_EQ(pixels[1], c.right);
        }
      }
    }
  }
  // A pixel offset inside the header or past the end places no rows.
  const uint32_t masks[4] = {0xF800, 0x07E0, 0x001F, 0};
  std::vector<uint8_t> image = support::EncodeBitfieldsBmp(2, 1, 16, 124, masks, {0, 0xF8, 0xE0, 0x07});
  // The header ends at 14 + 124 = 138, so 114 points into it. The second offset is one byte past
  // the end of the image, and neither may yield a pointer.
  for (uint32_t offset : {14u + 100u, uint32_t(image.size()) + 1}) {
    // The file keeps its pixel offset in bytes 10 to 13, which may not be aligned for a 32-bit
    // write, hence the copy.
    std::memcpy(&image[10], &offset, 4);
    EXPECT_EQ(GetDibBits(image.data(), image.size()), nullptr) << offset;
  }
}

}  // namespace
