// TIFF strips of 8-bit samples, converted straight from the file where they are stored
// uncompressed and through libtiff's read where they are not, against a DIB a reference builds
// byte by byte from the stored rows: random sizes (rows with and without padding), strip
// heights, sample counts, orientations, compressions and colour maps.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <random>
#include <vector>

#include "draw/picture_decoders.h"
#include "platform/gdi.h"
#include "support/harness.h"
#include "support/picture_files.h"

namespace {

class TiffStrips : public support::EngineTest {};

// The packed DIB the decoder must give for the recipe.
std::vector<uint8_t> ReferenceDib(const support::TiffRecipe& s) {
  const uint32_t spp = s.samples_per_pixel, w = s.width, h = s.height;
  const int bits = int(8 * spp);
  // Only one-sample pictures carry a colour table, 256 entries of 4 bytes between the header and
  // the rows.
  const uint32_t colors = spp == 1 ? 256 : 0;
  const uint64_t stride = plat::DibStride(int32_t(w), bits);
  // Filled with zeros, so the row padding and the fourth byte of each colour entry are expected to
  // be 0.
  std::vector<uint8_t> dib(40 + 4 * colors + stride * h, 0);
  plat::BitmapInfoHeader header;
  header.size = 40, header.width = int32_t(w), header.height = int32_t(h), header.planes = 1;
  // The image size counts pixel bits without row padding: 5 x 2 pixels of 24 bits give 30,
  // although the two padded rows take 32 bytes.
  header.bit_count = uint16_t(bits), header.size_image = uint32_t(uint64_t(bits) * w * h / 8);
  header.x_pels_per_meter = header.y_pels_per_meter = 2834;
  std::memcpy(dib.data(), &header, 40);
  if (spp == 1) {
    // One entry of 256 or more makes the whole map count as 16-bit, and each value is then scaled
    // down: 65535 gives 255 and 32768 gives 127. Otherwise the values are used as they are.
    bool eight_bit = true;
    for (uint16_t v : s.colormap) eight_bit = eight_bit && v < 256;
    for (uint32_t i = 0; i < 256; ++i) {
      uint8_t* entry = &dib[40 + 4 * i];
      if (s.photometric == PHOTOMETRIC_PALETTE) {
        auto value = [&](uint16_t v) { return uint8_t(eight_bit ? v : uint32_t(v) * 255 / 65535); };
        // The map holds all reds, then all greens, then all blues, while a DIB colour entry starts
        // with blue.
        entry[0] = value(s.colormap[512 + i]), entry[1] = value(s.colormap[256 + i]), entry[2] = value(s.colormap[i]);
      } else {
        entry[0] = entry[1] = entry[2] = uint8_t(s.photometric == PHOTOMETRIC_MINISWHITE ? 255 - i : i);
      }
    }
  }
  // Orientations 5 to 8 are treated as 1 to 4, so 6 acts as 2 (top right). Width and height are
  // never swapped.
  const uint16_t pair = s.orientation > 4 ? uint16_t(s.orientation - 4) : s.orientation;
  const bool from_bottom = pair == ORIENTATION_BOTRIGHT || pair == ORIENTATION_BOTLEFT;
  const bool mirrored = pair == ORIENTATION_TOPRIGHT || pair == ORIENTATION_BOTRIGHT;
  uint8_t* rows = dib.data() + 40 + 4 * colors;
  for (uint32_t y = 0; y < h; ++y) {
    // The positive header height means the bottom row comes first: with h = 4, stored row 0 lands
    // in DIB row 3, or in row 0 when the file counts from the bottom.
    uint8_t* row = rows + (from_bottom ? y : h - 1 - y) * stride;
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = &s.rows[(size_t(y) * w + x) * spp];
      uint8_t* q = row + size_t(mirrored ? w - 1 - x : x) * spp;
      if (spp == 1) {
        q[0] = p[0];
      } else {
        q[0] = p[2], q[1] = p[1], q[2] = p[0];
        if (spp == 4) q[3] = p[3];
      }
    }
  }
  return dib;
}

TEST_F(TiffStrips, EveryStripLayoutGivesTheReferenceDib) {
  // The fixed seed gives the same 300 recipes on each run, so a failing round can be repeated.
  std::mt19937 random(5109);
  const uint16_t compressions[] = {COMPRESSION_NONE, COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_LZW,
                                   COMPRESSION_ADOBE_DEFLATE};
  const uint16_t greys[] = {PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_PALETTE};
  for (int round = 0; round < 300; ++round) {
    support::TiffRecipe s;
    s.width = 1 + random() % 90, s.height = 1 + random() % 24;
    s.samples_per_pixel = uint16_t(std::vector<uint16_t>{1, 3, 4}[random() % 3]);
    s.photometric = s.samples_per_pixel == 1 ? greys[random() % 3] : uint16_t(PHOTOMETRIC_RGB);
    s.alpha = s.samples_per_pixel == 4;
    s.rows_per_strip = uint32_t(random() % (s.height + 1));
    s.orientation = uint16_t(1 + random() % 8);
    s.compression = compressions[random() % std::size(compressions)];
    s.rows.resize(size_t(s.width) * s.height * s.samples_per_pixel);
    // At least a quarter of the bytes are zero.
    for (uint8_t& b : s.rows) b = uint8_t(random() % 4 == 0 ? 0 : random());  // runs for the packers
    if (s.photometric == PHOTOMETRIC_PALETTE) {
      // Narrow maps stay below 256 and wide ones use the full 16 bits, which exercises both
      // branches of the reference's colour conversion.
      const bool wide = random() % 2;
      for (int i = 0; i < 768; ++i) s.colormap.push_back(uint16_t(wide ? random() : random() % 256));
    }
    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << ", " << s.samples_per_pixel
                                    << " samples, rows per strip " << s.rows_per_strip << ", orientation "
                                    << s.orientation << ", compression " << s.compression);
    const std::vector<uint8_t> file = support::EncodeTiff(s);
    DibBlock dib = LoadTiffToDib(file.data(), file.size());
    ASSERT_TRUE(dib);
    const std::vector<uint8_t> want = ReferenceDib(s);
    // Compares the whole block, so header, colour table and padding must match as well as the
    // pixels.
    ASSERT_EQ(std::vector<uint8_t>(dib.data(), dib.data() + dib.size()), want);
  }
}

}  // namespace
