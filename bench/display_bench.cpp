// Surface16 blits and fills of a whole 800 x 600 surface through the dispatch (clipping, the
// parameter copy and the dirty rectangle included), plain against MMX, with memcpy of the same
// rows as the reference for Copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "blit16/blit_routines.h"
#include "blit16/blit_tables.h"
#include "display/surface16.h"

namespace {

// Each run creates its own three surfaces, chooses plain or MMX through SetUseMmx, and then
// repeats one Surface16 call. That choice is state shared by the whole process, so it is made
// before the loop and put back afterwards. The initialiser of kRegistered adds the 14 x 2 = 28
// blit benchmarks before main, and macros add the fills and the memcpy reference.
constexpr int32_t kWidth = 800, kHeight = 600;

struct Surfaces {
  Surface16* dest = new Surface16;
  Surface16* src = new Surface16;
  Surface16* mask = new Surface16;
  Surfaces() {
    dest->Create(kWidth, kHeight, 0);
    src->Create(kWidth, kHeight, 0);
    mask->Create(kWidth, kHeight, 0);
    uint32_t x = 12345;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t i = 0; i < kWidth; ++i) {
        // One generator state feeds all three surfaces through different shifts, so they differ
        // from each other but repeat from run to run.
        x = x * 1103515245 + 12345;
        *src->PixelAddress(i, y) = uint16_t(x >> 8);
        *dest->PixelAddress(i, y) = uint16_t(x >> 12);
        *mask->PixelAddress(i, y) = uint16_t(x >> 16);
      }
  }
  ~Surfaces() {
    // The surfaces are given up through Release rather than delete.
    dest->Release();
    src->Release();
    mask->Release();
  }
};

void SetRate(benchmark::State& state) {
  // An iteration counts as 0.48 million pixels, and kIsRate divides the total by the elapsed time.
  state.counters["Mpixel"] =
      benchmark::Counter(double(kWidth) * kHeight * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_SurfaceBlt(benchmark::State& state, uint32_t op, int mmx) {
  InitBlitTables();
  SetUseMmx(mmx);
  Surfaces s;
  BlitParams p;
  p.flags = op;
  p.level = 16;
  // The parameters only point at the mask, so the surfaces must outlive the loop.
  p.maskSurface = s.mask;
  for (auto _ : state) {
    s.dest->Blt(0, 0, s.src, nullptr, nullptr, &p);
    benchmark::ClobberMemory();
  }
  SetRate(state);
  // Leaving the switch at 1 keeps a plain run from turning MMX off for the benchmarks after it.
  SetUseMmx(1);
}

void BM_Memcpy(benchmark::State& state) {
  Surfaces s;
  for (auto _ : state) {
    // Rows are copied one at a time through PixelAddress, so nothing is assumed about the distance
    // between them.
    for (int32_t y = 0; y < kHeight; ++y)
      std::memcpy(s.dest->PixelAddress(0, y), s.src->PixelAddress(0, y), kWidth * 2);
    benchmark::ClobberMemory();
  }
  SetRate(state);
}
BENCHMARK(BM_Memcpy);

void BM_SurfaceFill(benchmark::State& state, int mmx) {
  InitBlitTables();
  SetUseMmx(mmx);
  Surfaces s;
  for (auto _ : state) {
    s.dest->Fill(nullptr, 0x1234, 0);
    benchmark::ClobberMemory();
  }
  SetRate(state);
  SetUseMmx(1);
}
BENCHMARK_CAPTURE(BM_SurfaceFill, Plain, 0);
BENCHMARK_CAPTURE(BM_SurfaceFill, Mmx, 1);

const bool kRegistered = [] {
  for (uint32_t op = 0; op < 14; ++op)
    for (int mmx = 0; mmx < 2; ++mmx) {
      std::string name = std::string("BM_SurfaceBlt/") + kBlitOpNames[op] + (mmx ? "/Mmx" : "/Plain");
      benchmark::RegisterBenchmark(name.c_str(), BM_SurfaceBlt, op, mmx);
    }
  return true;
}();

}  // namespace
