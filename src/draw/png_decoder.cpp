// PNG pictures from memory through libpng, into packed bottom-up DIBs.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "draw/picture_decoders.h"
#include "platform/gdi.h"
#include "platform/message_box.h"

namespace {

// Everything the decode allocates lives here, outside the setjmp scope, so the error path can
// free it; nothing in the scope has a destructor.
struct PngJob {
  const uint8_t* cursor;
  size_t remaining;
  // The packed DIB under construction; the caller frees it after a failure and hands it to the
  // DibBlock after success.
  uint8_t* block;
  size_t block_size;
  png_bytep* rows;
};

// A null message shows as empty text, and snprintf cuts anything that would overrun the buffer.
void ShowLibpngBox(png_const_charp message, const char* caption, uint32_t style) {
  char text[1024];
  std::snprintf(text, sizeof text, "%s\n\nOnMemory:\n", message ? message : "");
  plat::ShowMessageBox(nullptr, text, caption, style);
}

void OnError(png_structp, png_const_charp message) {
  ShowLibpngBox(message, "libpng error", plat::kMbIconError);
  // Returning lets libpng jump back to the decode's error point.
}

// Unlike an error, a warning returns to libpng and decoding goes on.
void OnWarning(png_structp, png_const_charp message) { ShowLibpngBox(message, "libpng warning", plat::kMbIconWarning); }

// A request past the end is an error of its own: libpng never sees stale bytes.
void OnRead(png_structp png, png_bytep out, size_t count) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  // With 5 bytes left and 8 asked for, 5 are copied and the error below ends the decode.
  size_t n = count < job->remaining ? count : job->remaining;
  if (n) std::memcpy(out, job->cursor, n);
  job->cursor += n;
  job->remaining -= n;
  if (n < count) png_error(png, "Read Error");
}

// The decode proper; false after a libpng error (the job holds what must be freed).
bool Decode(png_structp png, png_infop info, PngJob* job) {
  // Every later png_error or png_longjmp lands here with a nonzero value. The buffers are recorded
  // in the job rather than in locals, whose changed values would be indeterminate after the jump.
  if (setjmp(png_jmpbuf(png))) return false;
  // Set before png_read_info, so an oversized header is refused while it is being read.
  png_set_user_limits(png, kMaxPictureDimension, kMaxPictureDimension);
  png_set_chunk_malloc_max(png, 16u << 20);
  png_set_read_fn(png, job, OnRead);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, color_type = 0;
  if (!png_get_IHDR(png, info, &width, &height, &depth, &color_type, nullptr, nullptr, nullptr)) return false;
  const int file_depth = depth;
  // A DIB has no 16-bit samples or standard 2-bit format, so both become one byte per sample;
  // depths 1 and 4 stay packed.
  if (depth == 16) png_set_strip_16(png);
  if (depth == 2) png_set_packing(png);
  if (depth == 16 || depth == 2) depth = 8;

  // A colour table cannot carry the transparency, so pictures with tRNS expand to 32-bit pixels.
  const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  int bit_count = 32;
  uint32_t entries = 0;
  png_colorp palette = nullptr;
  int palette_count = 0;
  bool grey_ramp = false;
  switch (color_type) {
    case PNG_COLOR_TYPE_PALETTE:
      if (trns) {
        png_set_palette_to_rgb(png);
        png_set_tRNS_to_alpha(png);
      } else {
        if (!png_get_PLTE(png, info, &palette, &palette_count) || palette_count <= 0) png_error(png, "Missing PLTE");
        bit_count = depth;
        entries = uint32_t(palette_count);
      }
      break;
    case PNG_COLOR_TYPE_GRAY:
      if (trns) {
        png_set_gray_to_rgb(png);
        png_set_tRNS_to_alpha(png);
      } else {
        bit_count = depth;
        // A 16-bit picture is read as 8 bits, so its ramp has 256 entries.
        entries = file_depth == 16 ? 256 : 1u << file_depth;
        grey_ramp = true;
      }
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: png_set_gray_to_rgb(png); break;
    case PNG_COLOR_TYPE_RGB:
      if (trns) {
        png_set_tRNS_to_alpha(png);
      } else {
        bit_count = 24;
      }
      break;
    default: break;
  }
  // DIB pixels store blue first; indexed rows hold no colours to swap.
  if (bit_count >= 24) png_set_bgr(png);
  png_set_interlace_handling(png);
  // Makes the row size reflect the transformations, so they must all be requested before this
  // call.
  png_read_update_info(png, info);

  const uint64_t stride = plat::DibStride(int32_t(width), bit_count);
  // libpng writes this many bytes through each row pointer, so a larger row would run into its
  // neighbour or past the block.
  if (png_get_rowbytes(png, info) > stride) png_error(png, "Unexpected row size");
  const uint64_t pixel_bytes = stride * height;
  if (pixel_bytes > plat::kMaxDibBytes) png_error(png, "Image too large");
  job->block_size = size_t(40 + 4 * uint64_t(entries) + pixel_bytes);
  // Zeroed memory keeps the row padding defined, as libpng fills only the pixel bytes.
  job->block = static_cast<uint8_t*>(std::calloc(1, job->block_size));
  job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  // Takes the common error exit without a message box; DecodePNG frees whichever allocation
  // succeeded.
  if (!job->block || !job->rows) png_longjmp(png, 1);

  plat::BitmapInfoHeader header;
  header.size = 40;
  header.width = int32_t(width);
  header.height = int32_t(height);
  header.planes = 1;
  header.bit_count = uint16_t(bit_count);
  header.clr_used = entries;
  std::memcpy(job->block, &header, sizeof header);
  auto* colors = reinterpret_cast<plat::RgbQuad*>(job->block + 40);
  for (uint32_t i = 0; i < entries; ++i) {
    if (grey_ramp) {
      // Spreads the ramp from black to white: 4 entries give 0, 85, 170 and 255, which scales the
      // unpacked 2-bit samples 0 to 3.
      uint8_t v = uint8_t(i * 255 / (entries - 1));
      colors[i] = {v, v, v, 0};
    } else {
      colors[i] = {palette[i].blue, palette[i].green, palette[i].red, 0};
    }
  }
  uint8_t* bits = job->block + 40 + 4 * size_t(entries);
  // PNG rows come top first and DIB rows bottom first: with height 3, row 0 points at bits + 2 *
  // stride.
  for (png_uint_32 i = 0; i < height; ++i) job->rows[i] = bits + size_t(height - 1 - i) * size_t(stride);
  png_read_image(png, job->rows);
  std::free(job->rows);
  // Cleared because png_read_end can still fail, and DecodePNG frees this pointer on both paths.
  job->rows = nullptr;
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

DibBlock DecodePNG(const uint8_t* bytes, size_t size) {
  // Null input counts as zero bytes, so the first read fails through OnRead.
  PngJob job{bytes, bytes ? size : 0, nullptr, 0, nullptr};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return {};
  }
  bool ok = Decode(png, info, &job);
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(job.rows);
  if (!ok) {
    std::free(job.block);
    return {};
  }
  return DibBlock(job.block, job.block_size);
}
