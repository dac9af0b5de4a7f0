// Megapixels per second of the 32-bit pixel operations on an 800 x 600 frame, as one call and
// as the 640 x 8 + 160 x 8 strips of the presenter, each against its reference (memcpy, or the
// pixman operation that does the same work) in the same run; the ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pixel/dib_surface.h"
#include "pixel/ops/pixel_ops.h"
#include "platform/cpu.h"

namespace {

constexpr int kW = 800, kH = 600;

std::unique_ptr<DibSurface> Picture(int depth, int w, int h, uint32_t seed, bool with_alpha) {
  auto s = std::make_unique<DibSurface>(depth);
  s->Create(w, -h);  // top-down, so pixman can view the same rows
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = s->view().Row(y);
    for (int i = 0; i < w * depth / 8; ++i) row[i] = uint8_t(rng());
    if (depth == 32 && !with_alpha)
      for (int x = 0; x < w; ++x) row[4 * x + 3] = 0xFF;
  }
  return s;
}

pixman_image_t* View(const DibSurface& s, pixman_format_code_t format) {
  return pixman_image_create_bits(format, s.width(), s.height(), reinterpret_cast<uint32_t*>(s.view().top_row()),
                                  s.view().row_step());
}

// One frame: a single call, or the strips that the presenter draws.
void Frame(bool strips, const std::function<void(int x, int y, int w, int h)>& draw) {
  if (!strips) return draw(0, 0, kW, kH);
  for (int y = 0; y < kH; y += 8) {
    draw(0, y, 640, 8);
    draw(640, y, 160, 8);
  }
}

void Count(benchmark::State& state) {
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kW) * kH * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

struct Images {
  std::unique_ptr<DibSurface> dst = Picture(32, kW, kH, 1, false);
  std::unique_ptr<DibSurface> opaque = Picture(32, kW, kH, 2, false);
  std::unique_ptr<DibSurface> alpha = Picture(32, kW, kH, 3, true);
  std::unique_ptr<DibSurface> coverage = Picture(8, kW, kH, 4, false);
  std::unique_ptr<DibSurface> small = Picture(32, 400, 300, 5, false);
  std::unique_ptr<DibSurface> text = Picture(8, kW, kH, 6, false);
  Images() {
    // Coverage as text has it: runs of nothing and of full strokes, with antialiased edges.
    for (int y = 0; y < kH; ++y) {
      uint8_t* row = text->view().Row(y);
      for (int x = 0; x < kW; ++x) {
        bool stroke = (x / 3 + y / 5) % 4 == 0 && (y / 16) % 2 == 0;
        row[x] = !stroke ? 0 : x % 3 == 0 ? 96 : 255;
      }
    }
    // pixman wants premultiplied colour: make the alpha picture so, which changes nothing for ours.
    for (int y = 0; y < kH; ++y) {
      uint8_t* row = alpha->view().Row(y);
      for (int x = 0; x < kW; ++x)
        for (int c = 0; c < 3; ++c) row[4 * x + c] = uint8_t(row[4 * x + c] * row[4 * x + 3] / 255);
    }
  }
};

Images& Shared() {
  static Images images;
  return images;
}

void OursBench(benchmark::State& state, DrawParams params, DibSurface* src, bool strips, bool stretch) {
  Images& im = Shared();
  for (auto _ : state) {
    Frame(strips, [&](int x, int y, int w, int h) {
      Rect d{x, y, x + w, y + h};
      Rect s = stretch ? Rect{x / 2, y / 2, (x + w) / 2, (y + h) / 2} : d;
      im.dst->DrawOp(&d, src, src ? &s : nullptr, &params);
    });
    benchmark::ClobberMemory();
  }
  Count(state);
}

void MemcpyBench(benchmark::State& state, bool strips) {
  Images& im = Shared();
  for (auto _ : state) {
    Frame(strips, [&](int x, int y, int w, int h) {
      for (int r = y; r < y + h; ++r)
        std::memcpy(im.dst->view().Row(r) + 4 * x, im.opaque->view().Row(r) + 4 * x, size_t(w) * 4);
    });
    benchmark::ClobberMemory();
  }
  Count(state);
}

void PixmanBench(benchmark::State& state, pixman_op_t op, DibSurface* src, pixman_format_code_t src_format,
                 pixman_image_t* mask, pixman_format_code_t dst_format, bool strips, pixman_filter_t filter,
                 bool stretch) {
  Images& im = Shared();
  pixman_image_t* s = src ? View(*src, src_format) : pixman_image_create_solid_fill(nullptr);
  pixman_image_t* d = View(*im.dst, dst_format);
  if (stretch) {
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(s, &t);
    pixman_image_set_filter(s, filter, nullptr, 0);
  }
  for (auto _ : state) {
    Frame(strips,
          [&](int x, int y, int w, int h) { pixman_image_composite32(op, s, mask, d, x, y, x, y, x, y, w, h); });
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  Count(state);
}

// Pairs of (ours, reference) benchmark names, for the ratios printed at the end.
std::vector<std::pair<std::string, std::string>> g_pairs;

void Pair(const std::string& name, std::function<void(benchmark::State&, bool)> ours,
          std::function<void(benchmark::State&, bool)> reference, const std::string& reference_name) {
  for (bool strips : {false, true}) {
    std::string suffix = strips ? "/strips" : "/frame";
    benchmark::RegisterBenchmark((name + suffix).c_str(), [=](benchmark::State& s) { ours(s, strips); });
    if (reference)
      benchmark::RegisterBenchmark((reference_name + suffix).c_str(),
                                   [=](benchmark::State& s) { reference(s, strips); });
    g_pairs.emplace_back(name + suffix, reference_name + suffix);
  }
}

DrawParams Params(uint32_t flags, uint32_t opacity = 0, uint32_t color = 0) {
  DrawParams p;
  p.flags = flags, p.opacity = opacity, p.color = color;
  return p;
}

void RegisterAll() {
  Images& im = Shared();
  auto ours = [](DrawParams p, DibSurface* src, bool stretch = false) {
    return [=](benchmark::State& s, bool strips) { OursBench(s, p, src, strips, stretch); };
  };
  Pair("Copy", ours(Params(0), im.opaque.get()), MemcpyBench, "memcpy");

  static pixman_color_t half{0, 0, 0, 0x8080};
  static pixman_image_t* solid_mask = pixman_image_create_solid_fill(&half);
  Pair(
      "Blend.Normal128", ours(Params(kDrawOpacity, 128), im.opaque.get()),
      [&](benchmark::State& s, bool strips) {
        PixmanBench(s, PIXMAN_OP_OVER, im.opaque.get(), PIXMAN_x8r8g8b8, solid_mask, PIXMAN_x8r8g8b8, strips,
                    PIXMAN_FILTER_NEAREST, false);
      },
      "pixman.OVER.x8r8g8b8.solid_mask");
  Pair(
      "AlphaBlend.Normal", ours(Params(kDrawPerPixelWeight), im.alpha.get()),
      [&](benchmark::State& s, bool strips) {
        PixmanBench(s, PIXMAN_OP_OVER, im.alpha.get(), PIXMAN_a8r8g8b8, nullptr, PIXMAN_x8r8g8b8, strips,
                    PIXMAN_FILTER_NEAREST, false);
      },
      "pixman.OVER.a8r8g8b8");

  for (bool text : {false, true}) {
    DibSurface* mask = text ? im.text.get() : im.coverage.get();
    pixman_image_t* a8 = View(*mask, PIXMAN_a8);
    Pair(
        text ? "CoverageCompose.text" : "CoverageCompose",
        ours(Params(kDrawColorSource | kDrawCompose | kDrawPerPixelWeight, 0, 0xFF203040), mask),
        [a8](benchmark::State& s, bool strips) {
          Images& i = Shared();
          pixman_color_t c{0x2020, 0x3030, 0x4040, 0xFFFF};
          pixman_image_t* src = pixman_image_create_solid_fill(&c);
          pixman_image_t* d = View(*i.dst, PIXMAN_a8r8g8b8);
          for (auto _ : s) {
            Frame(strips, [&](int x, int y, int w, int h) {
              pixman_image_composite32(PIXMAN_OP_OVER, src, a8, d, 0, 0, x, y, x, y, w, h);
            });
            benchmark::ClobberMemory();
          }
          pixman_image_unref(src);
          pixman_image_unref(d);
          Count(s);
        },
        text ? "pixman.OVER.solid.a8_mask.text" : "pixman.OVER.solid.a8_mask");
  }

  struct ModeCase {
    const char* name;
    uint32_t mode;
    pixman_op_t op;
  } modes[] = {{"Add", kBlendAdd, PIXMAN_OP_ADD},
               {"Subtract", kBlendSubtract, PIXMAN_OP_ADD},
               {"Multiply", kBlendMultiply, PIXMAN_OP_MULTIPLY},
               {"Screen", kBlendScreen, PIXMAN_OP_SCREEN},
               {"Lighten", kBlendLighten, PIXMAN_OP_LIGHTEN},
               {"Darken", kBlendDarken, PIXMAN_OP_DARKEN}};
  for (const ModeCase& m : modes) {
    pixman_op_t op = m.op;
    std::string ref = std::string("pixman.") + (m.mode == kBlendSubtract ? "ADD(for Subtract)" : m.name);
    Pair(
        std::string("Blend.") + m.name, ours(Params(m.mode | kDrawNoShortcut), im.opaque.get()),
        [&, op](benchmark::State& s, bool strips) {
          PixmanBench(s, op, im.opaque.get(), PIXMAN_a8r8g8b8, nullptr, PIXMAN_a8r8g8b8, strips, PIXMAN_FILTER_NEAREST,
                      false);
        },
        ref);
  }

  for (bool bilinear : {false, true}) {
    pixman_filter_t filter = bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST;
    Pair(
        bilinear ? "Stretch.Bilinear" : "Stretch.Nearest",
        ours(Params(bilinear ? uint32_t(kDrawBilinear) : 0u), im.small.get(), true),
        [&, filter](benchmark::State& s, bool strips) {
          PixmanBench(s, PIXMAN_OP_SRC, Shared().small.get(), PIXMAN_a8r8g8b8, nullptr, PIXMAN_a8r8g8b8, strips, filter,
                      true);
        },
        bilinear ? "pixman.SRC.scaled.bilinear" : "pixman.SRC.scaled.nearest");
  }
}

// Keeps each run's rate so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> rate;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = r.counters.find("Mpixel/s");
      if (it != r.counters.end()) rate[r.benchmark_name()] = it->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterAll();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-28s %-36s %10s %10s %7s\n", "operation", "reference", "ours", "reference", "ratio");
  for (const auto& [ours, ref] : g_pairs) {
    if (!reporter.rate.count(ours) || !reporter.rate.count(ref)) continue;
    double a = reporter.rate[ours], b = reporter.rate[ref];
    std::printf("%-28s %-36s %10.1f %10.1f %7.2f\n", ours.c_str(), ref.c_str(), a, b, a / b);
  }
  benchmark::Shutdown();
  return 0;
}
