// Test picture files made in memory.
#include "support/picture_files.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace support {
namespace {

// Builds PNG, TIFF and BMP files in byte vectors from a recipe or from plain arguments. The PNG
// and TIFF encoders hand libpng and libtiff callbacks that write into memory; PNG output is
// appended, while TIFF needs a buffer with a position because libtiff seeks back and rewrites.
// Both bring the recipe's rows to the exact size the format needs before passing them on, and
// throw std::runtime_error when the library reports a failure. The BMP encoders write their
// headers field by field through Put16 and Put32 and append the rows as given.
void PngWrite(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void PngFlush(png_structp) {}

// Bytes in one packed row. Palette and grey pictures count as one channel, and a part-filled last
// byte is rounded up: 9 pixels of 1 bit take (9 + 7) / 8 = 2 bytes.
size_t PngRowBytes(const PngRecipe& s) {
  int channels = s.color_type == PNG_COLOR_TYPE_RGB          ? 3
                 : s.color_type == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                 : s.color_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                             : 1;
  return (size_t(s.width) * channels * s.bit_depth + 7) / 8;
}

// The file that libtiff sees through the callbacks below. pos may lie past the end after a seek; a
// read there gives 0 bytes and a write fills the gap.
struct TiffBuffer {
  std::vector<uint8_t> bytes;
  uint64_t pos = 0;
};

tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t n) {
  auto* b = static_cast<TiffBuffer*>(h);
  // Guards the unsigned subtraction, which would wrap to a huge count when pos is past the end.
  uint64_t avail = b->pos < b->bytes.size() ? b->bytes.size() - b->pos : 0;
  uint64_t k = uint64_t(n) < avail ? uint64_t(n) : avail;
  std::memcpy(buf, b->bytes.data() + b->pos, size_t(k));
  b->pos += k;
  return tmsize_t(k);
}
tmsize_t TiffWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* b = static_cast<TiffBuffer*>(h);
  // Grows the file only when the write passes its end, so that rewriting an earlier part keeps
  // what follows. With 90 bytes, pos 100 and n 20 the size becomes 120, and bytes 90 to 99 are
  // zero.
  if (b->pos + uint64_t(n) > b->bytes.size()) b->bytes.resize(size_t(b->pos + uint64_t(n)));
  std::memcpy(b->bytes.data() + b->pos, buf, size_t(n));
  b->pos += uint64_t(n);
  return n;
}
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
  auto* b = static_cast<TiffBuffer*>(h);
  int64_t base = whence == SEEK_CUR ? int64_t(b->pos) : whence == SEEK_END ? int64_t(b->bytes.size()) : 0;
  // The offset is taken as signed, so a negative one moves back from the current position or the
  // end.
  b->pos = uint64_t(base + int64_t(off));
  return b->pos;
}
// Nothing to release: the buffer belongs to EncodeTiff, which still reads it after the close.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffBuffer*>(h)->bytes.size(); }
// Returning 0 says that the file can't be mapped, so libtiff reads through TiffRead instead.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

void Put16(std::vector<uint8_t>& v, uint32_t x) { v.push_back(uint8_t(x)), v.push_back(uint8_t(x >> 8)); }
// Low half first, so 0x12345678 is stored as 78 56 34 12.
void Put32(std::vector<uint8_t>& v, uint32_t x) { Put16(v, x & 0xFFFF), Put16(v, x >> 16); }

}  // namespace

std::vector<uint8_t> EncodePngRecipe(const PngRecipe& s) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("png encode failed");
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, s.width, s.height, s.bit_depth, s.color_type,
               s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // An incomplete triple at the end is dropped: 7 bytes give 2 colours.
  for (size_t i = 0; i + 2 < s.palette.size(); i += 3)
    palette.push_back({s.palette[i], s.palette[i + 1], s.palette[i + 2]});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  png_color_16 color{};
  color.gray = s.trns_grey, color.red = s.trns_r, color.green = s.trns_g, color.blue = s.trns_b;
  // The alpha table wins when a recipe sets both kinds of transparency. Either has to be set
  // before png_write_info, which writes the chunks that precede the image data.
  if (!s.trns_alpha.empty())
    png_set_tRNS(png, info, s.trns_alpha.data(), int(s.trns_alpha.size()), nullptr);
  else if (s.trns_color)
    png_set_tRNS(png, info, nullptr, 0, &color);
  png_write_info(png, info);
  if (s.bit_depth == 16) png_set_swap(png);  // the test rows hold 16-bit samples little-endian
  size_t rb = PngRowBytes(s);
  std::vector<png_bytep> rows(s.height);
  std::vector<uint8_t> data = s.rows;
  // Missing row bytes become 0 and surplus ones are cut. This must come before the row pointers
  // are taken, as resizing may move the data.
  data.resize(rb * s.height);
  for (uint32_t y = 0; y < s.height; ++y) rows[y] = data.data() + y * rb;
  // Takes the whole picture at once, so libpng can make the Adam7 passes itself when interlace is
  // set.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> EncodeTiff(const TiffRecipe& s) {
  TiffBuffer buffer;
  // The name is just a label, since all access goes through the callbacks. buffer has to stay
  // alive until TIFFClose, which still writes to it.
  TIFF* tif =
      TIFFClientOpen("test.tif", "w", &buffer, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap, TiffUnmap);
  if (!tif) throw std::runtime_error("tiff open failed");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.bits_per_sample);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.samples_per_pixel);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, s.compression);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, s.planar);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, s.orientation);
  // A TIFF is laid out in tiles or in strips, so one set of tags is written and never both.
  if (s.tile_size) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, s.tile_size);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, s.tile_size);
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.rows_per_strip ? s.rows_per_strip : s.height);
  }
  if (s.alpha) {
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  if (!s.colormap.empty()) {
    // The map is three arrays of equal length, so 768 entries for an 8-bit palette split into 256
    // red, 256 green and 256 blue.
    size_t n = s.colormap.size() / 3;
    TIFFSetField(tif, TIFFTAG_COLORMAP, s.colormap.data(), s.colormap.data() + n, s.colormap.data() + 2 * n);
  }
  // With separate planes a row holds one sample per pixel. For 8-bit RGB, 10 pixels wide, rb is 10
  // with 3 planes; with contiguous samples it is 30 with 1 plane. The total size is the same.
  uint64_t samples = s.planar == PLANARCONFIG_SEPARATE ? 1 : s.samples_per_pixel;
  size_t rb = size_t((uint64_t(s.width) * samples * s.bits_per_sample + 7) / 8);
  std::vector<uint8_t> data = s.rows;
  uint16_t planes = s.planar == PLANARCONFIG_SEPARATE ? s.samples_per_pixel : 1;
  data.resize(rb * s.height * planes);
  if (s.tile_size) {  // contiguous samples, whole bytes per pixel
    const size_t pixel = size_t(samples * s.bits_per_sample / 8), tile_row = s.tile_size * pixel;
    std::vector<uint8_t> tile(tile_row * s.tile_size);
    for (uint32_t ty = 0; ty < s.height; ty += s.tile_size)
      for (uint32_t tx = 0; tx < s.width; tx += s.tile_size) {
        // The tile buffer is reused, and tiles at the right and bottom edges are only partly
        // covered. At width 20 and tile size 16 the second tile gets columns 16 to 19, and its
        // other 12 columns must be 0, not leftovers of the tile before.
        std::fill(tile.begin(), tile.end(), uint8_t(0));
        for (uint32_t y = ty; y < std::min(s.height, ty + s.tile_size); ++y)
          for (uint32_t x = tx; x < std::min(s.width, tx + s.tile_size); ++x)
            std::memcpy(&tile[(y - ty) * tile_row + (x - tx) * pixel], &data[y * rb + x * pixel], pixel);
        if (TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0) < 0) {
          TIFFClose(tif);
          throw std::runtime_error("tiff write failed");
        }
      }
    // Closing flushes the directory into buffer, so the bytes are complete only after it.
    TIFFClose(tif);
    return buffer.bytes;
  }
  // Planes lie one after another in data, so row y of plane p starts at (p * height + y) * rb.
  for (uint16_t p = 0; p < planes; ++p)
    for (uint32_t y = 0; y < s.height; ++y)
      if (TIFFWriteScanline(tif, data.data() + (size_t(p) * s.height + y) * rb, y, p) < 0) {
        TIFFClose(tif);
        throw std::runtime_error("tiff write failed");
      }
  TIFFClose(tif);
  return buffer.bytes;
}

// The rows go in unchanged, so the caller supplies the padding to 4 bytes that BMP rows need.
std::vector<uint8_t> EncodeBmp(int32_t width, int32_t height, uint16_t bit_count, const std::vector<uint32_t>& colors,
                               const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> v;
  // Where the pixels start: file header, info header and 4 bytes per colour. With 256 colours that
  // is 14 + 40 + 1024 = 1078.
  uint32_t offset = 14 + 40 + 4 * uint32_t(colors.size());
  v.push_back('B'), v.push_back('M');
  Put32(v, offset + uint32_t(rows.size()));
  Put32(v, 0);
  Put32(v, offset);
  Put32(v, 40);
  Put32(v, uint32_t(width));
  // The cast keeps the bits of a negative height, which in a BMP means that the top row comes
  // first.
  Put32(v, uint32_t(height));
  Put16(v, 1);
  Put16(v, bit_count);
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, 2834);
  Put32(v, 2834);
  Put32(v, uint32_t(colors.size()));
  Put32(v, 0);
  for (uint32_t c : colors) Put32(v, c);
  v.insert(v.end(), rows.begin(), rows.end());
  return v;
}

std::vector<uint8_t> EncodeBitfieldsBmp(int32_t width, int32_t height, uint16_t bit_count, uint32_t header_size,
                                        const uint32_t (&masks)[4], const std::vector<uint8_t>& rows, uint32_t gap) {
  std::vector<uint8_t> v;
  // Behind a 40-byte header the three masks take 12 bytes of their own, so the pixels start at 66
  // without a gap. Larger headers contain them: 124 bytes give 14 + 124 = 138.
  const uint32_t table = header_size == 40 ? 12 : 0;
  const uint32_t offset = 14 + header_size + table + gap;
  v.push_back('B'), v.push_back('M');
  Put32(v, offset + uint32_t(rows.size()));
  Put32(v, 0);
  Put32(v, offset);
  Put32(v, header_size);
  Put32(v, uint32_t(width));
  Put32(v, uint32_t(height));
  Put16(v, 1);
  Put16(v, bit_count);
  Put32(v, 3);  // BI_BITFIELDS
  Put32(v, uint32_t(rows.size()));
  Put32(v, 2834);
  Put32(v, 2834);
  Put32(v, 0);
  Put32(v, 0);
  for (int i = 0; i < 3; ++i) Put32(v, masks[i]);  // after a 40-byte header, or its bytes 40 to 51
  // The fourth mask has a place only in the larger headers; with a 40-byte header masks[3] is
  // ignored.
  if (header_size > 40) {
    Put32(v, masks[3]);
    Put32(v, 0x73524742);           // colour space "sRGB"
    v.resize(14 + header_size, 0);  // end points, gammas and the V5 fields stay 0
  }
  // Fills the gap with a nonzero byte, so a reader that ignores the pixel offset gets visibly
  // wrong pixels. With gap 0 the size already equals offset and nothing is added.
  v.resize(offset, 0xEE);
  v.insert(v.end(), rows.begin(), rows.end());
  return v;
}

}  // namespace support
