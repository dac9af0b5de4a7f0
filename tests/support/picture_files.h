// Picture files made in code for the decoder tests: PNG of any colour type and depth (through
// libpng), TIFF in strips or tiles (through libtiff, into memory) and BMP (by hand).
#pragma once

#include <cstdint>
#include <vector>

namespace support {

struct PngRecipe {
  uint32_t width = 0, height = 0;
  int bit_depth = 8;
  int color_type = 0;  // PNG_COLOR_TYPE_*
  bool interlace = false;
  std::vector<uint8_t> rows;        // packed rows as libpng expects them, top row first
  std::vector<uint8_t> palette;     // r, g, b triples
  std::vector<uint8_t> trns_alpha;  // palette alphas
  bool trns_color = false;          // tRNS with the colour below (grey / RGB)
  uint16_t trns_grey = 0, trns_r = 0, trns_g = 0, trns_b = 0;
};
std::vector<uint8_t> EncodePngRecipe(const PngRecipe& recipe);

struct TiffRecipe {
  uint32_t width = 0, height = 0;
  uint16_t bits_per_sample = 8;
  uint16_t samples_per_pixel = 1;
  uint16_t photometric = 1;     // PHOTOMETRIC_*
  uint32_t rows_per_strip = 0;  // 0: one strip
  uint16_t compression = 1;     // COMPRESSION_*
  uint16_t planar = 1;
  bool alpha = false;              // the last sample is unassociated alpha
  uint16_t orientation = 1;        // ORIENTATION_*
  uint32_t tile_size = 0;          // 0: strips; else square tiles of this size (a multiple of 16)
  std::vector<uint8_t> rows;       // packed rows, top row first (all planes after another when planar)
  std::vector<uint16_t> colormap;  // red, green, blue arrays after each other
};
std::vector<uint8_t> EncodeTiff(const TiffRecipe& recipe);

// A BMP file image: "BM" file header, 40-byte info header, colour entries, bottom-up rows.
std::vector<uint8_t> EncodeBmp(int32_t width, int32_t height, uint16_t bit_count, const std::vector<uint32_t>& colors,
                               const std::vector<uint8_t>& rows_bottom_up);

// A BI_BITFIELDS BMP file image of 16 or 32 bits as image tools write them: a 40-byte info
// header followed by the three masks, or a 108- or 124-byte header that holds the masks (and an
// alpha mask); gap bytes between the header and the rows, which the file's pixel offset skips.
std::vector<uint8_t> EncodeBitfieldsBmp(int32_t width, int32_t height, uint16_t bit_count, uint32_t header_size,
                                        const uint32_t (&masks)[4], const std::vector<uint8_t>& rows_bottom_up,
                                        uint32_t gap = 0);

}  // namespace support
