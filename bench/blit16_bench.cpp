// Pixels per second of every 16-bit blit on an 800 x 600 surface, plain against MMX, with memcpy of the
// same rows as the reference for Copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "blit16/blit_routines.h"
#include "blit16/blit_tables.h"
#include "blit16/fill.h"

namespace {

// BlitBench and FillBench call a routine directly on whole surfaces of pseudo-random pixels,
// without a surface class in between. The initialiser of kRegistered runs before main and adds the
// blit cases by looping over the two routine tables, while the fills and the memcpy are registered
// by macros. Each run builds its own Surfaces before the timed loop, and the destination keeps
// what the previous iteration drew.
constexpr uint32_t kWidth = 800, kHeight = 600;
// The pitch is in bytes: 800 pixels of two bytes make 1600.
constexpr int32_t kPitch = kWidth * 2;

struct Surfaces {
  std::vector<uint16_t> dest, src, mask;
  Surfaces() : dest(kWidth * kHeight), src(kWidth * kHeight), mask(kWidth * kHeight) {
    uint32_t x = 12345;
    for (size_t i = 0; i < src.size(); ++i) {
      // The unsigned product wraps, which the generator relies on. Three different shifts of one
      // state give three different pictures, the same on each run.
      x = x * 1103515245 + 12345;
      src[i] = uint16_t(x >> 8);
      dest[i] = uint16_t(x >> 12);
      mask[i] = uint16_t(x >> 16);
    }
  }
};

void SetRate(benchmark::State& state) {
  state.counters["pixels"] =
      benchmark::Counter(double(kWidth) * kHeight * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BlitBench(benchmark::State& state, BlitRoutine routine, BlitParams params) {
  InitBlitTables();
  Surfaces s;
  for (auto _ : state) {
    routine(s.dest.data(), s.src.data(), s.mask.data(), kWidth, &params, kPitch, kPitch, kPitch, kHeight);
    benchmark::ClobberMemory();
  }
  SetRate(state);
}

void BM_Memcpy(benchmark::State& state) {
  Surfaces s;
  for (auto _ : state) {
    for (uint32_t y = 0; y < kHeight; ++y) std::memcpy(&s.dest[y * kWidth], &s.src[y * kWidth], kWidth * 2);
    benchmark::ClobberMemory();
  }
  SetRate(state);
}
BENCHMARK(BM_Memcpy);

void FillBench(benchmark::State& state, void (*fill)(uint16_t*, uint32_t, int32_t, uint16_t, uint32_t)) {
  Surfaces s;
  for (auto _ : state) {
    fill(s.dest.data(), kWidth, kPitch, 0x1234, kHeight);
    benchmark::ClobberMemory();
  }
  SetRate(state);
}
BENCHMARK_CAPTURE(FillBench, Fill16, Fill16);
BENCHMARK_CAPTURE(FillBench, Fill16MMX, Fill16MMX);

struct Variant {
  const char* name;
  uint32_t flags;  // added to the op
  uint8_t level;
};

// MarkSrc without a filter, a keyed MarkInvert, and Brightness above level 32 (the companion).
const bool kRegistered = [] {
  for (uint32_t op = 0; op < 14; ++op) {
    std::vector<Variant> variants = {{"MarkSrc", 0, 16}, {"MarkInvert/KeySkipColour", 0x30 | 0x40000, 16}};
    // Only op 1 gets a third variant, so there are 14 x 2 + 1 = 29 cases, each registered plain
    // and MMX.
    if (op == 1) variants.push_back({"MarkSrc/level48", 0, 48});
    for (const Variant& v : variants) {
      BlitParams p;
      p.flags = op | v.flags;
      p.level = v.level;
      p.keyColour = 0x1234;
      p.andColour = 0xFC1F;
      for (int mmx = 0; mmx < 2; ++mmx) {
        std::string name = std::string("Blit16") + (mmx ? "Mmx_" : "_") + kBlitOpNames[op] + "/" + v.name;
        // The low byte of the flags picks the routine: op 1 with 0x30 gives entry 0x31. The
        // 0x40000 bit lies above it, so it reaches the routine only through the parameters.
        BlitRoutine r = (mmx ? g_blitRoutinesMmx : g_blitRoutines)[p.flags & 0xFF];
        benchmark::RegisterBenchmark(name.c_str(), BlitBench, r, p);
      }
    }
  }
  return true;
}();

}  // namespace
