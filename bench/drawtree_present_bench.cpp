// Presenting the drawing tree: a forced full 800 x 600 present of a game-like scene, a present
// after one glyph's tile changed, and an idle present with nothing changed, each against a
// 60 Hz frame (16.7 ms) and against a bare copy of the whole frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "draw/draw_node.h"
#include "draw/tiled_present.h"
#include "platform/backend.h"
#include "platform/call_log.h"
#include "platform/window.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

std::unique_ptr<DibSurface> Picture(int32_t w, int32_t h, bool with_alpha) {
  auto s = std::make_unique<DibSurface>(32);
  s->Create(w, -h);
  for (int32_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(s->view().Row(y));
    for (int32_t x = 0; x < w; ++x) {
      uint32_t a = with_alpha ? uint32_t((x + y) * 255 / (w + h)) : 255;
      row[x] = a << 24 | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | 0x60;
    }
  }
  return s;
}

plat::LResult Proc(plat::Window* w, uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::DefWindowProc(w, m, wp, lp);
}

// The headless main window: the window context and its blits are the real path; only the
// showing (the SDL texture) is left out.
plat::Window* MainWindow() {
  plat::SelectBackend(plat::Backend::kHeadless);
  if (plat::Window* w = plat::MainWindowHandle()) return w;
  plat::WindowClassInfo info;
  info.proc = Proc;
  info.class_name = "PresentBench";
  plat::RegisterWindowClass(info);
  return plat::CreateWindowEx(0, "PresentBench", "bench", plat::kWsCaption, 0, 0, 806, 647, nullptr, nullptr, nullptr);
}

// The headless backend logs every window blit: emptied now and then, outside the timing.
void DrainLog(benchmark::State& state, int64_t& count) {
  if (++count % 256) return;
  state.PauseTiming();
  plat::TakeCallLog();
  state.ResumeTiming();
}

// The scene: an opaque background, two alpha-blended pictures, a text canvas, under the root
// bound to the main window.
struct Scene {
  std::unique_ptr<DibSurface> background = Picture(800, 600, false);
  std::unique_ptr<DibSurface> left = Picture(300, 500, true);
  std::unique_ptr<DibSurface> right = Picture(300, 500, true);
  GdiWindow root;
  CanvasNode* text = nullptr;

  Scene() {
    root.Attach(MainWindow());
    new ImageNode(&root, background.get(), nullptr);
    DrawParams alpha;
    alpha.flags = kDrawPerPixelWeight;
    auto* l = new ImageNode(&root, left.get(), nullptr);
    l->SetDrawParams(&alpha, 0);
    l->SetPosition(40, 60);
    auto* r = new ImageNode(&root, right.get(), nullptr);
    r->SetDrawParams(&alpha, 0);
    r->SetPosition(460, 60);
    text = new CanvasNode(&root, 32);
    text->Create(760, 160);
    text->FillRect(nullptr, 0x80102040);
    text->SetDrawParams(&alpha, 0);
    text->SetPosition(20, 420);
    root.Present(nullptr, 1);
    plat::TakeCallLog();
  }
};

using Clock = std::chrono::steady_clock;

// Seconds per iteration since start.
double PerIteration(const benchmark::State& state, Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count() / double(std::max<int64_t>(state.iterations(), 1));
}

// One iteration as a percentage of a 60 Hz frame.
void Report(benchmark::State& state, Clock::time_point start) {
  state.counters["pct_of_60Hz_frame"] = 100.0 * PerIteration(state, start) / kFrameSeconds;
}

void BM_ForcedFullPresent(benchmark::State& state) {
  Scene scene;
  int64_t n = 0;
  auto start = Clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.root.Present(nullptr, 1));
    DrainLog(state, n);
  }
  Report(state, start);
}
BENCHMARK(BM_ForcedFullPresent)->Unit(benchmark::kMillisecond);

// The same forced present with only the opaque background: the cost of the tiles, the strip and
// the copies without the blends.
void BM_ForcedFullPresentOpaqueOnly(benchmark::State& state) {
  Scene scene;
  for (size_t i = scene.root.children().size(); i > 1; --i) delete scene.root.children().back();
  int64_t n = 0;
  auto start = Clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.root.Present(nullptr, 1));
    DrainLog(state, n);
  }
  Report(state, start);
}
BENCHMARK(BM_ForcedFullPresentOpaqueOnly)->Unit(benchmark::kMillisecond);

void BM_OneGlyphPresent(benchmark::State& state) {
  Scene scene;
  int32_t pen = 0;
  int64_t n = 0;
  auto start = Clock::now();
  for (auto _ : state) {
    // One 16 x 16 glyph drawn into the text canvas, then the frame's present.
    Rect glyph{8 + pen * 16, 8, 24 + pen * 16, 24};
    scene.text->FillRect(&glyph, 0xFFFFFFFF);
    scene.text->Invalidate(&glyph);
    benchmark::DoNotOptimize(scene.root.Present(nullptr, 0));
    pen = (pen + 1) % 40;
    DrainLog(state, n);
  }
  Report(state, start);
}
BENCHMARK(BM_OneGlyphPresent)->Unit(benchmark::kMicrosecond);

// A click wait: every frame presents, and nothing changed.
void BM_IdlePresent(benchmark::State& state) {
  Scene scene;
  auto start = Clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(scene.root.Present(nullptr, 0));
  // At 60 frames a second, the percentage of one core this takes.
  state.counters["pct_of_core_at_60Hz"] = 100.0 * PerIteration(state, start) * 60.0;
}
BENCHMARK(BM_IdlePresent)->Unit(benchmark::kNanosecond);

// Reference: copying the whole 800 x 600 frame once, the least any full present costs.
void BM_ReferenceFrameCopy(benchmark::State& state) {
  std::vector<uint32_t> from(800 * 600, 0xFF102030), to(800 * 600);
  auto start = Clock::now();
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size() * 4);
    benchmark::ClobberMemory();
  }
  Report(state, start);
}
BENCHMARK(BM_ReferenceFrameCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
