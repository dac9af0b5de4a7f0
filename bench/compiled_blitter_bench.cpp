// The generated blitter on an 800 x 600 frame against the pixel operation that draws the same
// thing and against a plain C++ loop of the same arithmetic, in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "pixel/dib_surface.h"
#include "pixel/jit/compiled_blitter.h"
#include "pixel/ops/blend_tables.h"
#include "pixel/ops/pixel_ops.h"
#include "platform/backend.h"

namespace {

// Each BLIT_CASE times one drawing twice, through CompiledBlitter and through a PixelOps member,
// and the unscaled cases add PlainLoop with the same flags. All of them draw into the one
// destination that TheFrame creates on first use, so a run starts from the pixels the previous one
// left. The opacity is 160 throughout. A call that returns zero or false ends its benchmark with
// an error instead of a time.
constexpr int kW = 800, kH = 600;

struct Frame {
  DibSurface dst{32}, src{32}, half{32};
  Frame() {
    plat::SelectBackend(plat::Backend::kHeadless);
    dst.Create(kW, kH);
    src.Create(kW, kH);
    half.Create(kW / 2, kH / 2);
    uint32_t x = 12345;
    for (DibSurface* s : {&dst, &src, &half})
      for (int y = 0; y < s->height(); ++y)
        for (int i = 0; i < s->width(); ++i) {
          x = x * 1103515245u + 12345u;
          // The shift clears the top three bits, so the top byte, which PlainLoop reads as alpha,
          // starts between 0 and 31.
          uint32_t v = x >> 3;
          std::memcpy(s->view().Row(y) + 4 * i, &v, 4);
        }
  }
};

Frame& TheFrame() {
  // The frame is never deleted, so its surfaces last until the process ends.
  static Frame* frame = new Frame;
  return *frame;
}

using Op = int (PixelOps::*)(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*);

void SetRate(benchmark::State& state) {
  state.counters["pixels"] =
      benchmark::Counter(double(kW) * kH * double(state.iterations()), benchmark::Counter::kIsRate);
}

DrawParams Params(uint32_t flags) {
  DrawParams p;
  p.flags = flags;
  p.opacity = 160;
  return p;
}

void Generated(benchmark::State& state, uint32_t flags, bool scaled) {
  Frame& f = TheFrame();
  // One blitter serves the whole loop, so anything it keeps between calls is reused by later
  // iterations.
  CompiledBlitter blitter;
  const DrawParams p = Params(0x80000000u | flags);
  for (auto _ : state) {
    // The rectangles are passed by non-const pointer, so each iteration starts with fresh ones.
    Rect d{0, 0, kW, kH};
    // The scaled case reads the 400 x 300 surface and doubles it in both directions.
    Rect s{0, 0, scaled ? kW / 2 : kW, scaled ? kH / 2 : kH};
    if (!blitter.Run(&f.dst, &d, scaled ? &f.half : &f.src, &s, &p)) state.SkipWithError("refused");
  }
  SetRate(state);
}

// The 32-bit pixel operation that draws the same.
void Operation(benchmark::State& state, uint32_t flags, bool scaled, Op op) {
  Frame& f = TheFrame();
  PixelOps* ops = PixelOpsForDepth(32);
  const DrawParams p = Params(flags);
  for (auto _ : state) {
    Rect d{0, 0, kW, kH};
    Rect s{0, 0, scaled ? kW / 2 : kW, scaled ? kH / 2 : kH};
    if (!(ops->*op)(&f.dst, &d, scaled ? &f.half : &f.src, &s, &p)) state.SkipWithError("refused");
  }
  SetRate(state);
}

// A plain loop of the same-size arithmetic: Normal or Multiply by opacity, by source alpha
// times opacity, or composed over the destination alpha.
void PlainLoop(benchmark::State& state, uint32_t flags) {
  Frame& f = TheFrame();
  const int op = 160;
  const bool per_pixel = flags & kDrawPerPixelWeight, compose = flags & kDrawCompose;
  const bool multiply = (flags & kDrawBlendMask) == kBlendMultiply;
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y) {
      uint32_t* d = reinterpret_cast<uint32_t*>(f.dst.view().Row(y));
      const uint32_t* s = reinterpret_cast<const uint32_t*>(f.src.view().Row(y));
      for (int x = 0; x < kW; ++x) {
        const uint32_t sp = s[x], dp = d[x];
        const int da = int(dp >> 24);
        // Per-pixel weight multiplies the source's alpha by the opacity through the table.
        // Composing without it looks up the opacity with itself, and otherwise the opacity is used
        // alone.
        int a = per_pixel ? MulTable[op][sp >> 24] : compose ? MulTable[op][op] : op;
        uint32_t alpha = dp & 0xFF000000u;
        if (compose) {
          // The new alpha needs the weight as it was before the next line replaces it.
          alpha = uint32_t(OverAlphaTable[da][a]) << 24;
          a = OverWeightTable[da][a];
        }
        const int w = WeightTable[a].lane[0];
        uint32_t out = alpha;
        for (int c = 0; c < 24; c += 8) {
          int sc = int(sp >> c & 0xFF), dc = int(dp >> c & 0xFF);
          if (multiply) {
            // The step up by one for results from 128 makes up for dividing by 256: 255 x 255
            // gives 254, then 255, so white times white stays white.
            int q = (sc * dc) >> 8;
            sc = q + (q >= 128);
          }
          // The channel moves from destination towards source by w/256: from 100 towards 200 with
          // w = 128 gives 150. The difference may be negative, so the arithmetic is signed.
          out |= uint32_t(dc + (((sc - dc) * w) >> 8)) << c;
        }
        d[x] = out;
      }
    }
    benchmark::ClobberMemory();
  }
  SetRate(state);
}

// The same name goes to both benchmarks, so their results pair up in a report, and op is pasted
// into a pointer to the PixelOps member.
#define BLIT_CASE(name, flags, scaled, op)           \
  BENCHMARK_CAPTURE(Generated, name, flags, scaled); \
  BENCHMARK_CAPTURE(Operation, name, flags, scaled, &PixelOps::op);

BLIT_CASE(normal_opacity, 0x10u, false, Blend)
BENCHMARK_CAPTURE(PlainLoop, normal_opacity, 0x10u);
BLIT_CASE(multiply_opacity, 0x13u, false, Blend)
BENCHMARK_CAPTURE(PlainLoop, multiply_opacity, 0x13u);
BLIT_CASE(alpha_blend, 0x810u, false, AlphaBlend)
BENCHMARK_CAPTURE(PlainLoop, alpha_blend, 0x810u);
BLIT_CASE(alpha_compose, 0x830u, false, AlphaCompose)
BENCHMARK_CAPTURE(PlainLoop, alpha_compose, 0x830u);
// This case has no PlainLoop partner, since that loop reads source and destination at the same
// size.
BLIT_CASE(bilinear_alpha_blend_2x, 0x2810u, true, AlphaBlend)

}  // namespace
