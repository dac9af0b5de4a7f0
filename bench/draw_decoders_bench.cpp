// Picture decoding against a bare libpng / libtiff read of the same file, and the 24 -> 32
// converter against memcpy of the same bytes.
#include <benchmark/benchmark.h>
#include <png.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/picture_decoders.h"
#include "pixel/dib_view.h"
#include "platform/backend.h"
#include "support/picture_files.h"

namespace {

// PngFile and TiffFile encode a picture on first request and keep it, so a decoder and its bare
// library reference get the same bytes and the encoding stays out of the timing. The benchmark
// argument picks the picture: 0 without alpha, 1 with it. The converter and its memcpy work on
// bitmap blocks built once in memory, each benchmark having its own static fixture.
constexpr uint32_t kW = 800, kH = 600;

std::vector<uint8_t> Pixels(int channels) {
  std::vector<uint8_t> rows(size_t(kW) * kH * channels);
  // The shifted term changes every 512 bytes, so the pattern does not simply repeat every 256:
  // byte 0 is 0 and byte 512 is 1.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t((i * 7) ^ (i >> 9));
  return rows;
}

const std::vector<uint8_t>& PngFile(bool alpha) {
  static std::vector<uint8_t> files[2];
  // The flag is the index, and an empty vector means that file has not been encoded yet. The
  // returned reference stays valid because the array is static.
  auto& f = files[alpha];
  if (f.empty()) {
    support::PngRecipe s;
    s.width = kW, s.height = kH, s.bit_depth = 8;
    s.color_type = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    // The channel count must agree with the colour type set above, as the rows carry no layout of
    // their own.
    s.rows = Pixels(alpha ? 4 : 3);
    f = support::EncodePngRecipe(s);
  }
  return f;
}

const std::vector<uint8_t>& TiffFile(bool alpha) {
  static std::vector<uint8_t> files[2];
  auto& f = files[alpha];
  if (f.empty()) {
    support::TiffRecipe s;
    s.width = kW, s.height = kH, s.samples_per_pixel = alpha ? 4 : 3, s.photometric = PHOTOMETRIC_RGB;
    s.alpha = alpha;
    // Sixteen rows to a strip give 38 strips for 600 rows, the last holding only 8.
    s.rows_per_strip = 16;
    s.rows = Pixels(alpha ? 4 : 3);
    f = support::EncodeTiff(s);
  }
  return f;
}

void DecodePngBench(benchmark::State& state) {
  plat::SelectBackend(plat::Backend::kHeadless);
  const auto& file = PngFile(state.range(0) != 0);
  for (auto _ : state) {
    DibBlock dib = DecodePNG(file.data(), file.size());
    benchmark::DoNotOptimize(dib.data());
  }
}

struct PngCursor {
  const uint8_t* p;
  size_t left;
};

// The reference: libpng reading the same file into one buffer, with nothing around it.
void BarePngBench(benchmark::State& state) {
  const auto& file = PngFile(state.range(0) != 0);
  for (auto _ : state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngCursor cursor{file.data(), file.size()};
    // libpng asks for its input through this callback. It must be a plain function pointer, so the
    // lambda captures nothing and finds the cursor through png_get_io_ptr.
    png_set_read_fn(png, &cursor, [](png_structp p, png_bytep out, size_t n) {
      auto* c = static_cast<PngCursor*>(png_get_io_ptr(p));
      std::memcpy(out, c->p, n);
      c->p += n, c->left -= n;
    });
    png_read_info(png, info);
    png_set_bgr(png);
    // The BGR request has to come before this update, and the row size after it, so that
    // png_get_rowbytes describes the rows as they will be delivered: 2400 bytes without alpha,
    // 3200 with it.
    png_read_update_info(png, info);
    size_t rb = png_get_rowbytes(png, info);
    std::vector<uint8_t> pixels(rb * kH);
    std::vector<png_bytep> rows(kH);
    // png_read_image wants one pointer per row, and these lay the rows end to end in a single
    // buffer.
    for (uint32_t y = 0; y < kH; ++y) rows[y] = pixels.data() + y * rb;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void DecodeTiffBench(benchmark::State& state) {
  plat::SelectBackend(plat::Backend::kHeadless);
  const auto& file = TiffFile(state.range(0) != 0);
  for (auto _ : state) {
    DibBlock dib = LoadTiffToDib(file.data(), file.size());
    benchmark::DoNotOptimize(dib.data());
  }
}

struct TiffCursor {
  const std::vector<uint8_t>* f;
  uint64_t pos;
};

// The reference: libtiff reading every strip of the same file, with nothing around it.
void BareTiffBench(benchmark::State& state) {
  const auto& file = TiffFile(state.range(0) != 0);
  for (auto _ : state) {
    TiffCursor c{&file, 0};
    // libtiff keeps the cursor's address and passes it to each callback, so the cursor must live
    // until TIFFClose. The map callback answers 0, which makes libtiff fetch the data through the
    // read callback.
    TIFF* tif = TIFFClientOpen(
        "", "r", &c,
        [](thandle_t h, void* b, tmsize_t n) -> tmsize_t {
          auto* c = static_cast<TiffCursor*>(h);
          std::memcpy(b, c->f->data() + c->pos, size_t(n));
          c->pos += uint64_t(n);
          return n;
        },
        [](thandle_t, void*, tmsize_t) -> tmsize_t { return 0; },
        [](thandle_t h, toff_t off, int whence) -> toff_t {
          auto* c = static_cast<TiffCursor*>(h);
          // The last branch serves SEEK_END, so an offset of 0 there lands on the file's size.
          // libtiff expects the new position as the answer.
          c->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? c->pos + off : c->f->size() + off;
          return c->pos;
        },
        [](thandle_t) { return 0; }, [](thandle_t h) -> toff_t { return static_cast<TiffCursor*>(h)->f->size(); },
        [](thandle_t, void**, toff_t*) { return 0; }, [](thandle_t, void*, toff_t) {});
    // The buffer holds one full decoded strip, 16 x 2400 = 38400 bytes without alpha, and is
    // reused for each strip. The shorter last one fits too.
    std::vector<uint8_t> strip(size_t(TIFFStripSize(tif)));
    // A size of -1 asks for the whole strip.
    for (uint32_t s = 0; s < TIFFNumberOfStrips(tif); ++s) TIFFReadEncodedStrip(tif, s, strip.data(), -1);
    TIFFClose(tif);
    benchmark::DoNotOptimize(strip.data());
  }
}

// 800 x 600 24-bit bottom-up source into a 32-bit picture.
struct ConvertFixture {
  std::vector<uint8_t> src_block, dst_block;
  DibView src, dst;
  ConvertFixture() {
    auto make = [](std::vector<uint8_t>& block, DibView& view, int bits) {
      // Bitmap rows are padded to whole 32-bit words: 800 pixels take 2400 bytes at 24 bits and
      // 3200 at 32, while 801 at 24 bits would need 2404.
      uint64_t stride = (uint64_t(kW) * bits + 31) / 32 * 4;
      block.assign(40 + stride * kH, 0x5A);
      BitmapInfoHeader h;
      h.size = 40, h.width = kW, h.height = kH, h.planes = 1, h.bit_count = uint16_t(bits);
      // The header is put in place before Attach, which is given the block itself. The view works
      // on the vector's memory, so the block must not be resized afterwards.
      std::memcpy(block.data(), &h, 40);
      view.Attach(reinterpret_cast<BitmapInfoHeader*>(block.data()), block.size(), nullptr, 0);
    };
    make(src_block, src, 24);
    make(dst_block, dst, 32);
  }
};

void Convert24To32Bench(benchmark::State& state) {
  static ConvertFixture f;
  for (auto _ : state) {
    DibView::ConvertInto(&f.dst, 0, 0, &f.src, nullptr);
    benchmark::DoNotOptimize(f.dst_block.data());
  }
  // Both benchmarks count the three source bytes per pixel, although the converter writes four, so
  // their rates compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 3);
}

// The reference: copying the same 24-bit bytes.
void Memcpy24Bench(benchmark::State& state) {
  static ConvertFixture f;
  for (auto _ : state) {
    // One copy covers all the pixels because 2400-byte rows need no padding, and the 32-bit block
    // is larger than the bytes copied into it.
    std::memcpy(f.dst_block.data() + 40, f.src_block.data() + 40, size_t(kW) * 3 * kH);
    benchmark::DoNotOptimize(f.dst_block.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 3);
}

}  // namespace

BENCHMARK(DecodePngBench)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BarePngBench)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeTiffBench)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BareTiffBench)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Convert24To32Bench)->Unit(benchmark::kMicrosecond);
BENCHMARK(Memcpy24Bench)->Unit(benchmark::kMicrosecond);
