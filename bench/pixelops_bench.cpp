// Megapixels per second of the 32-bit pixel operations, each against its reference (memcpy, or
// the pixman operation that does the same work) in the same run: the blends at 64 x 64,
// 256 x 256, 800 x 600 and 1600 x 1200 as one call, and at 800 x 600 also as the 640 x 8 +
// 160 x 8 strips of the presenter; the 2x stretches at 800 x 600. The table of ratios printed
// at the end takes the medians when the run has repetitions (--benchmark_repetitions=3).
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

namespace {

struct Size {
  int w, h;
  std::string Name() const { return std::to_string(w) + "x" + std::to_string(h); }
};
constexpr Size kBlendSizes[] = {{64, 64}, {256, 256}, {800, 600}, {1600, 1200}};
constexpr Size kFrame = {800, 600};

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

// The pictures of one size. The destination is opaque, or for one case of random alpha (put
// back before each pass, outside the timing); the stretches read a source of half the size.
struct Images {
  std::unique_ptr<DibSurface> dst, mixed, mixed_start, opaque, alpha, coverage, text, half_opaque, half_alpha;
  explicit Images(Size z)
      : dst(Picture(32, z.w, z.h, 1, false)),
        mixed(Picture(32, z.w, z.h, 8, true)),
        mixed_start(Picture(32, z.w, z.h, 8, true)),
        opaque(Picture(32, z.w, z.h, 2, false)),
        alpha(Picture(32, z.w, z.h, 3, true)),
        coverage(Picture(8, z.w, z.h, 4, false)),
        text(Picture(8, z.w, z.h, 6, false)),
        half_opaque(Picture(32, z.w / 2, z.h / 2, 5, false)),
        half_alpha(Picture(32, z.w / 2, z.h / 2, 7, true)) {
    // Coverage as text has it: runs of nothing and of full strokes, with antialiased edges.
    for (int y = 0; y < z.h; ++y) {
      uint8_t* row = text->view().Row(y);
      for (int x = 0; x < z.w; ++x) {
        bool stroke = (x / 3 + y / 5) % 4 == 0 && (y / 16) % 2 == 0;
        row[x] = !stroke ? 0 : x % 3 == 0 ? 96 : 255;
      }
    }
    // pixman wants premultiplied colour: make the alpha pictures so, which changes nothing for ours.
    for (DibSurface* s : {alpha.get(), half_alpha.get()})
      for (int y = 0; y < s->height(); ++y) {
        uint8_t* row = s->view().Row(y);
        for (int x = 0; x < s->width(); ++x)
          for (int c = 0; c < 3; ++c) row[4 * x + c] = uint8_t(row[4 * x + c] * row[4 * x + 3] / 255);
      }
  }
};

Images& Shared(Size z) {
  static std::map<std::pair<int, int>, std::unique_ptr<Images>> images;
  auto& slot = images[{z.w, z.h}];
  if (!slot) slot = std::make_unique<Images>(z);
  return *slot;
}

// One frame: a single call, or the strips that the presenter draws. (A template, so that no
// call pays for a std::function.)
template <class Draw>
void Frame(Size z, bool strips, const Draw& draw) {
  if (!strips) return draw(0, 0, z.w, z.h);
  for (int y = 0; y < z.h; y += 8) {
    draw(0, y, 640, 8);
    draw(640, y, z.w - 640, 8);
  }
}

void Count(benchmark::State& state, Size z) {
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(z.w) * z.h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Which picture of the set a case reads.
enum class Pic { kNone, kOpaque, kAlpha, kCoverage, kText, kHalfOpaque, kHalfAlpha };

DibSurface* Pick(Images& im, Pic p) {
  switch (p) {
    case Pic::kNone: return nullptr;
    case Pic::kOpaque: return im.opaque.get();
    case Pic::kAlpha: return im.alpha.get();
    case Pic::kCoverage: return im.coverage.get();
    case Pic::kText: return im.text.get();
    case Pic::kHalfOpaque: return im.half_opaque.get();
    case Pic::kHalfAlpha: return im.half_alpha.get();
  }
  return nullptr;
}

bool IsHalf(Pic p) { return p == Pic::kHalfOpaque || p == Pic::kHalfAlpha; }

// The destination of random alpha as it was before the pass.
void PutBack(benchmark::State& state, Images& im) {
  state.PauseTiming();
  for (int y = 0; y < im.mixed->height(); ++y)
    std::memcpy(im.mixed->view().Row(y), im.mixed_start->view().Row(y), size_t(im.mixed->width()) * 4);
  state.ResumeTiming();
}

void OursBench(benchmark::State& state, Size z, bool strips, DrawParams params, Pic pic, bool mixed) {
  Images& im = Shared(z);
  DibSurface* src = Pick(im, pic);
  DibSurface* dst = mixed ? im.mixed.get() : im.dst.get();
  const bool stretch = IsHalf(pic);
  for (auto _ : state) {
    if (mixed) PutBack(state, im);
    Frame(z, strips, [&](int x, int y, int w, int h) {
      Rect d{x, y, x + w, y + h};
      Rect s = stretch ? Rect{x / 2, y / 2, (x + w) / 2, (y + h) / 2} : d;
      dst->DrawOp(&d, src, src ? &s : nullptr, &params);
    });
    benchmark::ClobberMemory();
  }
  Count(state, z);
}

void MemcpyBench(benchmark::State& state, Size z, bool strips) {
  Images& im = Shared(z);
  for (auto _ : state) {
    Frame(z, strips, [&](int x, int y, int w, int h) {
      for (int r = y; r < y + h; ++r)
        std::memcpy(im.dst->view().Row(r) + 4 * x, im.opaque->view().Row(r) + 4 * x, size_t(w) * 4);
    });
    benchmark::ClobberMemory();
  }
  Count(state, z);
}

// What pixman is given: its operator, the source (a picture or a solid colour), an optional
// mask (an a8 picture or a solid alpha), the formats, and for the stretches the filter.
struct PixmanCase {
  pixman_op_t op;
  Pic src = Pic::kNone;
  pixman_format_code_t src_format = PIXMAN_a8r8g8b8;
  pixman_color_t solid{0, 0, 0, 0};  // the source when src is kNone
  Pic mask = Pic::kNone;             // an a8 picture
  int solid_mask = -1;               // a solid mask alpha 0..255 when mask is kNone
  pixman_format_code_t dst_format = PIXMAN_a8r8g8b8;
  pixman_filter_t filter = PIXMAN_FILTER_NEAREST;
  bool mixed = false;  // onto the destination of random alpha
};

void PixmanBench(benchmark::State& state, Size z, bool strips, const PixmanCase& c) {
  Images& im = Shared(z);
  pixman_image_t* s =
      c.src == Pic::kNone ? pixman_image_create_solid_fill(&c.solid) : View(*Pick(im, c.src), c.src_format);
  pixman_image_t* m = nullptr;
  if (c.mask != Pic::kNone) {
    m = View(*Pick(im, c.mask), PIXMAN_a8);
  } else if (c.solid_mask >= 0) {
    pixman_color_t a{0, 0, 0, uint16_t(c.solid_mask * 0x101)};
    m = pixman_image_create_solid_fill(&a);
  }
  pixman_image_t* d = View(c.mixed ? *im.mixed : *im.dst, c.dst_format);
  if (IsHalf(c.src)) {
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(s, &t);
    pixman_image_set_filter(s, c.filter, nullptr, 0);
  }
  for (auto _ : state) {
    if (c.mixed) PutBack(state, im);
    Frame(z, strips,
          [&](int x, int y, int w, int h) { pixman_image_composite32(c.op, s, m, d, x, y, x, y, x, y, w, h); });
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  if (m) pixman_image_unref(m);
  pixman_image_unref(d);
  Count(state, z);
}

// Pairs of (ours, reference) benchmark names, for the ratios printed at the end.
std::vector<std::pair<std::string, std::string>> g_pairs;

using Runner = std::function<void(benchmark::State&, Size, bool strips)>;

void Pair(const std::string& name, const Runner& ours, const std::string& reference_name, const Runner& reference,
          bool all_sizes) {
  std::vector<std::pair<Size, bool>> runs;
  if (all_sizes)
    for (Size z : kBlendSizes) runs.emplace_back(z, false);
  else
    runs.emplace_back(kFrame, false);
  runs.emplace_back(kFrame, true);
  for (auto [z, strips] : runs) {
    std::string suffix = "/" + z.Name() + (strips ? "/strips" : "");
    benchmark::RegisterBenchmark((name + suffix).c_str(), [=](benchmark::State& s) { ours(s, z, strips); });
    benchmark::RegisterBenchmark((reference_name + suffix).c_str(),
                                 [=](benchmark::State& s) { reference(s, z, strips); });
    g_pairs.emplace_back(name + suffix, reference_name + suffix);
  }
}

Runner Ours(uint32_t flags, Pic pic, uint32_t opacity = 0, uint32_t color = 0, bool mixed = false) {
  DrawParams p;
  p.flags = flags, p.opacity = opacity, p.color = color;
  return [=](benchmark::State& s, Size z, bool strips) { OursBench(s, z, strips, p, pic, mixed); };
}

Runner Pixman(const PixmanCase& c) {
  return [=](benchmark::State& s, Size z, bool strips) { PixmanBench(s, z, strips, c); };
}

void RegisterAll() {
  Pair(
      "Copy", Ours(0, Pic::kOpaque), "memcpy",
      [](benchmark::State& s, Size z, bool strips) { MemcpyBench(s, z, strips); }, true);

  PixmanCase over_solid_mask{PIXMAN_OP_OVER, Pic::kOpaque, PIXMAN_x8r8g8b8};
  over_solid_mask.solid_mask = 128;
  over_solid_mask.dst_format = PIXMAN_x8r8g8b8;
  Pair("Blend.Normal128", Ours(kDrawOpacity, Pic::kOpaque, 128), "pixman.OVER.x8r8g8b8.solid_mask",
       Pixman(over_solid_mask), true);

  PixmanCase over_alpha{PIXMAN_OP_OVER, Pic::kAlpha};
  over_alpha.dst_format = PIXMAN_x8r8g8b8;
  Pair("AlphaBlend.Normal", Ours(kDrawPerPixelWeight, Pic::kAlpha), "pixman.OVER.a8r8g8b8", Pixman(over_alpha), true);
  PixmanCase over_alpha_mask = over_alpha;
  over_alpha_mask.solid_mask = 128;
  Pair("AlphaBlend.Normal128", Ours(kDrawPerPixelWeight | kDrawOpacity, Pic::kAlpha, 128),
       "pixman.OVER.a8r8g8b8.solid_mask", Pixman(over_alpha_mask), true);

  for (bool text : {false, true}) {
    PixmanCase c{PIXMAN_OP_OVER};
    c.solid = {0x2020, 0x3030, 0x4040, 0xFFFF};
    c.mask = text ? Pic::kText : Pic::kCoverage;
    Pair(text ? "CoverageCompose.text" : "CoverageCompose",
         Ours(kDrawColorSource | kDrawCompose | kDrawPerPixelWeight, c.mask, 0, 0xFF203040),
         text ? "pixman.OVER.solid.a8_mask.text" : "pixman.OVER.solid.a8_mask", Pixman(c), true);
  }

  Pair("AlphaCompose", Ours(kDrawCompose | kDrawPerPixelWeight, Pic::kAlpha), "pixman.OVER.a8r8g8b8.onto_a8r8g8b8",
       Pixman(PixmanCase{PIXMAN_OP_OVER, Pic::kAlpha}), true);
  // The same onto a destination of random alpha: no step of eight pixels is wholly opaque.
  PixmanCase over_mixed{PIXMAN_OP_OVER, Pic::kAlpha};
  over_mixed.mixed = true;
  Pair("AlphaCompose.onto_random_alpha", Ours(kDrawCompose | kDrawPerPixelWeight, Pic::kAlpha, 0, 0, true),
       "pixman.OVER.a8r8g8b8.onto_random_alpha", Pixman(over_mixed), false);
  PixmanCase compose128{PIXMAN_OP_OVER, Pic::kOpaque, PIXMAN_x8r8g8b8};
  compose128.solid_mask = 128;
  Pair("Compose128", Ours(kDrawCompose | kDrawOpacity, Pic::kOpaque, 128),
       "pixman.OVER.x8r8g8b8.solid_mask.onto_a8r8g8b8", Pixman(compose128), true);

  // Half-transparent colour over the picture: pixman's solid source is premultiplied.
  PixmanCase over_solid{PIXMAN_OP_OVER};
  over_solid.solid = {0x1010, 0x2020, 0x4040, 0x8080};
  over_solid.dst_format = PIXMAN_x8r8g8b8;
  Pair("ColorFill.Normal128", Ours(kDrawColorSource, Pic::kNone, 0, 0x80408040), "pixman.OVER.solid",
       Pixman(over_solid), true);

  Pair("Blend.Add", Ours(uint32_t(kBlendAdd) | kDrawNoShortcut, Pic::kOpaque), "pixman.ADD",
       Pixman(PixmanCase{PIXMAN_OP_ADD, Pic::kOpaque}), true);
  Pair("Blend.Subtract", Ours(uint32_t(kBlendSubtract) | kDrawNoShortcut, Pic::kOpaque), "pixman.ADD(for Subtract)",
       Pixman(PixmanCase{PIXMAN_OP_ADD, Pic::kOpaque}), true);

  struct ModeCase {
    const char* name;
    uint32_t mode;
    pixman_op_t op;
  } modes[] = {{"Multiply", kBlendMultiply, PIXMAN_OP_MULTIPLY},
               {"Screen", kBlendScreen, PIXMAN_OP_SCREEN},
               {"Lighten", kBlendLighten, PIXMAN_OP_LIGHTEN},
               {"Darken", kBlendDarken, PIXMAN_OP_DARKEN}};
  for (const ModeCase& m : modes)
    Pair(std::string("Blend.") + m.name, Ours(m.mode | kDrawNoShortcut, Pic::kOpaque), std::string("pixman.") + m.name,
         Pixman(PixmanCase{m.op, Pic::kOpaque}), false);

  for (bool bilinear : {false, true}) {
    PixmanCase copy{PIXMAN_OP_SRC, Pic::kHalfOpaque};
    copy.filter = bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST;
    const uint32_t filter_flag = bilinear ? uint32_t(kDrawBilinear) : 0u;
    const char* kind = bilinear ? "bilinear" : "nearest";
    Pair(std::string("Stretch.") + kind, Ours(filter_flag, Pic::kHalfOpaque), std::string("pixman.SRC.scaled.") + kind,
         Pixman(copy), false);
    PixmanCase over{PIXMAN_OP_OVER, Pic::kHalfAlpha};
    over.filter = copy.filter;
    over.dst_format = PIXMAN_x8r8g8b8;
    Pair(std::string("AlphaBlend.stretch.") + kind, Ours(kDrawPerPixelWeight | filter_flag, Pic::kHalfAlpha),
         std::string("pixman.OVER.scaled.") + kind, Pixman(over), false);
  }
}

// Keeps each benchmark's rate (its median when the run repeats) for the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> rate;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = r.counters.find("Mpixel/s");
      if (it == r.counters.end()) continue;
      const std::string name = r.run_name.str();
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") rate[name] = it->second;
      } else if (r.repetitions <= 1) {
        rate[name] = it->second;
      }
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
  std::printf("\n%-40s %-52s %9s %9s %6s\n", "operation", "reference", "ours", "reference", "ratio");
  for (const auto& [ours, ref] : g_pairs) {
    if (!reporter.rate.count(ours) || !reporter.rate.count(ref)) continue;
    double a = reporter.rate[ours], b = reporter.rate[ref];
    std::printf("%-40s %-52s %9.1f %9.1f %6.2f\n", ours.c_str(), ref.c_str(), a, b, a / b);
  }
  benchmark::Shutdown();
  return 0;
}
