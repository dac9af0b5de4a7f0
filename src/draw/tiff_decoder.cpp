// TIFF pictures from memory through libtiff, into packed bottom-up DIBs. 8-bit grey, palette,
// RGB and RGBA strips are copied as they are stored; every other layout goes through
// libtiff's RGBA reader into a 32-bit DIB. Both ways give the same pixels: the picture turned
// the right way up by its Orientation tag, and alpha as the file stores it (an unassociated
// alpha stays straight).
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "draw/picture_decoders.h"
#include "draw/swap_red_blue.h"
#include "platform/gdi.h"
#include "platform/message_box.h"

namespace {

struct TiffMemory {
  const uint8_t* start;
  uint64_t size;
  uint64_t pos;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t count) {
  auto* m = static_cast<TiffMemory*>(handle);
  uint64_t remaining = m->size - m->pos;
  if (count < 0) return 0;
  if (uint64_t(count) <= remaining) {
    std::memcpy(buffer, m->start + m->pos, size_t(count));
    m->pos += uint64_t(count);
    return count;
  }
  // A short read copies what is left and reports failure.
  if (remaining) std::memcpy(buffer, m->start + m->pos, size_t(remaining));
  m->pos = m->size;
  return 0;
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

// Positions outside the data are refused, so no later read can start past the end.
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* m = static_cast<TiffMemory*>(handle);
  __int128 base = whence == SEEK_CUR ? __int128(m->pos) : whence == SEEK_END ? __int128(m->size) : 0;
  __int128 delta = whence == SEEK_SET ? __int128(offset) : __int128(int64_t(offset));
  __int128 target = base + delta;
  if (target < 0 || target > __int128(m->size)) return toff_t(-1);
  m->pos = uint64_t(target);
  return m->pos;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<TiffMemory*>(handle)->size; }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's own boxes: "<module> Error" and "<module> Warning".
__attribute__((format(printf, 4, 0))) void ShowTiffBox(const char* module, const char* kind, uint32_t style,
                                                       const char* fmt, va_list args) {
  char caption[256];
  std::snprintf(caption, sizeof caption, "%s %s", module && *module ? module : "LIBTIFF", kind);
  char text[1024];
  std::vsnprintf(text, sizeof text, fmt, args);
  plat::ShowMessageBox(nullptr, text, caption, style);
}

__attribute__((format(printf, 4, 0))) int OnTiffError(TIFF*, void*, const char* module, const char* fmt, va_list args) {
  ShowTiffBox(module, "Error", plat::kMbIconWarning, fmt, args);
  return 1;
}

__attribute__((format(printf, 4, 0))) int OnTiffWarning(TIFF*, void*, const char* module, const char* fmt,
                                                        va_list args) {
  ShowTiffBox(module, "Warning", plat::kMbIconInformation, fmt, args);
  return 1;
}

// A block with the header filled and the colour table zeroed; every row is written in full by
// the reader (row padding included). Null when it cannot be allocated.
uint8_t* NewDib(uint32_t width, uint32_t height, int bit_count, uint32_t colors, size_t* size_out) {
  uint64_t stride = plat::DibStride(int32_t(width), bit_count);
  uint64_t size = 40 + 4 * uint64_t(colors) + stride * height;
  if (stride * height > plat::kMaxDibBytes) return nullptr;
  auto* block = static_cast<uint8_t*>(std::malloc(size_t(size)));
  if (!block) return nullptr;
  std::memset(block, 0, 40 + 4 * size_t(colors));
  plat::BitmapInfoHeader h;
  h.size = 40;
  h.width = int32_t(width);
  h.height = int32_t(height);
  h.planes = 1;
  h.bit_count = uint16_t(bit_count);
  h.size_image = uint32_t(uint64_t(bit_count) * width * height / 8);
  h.x_pels_per_meter = h.y_pels_per_meter = 2834;
  std::memcpy(block, &h, sizeof h);
  *size_out = size_t(size);
  return block;
}

// One stored row into a DIB row: grey and palette bytes as they are, RGB and RGBA with red and
// blue exchanged.
void CopyRow(uint8_t* d, const uint8_t* s, uint32_t width, uint16_t spp) {
  static const SwapRedBlueRow swap = ChooseSwapRedBlue();
  if (spp == 1)
    std::memcpy(d, s, width);
  else
    swap(d, s, width, spp);
}

// The stored bytes of an uncompressed strip straight from the file, where libtiff would read
// exactly them (the strip's count covers them and they lie inside the file); null sends the
// strip through libtiff's own read.
const uint8_t* StripInFile(TIFF* tif, const TiffMemory& file, uint32_t strip, uint64_t size) {
  int error = 0;
  const uint64_t offset = TIFFGetStrileOffsetWithErr(tif, strip, &error);
  if (error) return nullptr;
  const uint64_t count = TIFFGetStrileByteCountWithErr(tif, strip, &error);
  if (error || count < size || offset > file.size || size > file.size - offset) return nullptr;
  return file.start + offset;
}

// The pixels of a row in the opposite order.
void MirrorRow(uint8_t* row, uint32_t width, uint16_t spp) {
  for (uint32_t a = 0, b = width - 1; a < b; ++a, --b)
    for (uint16_t k = 0; k < spp; ++k) std::swap(row[size_t(a) * spp + k], row[size_t(b) * spp + k]);
}

// 8-bit samples, 1, 3 or 4 per pixel, in strips: copied row by row, placed as the Orientation
// tag says. Like libtiff's RGBA reader, the transposed orientations (5 to 8) are read as their
// untransposed pairs (1 to 4).
uint8_t* ReadStrips(TIFF* tif, const TiffMemory& file, uint32_t width, uint32_t height, uint16_t spp,
                    uint16_t photometric, uint64_t scan, size_t* size_out) {
  uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  const uint16_t pair = orientation > 4 ? uint16_t(orientation - 4) : orientation;
  const bool from_bottom = pair == ORIENTATION_BOTRIGHT || pair == ORIENTATION_BOTLEFT;
  const bool mirrored = pair == ORIENTATION_TOPRIGHT || pair == ORIENTATION_BOTRIGHT;
  const int bit_count = 8 * spp;
  const uint32_t colors = spp == 1 ? 256 : 0;
  uint32_t rps = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rps);
  if (rps == 0 || rps > height) rps = height;
  const uint64_t strip_size = uint64_t(TIFFStripSize64(tif));
  if (strip_size < uint64_t(rps) * scan || strip_size > plat::kMaxDibBytes) {
    TIFFErrorExtR(tif, "LoadTiffToDib", "Unexpected strip size");
    return nullptr;
  }
  uint8_t* block = NewDib(width, height, bit_count, colors, size_out);
  if (!block) return nullptr;
  auto* table = reinterpret_cast<plat::RgbQuad*>(block + 40);
  if (photometric == PHOTOMETRIC_PALETTE) {
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b) {
      TIFFErrorExtR(tif, "LoadTiffToDib", "Missing colormap");
      std::free(block);
      return nullptr;
    }
    bool eight_bit = true;
    for (int i = 0; i < 256; ++i) eight_bit = eight_bit && r[i] < 256 && g[i] < 256 && b[i] < 256;
    auto value = [&](uint16_t v) { return uint8_t(eight_bit ? v : uint32_t(v) * 255 / 65535); };
    for (int i = 0; i < 256; ++i) table[i] = {value(b[i]), value(g[i]), value(r[i]), 0};
  } else if (spp == 1) {
    for (int i = 0; i < 256; ++i) {
      uint8_t v = uint8_t(photometric == PHOTOMETRIC_MINISWHITE ? 255 - i : i);
      table[i] = {v, v, v, 0};
    }
  }
  // Strips stored without compression and in the usual bit order are converted from where they
  // lie in the file; libtiff reads every other one into this buffer, made at the first.
  uint16_t compression = 0, fill_order = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fill_order);
  const bool uncompressed = compression == COMPRESSION_NONE && fill_order == FILLORDER_MSB2LSB;
  uint8_t* strip = nullptr;
  const uint64_t stride = plat::DibStride(int32_t(width), bit_count);
  uint8_t* bits = block + 40 + 4 * colors;
  for (uint64_t r = 0; r < height; r += rps) {
    const uint64_t n = rps < height - r ? rps : height - r;
    const uint32_t number = TIFFComputeStrip(tif, uint32_t(r), 0);
    const uint8_t* stored = uncompressed ? StripInFile(tif, file, number, n * scan) : nullptr;
    if (!stored) {
      if (!strip && !(strip = static_cast<uint8_t*>(std::calloc(1, size_t(strip_size))))) {
        std::free(block);
        return nullptr;
      }
      const tmsize_t got = TIFFReadEncodedStrip(tif, number, strip, tmsize_t(n * scan));
      if (got == -1) {
        std::free(strip);
        std::free(block);
        return nullptr;
      }
      // A short strip leaves no stale bytes of the previous one behind.
      if (uint64_t(got) < n * scan) std::memset(strip + got, 0, size_t(n * scan - uint64_t(got)));
      stored = strip;
    }
    for (uint64_t i = 0; i < n; ++i) {
      // A bottom-up DIB: a picture stored from its top has its first row last.
      uint8_t* row = bits + (from_bottom ? r + i : height - 1 - (r + i)) * stride;
      CopyRow(row, stored + i * scan, width, spp);
      if (mirrored) MirrorRow(row, width, spp);
      std::memset(row + scan, 0, size_t(stride - scan));
    }
  }
  std::free(strip);
  return block;
}

// Any other layout libtiff can read: its RGBA image, bottom row first, into a 32-bit DIB.
uint8_t* ReadRgba(TIFF* tif, uint32_t width, uint32_t height, size_t* size_out) {
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif, message)) {
    TIFFErrorExtR(tif, "LoadTiffToDib", "%s", message);
    return nullptr;
  }
  uint8_t* block = NewDib(width, height, 32, 0, size_out);
  if (!block) return nullptr;
  auto* raster = reinterpret_cast<uint32_t*>(block + 40);
  TIFFRGBAImage image;
  if (!TIFFRGBAImageBegin(&image, tif, 0, message)) {
    TIFFErrorExtR(tif, "LoadTiffToDib", "%s", message);
    std::free(block);
    return nullptr;
  }
  // The reader premultiplies unassociated alpha through this table (value = table[alpha * 256
  // + sample]); as the identity it leaves the samples straight, as the strip copy does.
  if (image.UaToAa)
    for (uint32_t alpha = 0; alpha < 256; ++alpha)
      for (uint32_t v = 0; v < 256; ++v) image.UaToAa[alpha << 8 | v] = uint8_t(v);
  image.req_orientation = ORIENTATION_BOTLEFT;
  const int read = TIFFRGBAImageGet(&image, raster, width, height);
  TIFFRGBAImageEnd(&image);
  if (!read) {
    std::free(block);
    return nullptr;
  }
  for (uint64_t i = 0; i < uint64_t(width) * height; ++i) {
    uint32_t p = raster[i];
    raster[i] = TIFFGetB(p) | TIFFGetG(p) << 8 | TIFFGetR(p) << 16 | TIFFGetA(p) << 24;
  }
  return block;
}

}  // namespace

DibBlock LoadTiffToDib(const uint8_t* bytes, size_t size) {
  if (!bytes) return {};
  TiffMemory memory{bytes, size, 0};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return {};
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(plat::kMaxDibBytes));
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, nullptr);
  TIFF* tif = TIFFClientOpenExt("", "ru", &memory, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc, options);
  TIFFOpenOptionsFree(options);
  if (!tif) return {};

  uint32_t width = 0, height = 0;
  uint16_t bps = 1, spp = 1, photometric = 0xFFFF, planar = PLANARCONFIG_CONTIG;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);

  uint8_t* block = nullptr;
  size_t block_size = 0;
  if (width == 0 || height == 0 || width > kMaxPictureDimension || height > kMaxPictureDimension) {
    TIFFErrorExtR(tif, "LoadTiffToDib", "Unsupported image size %ux%u", unsigned(width), unsigned(height));
  } else {
    const uint64_t scan = uint64_t(TIFFScanlineSize64(tif));
    const bool grey_or_palette =
        spp == 1 && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE ||
                     photometric == PHOTOMETRIC_PALETTE);
    const bool rgb = (spp == 3 || spp == 4) && photometric == PHOTOMETRIC_RGB;
    const bool copyable = !TIFFIsTiled(tif) && planar == PLANARCONFIG_CONTIG && bps == 8 && (grey_or_palette || rgb) &&
                          scan == uint64_t(width) * spp;
    block = copyable ? ReadStrips(tif, memory, width, height, spp, photometric, scan, &block_size)
                     : ReadRgba(tif, width, height, &block_size);
  }
  TIFFClose(tif);
  if (!block) return {};
  return DibBlock(block, block_size);
}
