// PNG and TIFF encoders over memory buffers.
#include "demogen/picture_files.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <stdexcept>

namespace demogen {

namespace {

// Encodes a canvas as PNG or TIFF entirely in memory. libpng only hands over bytes in sequence, so
// PngWrite just appends them to the output vector. libtiff also moves back to fill in earlier
// parts, so it gets a MemoryFile with a position and a full set of file procedures. Both encoders
// turn a library failure into a runtime_error after releasing the library's objects.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void PngFlush(png_structp) {}

// Replaces libpng's default handler, which prints warnings to stderr.
void PngWarning(png_structp, png_const_charp) {}

// libtiff's client procedures over a growing buffer.
struct MemoryFile {
  std::vector<uint8_t> data;
  toff_t position = 0;
};

tsize_t TiffRead(thandle_t h, tdata_t buffer, tsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  // Signed arithmetic: a position past the end gives a negative count, which reads as end of file.
  tsize_t n = std::min<tsize_t>(size, tsize_t(f->data.size()) - tsize_t(f->position));
  if (n <= 0) return 0;
  std::memcpy(buffer, f->data.data() + f->position, size_t(n));
  f->position += toff_t(n);
  return n;
}

tsize_t TiffWrite(thandle_t h, tdata_t buffer, tsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  // Grows only when the write passes the end: 20 bytes at position 90 of 100 make 110. A write
  // inside the data leaves the size alone, and a gap left by a seek is filled with zeros.
  if (f->position + toff_t(size) > f->data.size()) f->data.resize(f->position + toff_t(size));
  std::memcpy(f->data.data() + f->position, buffer, size_t(size));
  f->position += toff_t(size);
  return size;
}

toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  if (whence == SEEK_CUR)
    f->position += offset;
  else if (whence == SEEK_END)
    f->position = f->data.size() + offset;
  else
    f->position = offset;
  return f->position;
}

// Nothing to close: the MemoryFile belongs to EncodeTiff, which still needs its data afterwards.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<MemoryFile*>(h)->data.size(); }
// Returning 0 says that mapping is not available, so libtiff uses the read procedure.
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

}  // namespace

std::vector<uint8_t> EncodePng(const Canvas& canvas) {
  std::vector<uint8_t> rgba = canvas.ToRgba8();
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Covers both failures, as info is also null when png could not be made.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng does not start");
  }
  // libpng reports an error by jumping back here; nothing that needs destroying is made after.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng cannot write the picture");
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, png_uint_32(canvas.width()), png_uint_32(canvas.height()), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < canvas.height(); ++y) png_write_row(png, &rgba[size_t(y) * canvas.width() * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> EncodeTiff(const Canvas& canvas) {
  std::vector<uint8_t> rgba = canvas.ToRgba8();
  MemoryFile file;
  TIFF* tiff =
      TIFFClientOpen("thumbnail", "w", &file, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap, TiffUnmap);
  if (!tiff) throw std::runtime_error("libtiff does not start");
  const uint32_t width = uint32_t(canvas.width()), height = uint32_t(canvas.height());
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  // Three samples per pixel: the alpha byte is left out and the colours are not blended with any
  // background.
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // The default strip size is worked out from the width and sample tags, so those have to be set
  // first.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  std::vector<uint8_t> row(size_t(width) * 3);
  bool ok = true;
  for (uint32_t y = 0; y < height && ok; ++y) {
    for (uint32_t x = 0; x < width; ++x) std::memcpy(&row[x * 3], &rgba[(size_t(y) * width + x) * 4], 3);
    // The first failed row ends the loop, but the throw waits until TIFFClose has released the
    // handle.
    ok = TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
  }
  // Closing writes out the remaining data and the directory, so file.data is complete only after
  // this call.
  TIFFClose(tiff);
  if (!ok) throw std::runtime_error("libtiff cannot write the thumbnail");
  return file.data;
}

}  // namespace demogen
