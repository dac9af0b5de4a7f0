// PNG encoding and decoding to memory with libpng.
#include "support/png_io.h"

#include <png.h>

#include <cstring>

namespace support {
namespace {

// Converts between 0xAARRGGBB pixels and PNG bytes in memory. EncodePng appends libpng's output to
// a vector and feeds it one reordered row at a time; DecodePng reads through a cursor and has
// libpng turn the colour types it meets into 8-bit RGBA before the pixels are packed again. Errors
// are not thrown: encoding gives an empty vector and decoding gives false.
void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Borrows the caller's bytes; pos is the next one to read.
struct ReadCursor {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

void ReadFromVector(png_structp png, png_bytep data, png_size_t length) {
  auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
  // png_error doesn't return, so the copy is never reached for a cut-off file: at pos 96 of 100
  // bytes, a request for 8 fails.
  if (cursor->pos + length > cursor->bytes->size()) png_error(png, "read past the end");
  std::memcpy(data, cursor->bytes->data() + cursor->pos, length);
  cursor->pos += length;
}

}  // namespace

std::vector<uint8_t> EncodePng(const ArgbImage& image, bool with_alpha) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, WriteToVector, nullptr);
  png_set_IHDR(png, info, uint32_t(image.width), uint32_t(image.height), 8,
               with_alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Sized for four bytes per pixel; without alpha three are filled, and libpng reads no more than
  // those.
  std::vector<uint8_t> row(size_t(image.width) * 4);
  for (int y = 0; y < image.height; ++y) {
    size_t o = 0;
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
      // PNG wants R, G, B, A in byte order: 0x80112233 becomes 11 22 33 80. Without alpha the top
      // byte is dropped and the colour stays unblended.
      row[o++] = uint8_t(p >> 16);
      row[o++] = uint8_t(p >> 8);
      row[o++] = uint8_t(p);
      if (with_alpha) row[o++] = uint8_t(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool DecodePng(const std::vector<uint8_t>& bytes, ArgbImage& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ReadCursor cursor{&bytes, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &cursor, ReadFromVector);
  png_read_info(png, info);
  // Together these calls give 4 bytes per pixel, which the loop below relies on. Palettes,
  // low-depth grey and tRNS are expanded, 16-bit samples cut to 8 and grey spread to RGB; opaque
  // alpha is added just where the picture has none.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // Applies the conversions to info, so png_get_rowbytes returns the size of a converted row and
  // not of the stored one.
  png_read_update_info(png, info);
  // out changes from here on, so after a failure in a later row it holds the new size and part of
  // the picture.
  out.width = int(png_get_image_width(png, info));
  out.height = int(png_get_image_height(png, info));
  out.pixels.assign(size_t(out.width) * size_t(out.height), 0);
  std::vector<uint8_t> row(png_get_rowbytes(png, info));
  for (int y = 0; y < out.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < out.width; ++x) {
      const uint8_t* p = &row[size_t(x) * 4];
      out.pixels[size_t(y) * size_t(out.width) + size_t(x)] =
          uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace support
