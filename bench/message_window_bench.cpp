// Typing the game's message window one character per frame: the full 736 x 140 text area,
// four lines of 23 double-byte characters in 32-pixel text. One character's frame is its
// layout, its glyph passes, its dirty cell and the present of the frame; it is measured
// against a 60 Hz frame (16.7 ms) and against a present with nothing changed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "draw/screen_objects.h"
#include "game/game_screen.h"
#include "game/message_window.h"
#include "game/text_cells.h"
#include "game/text_window.h"
#include "pixel/dib_surface.h"
#include "platform/backend.h"
#include "platform/call_log.h"
#include "platform/sjis.h"
#include "platform/window.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kPageCharacters = 4 * 23;

plat::LResult Proc(plat::Window* w, uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::DefWindowProc(w, m, wp, lp);
}

plat::Window* MainWindow() {
  plat::SelectBackend(plat::Backend::kHeadless);
  if (plat::Window* w = plat::MainWindowHandle()) return w;
  plat::WindowClassInfo info;
  info.proc = Proc;
  info.class_name = "MessageWindowBench";
  plat::RegisterWindowClass(info);
  return plat::CreateWindowEx(0, "MessageWindowBench", "bench", plat::kWsCaption, 0, 0, 806, 647, nullptr, nullptr,
                              nullptr);
}

// A page of text: 92 double-byte characters of a story, not all one glyph, and the end cell.
std::vector<TextCell> PageCells() {
  const std::string text = plat::Utf8ToCp932(
      u8"吾輩は猫である名前はまだ無いどこで生れたかとんと見当がつかぬ何でも薄暗いじめじめした所でニャーニャー泣いて"
      u8"いた事だけは記憶している吾輩はここで始めて人間というものを見たしかもあとで聞くとそれは書生という人間中で一番"
      u8"獰悪な種族であったそうだこの書生というのは時々我々を捕えて煮て食うという話である");
  std::vector<TextCell> cells(kTextCellCapacity);
  TextToCells(cells, text.c_str());
  cells.resize(kPageCharacters + 1);
  cells.back() = TextCell{};
  return cells;
}

// The game screen as far as the message window needs it: a scene picture under the window
// object bound to the main window, and the game's message window over it.
struct Screen {
  std::unique_ptr<DibSurface> system = std::make_unique<DibSurface>(32);
  std::unique_ptr<DibSurface> scene = std::make_unique<DibSurface>(32);
  WindowObject root;
  GameMessageWindow* window = nullptr;

  Screen() {
    plat::Window* main = MainWindow();
    system->Create(800, -808);
    system->FillRect(nullptr, 0xFF808080);
    g_system_picture = system.get();
    scene->Create(800, -600);
    for (int i = 0; i < 8; ++i) scene->FillRectXYWH(100 * i, 0, 100, 600, 0xFF204060 + 0x101010 * uint32_t(i));
    root.Attach(main);
    root.Adopt(new ImageObject(scene.get(), nullptr));
    window = new GameMessageWindow(800, 200, 24, 40, 44, 16);
    window->SetPosition(0.0f, 400.0f);
    window->text->SetFont(32, 3, SJIS(u8"ＭＳ ゴシック"));
    root.Adopt(window);
    root.Present(nullptr, 1);
    plat::TakeCallLog();
  }
  ~Screen() {
    // The window object's children are its scene children: they go with it.
    g_system_picture = nullptr;
  }

  void NewPage() {
    window->text->Clear(0);
    window->text->SetCursor(0, 0);
    root.Present(nullptr, 0);
  }
};

using Clock = std::chrono::steady_clock;

double PerIteration(const benchmark::State& state, Clock::duration spent) {
  return std::chrono::duration<double>(spent).count() / double(std::max<int64_t>(state.iterations(), 1));
}

// One typed character and the frame that shows it.
void BM_TypedCharacterFrame(benchmark::State& state) {
  Screen screen;
  const std::vector<TextCell> page = PageCells();
  TextWindow* text = screen.window->text;
  text->Begin(text->GetTextColor(), 0, page.data(), nullptr, 0);  // the glyphs warm
  screen.NewPage();
  size_t i = 0;
  Clock::duration spent{};
  for (auto _ : state) {
    auto start = Clock::now();
    text->PutCell(page[i]);
    screen.root.Present(nullptr, 0);
    spent += Clock::now() - start;
    if (++i == kPageCharacters) {  // a full page: cleared outside the measure
      state.PauseTiming();
      screen.NewPage();
      plat::TakeCallLog();
      i = 0;
      state.ResumeTiming();
    }
  }
  state.counters["pct_of_60Hz_frame"] = 100.0 * PerIteration(state, spent) / kFrameSeconds;
}
BENCHMARK(BM_TypedCharacterFrame)->Unit(benchmark::kMicrosecond);

// The reference: the same screen presented with nothing changed (a click wait).
void BM_IdlePresent(benchmark::State& state) {
  Screen screen;
  Clock::duration spent{};
  for (auto _ : state) {
    auto start = Clock::now();
    screen.root.Present(nullptr, 0);
    spent += Clock::now() - start;
  }
  state.counters["pct_of_60Hz_frame"] = 100.0 * PerIteration(state, spent) / kFrameSeconds;
}
BENCHMARK(BM_IdlePresent)->Unit(benchmark::kMicrosecond);

}  // namespace
