// The whole demo game on the headless backend, played by the person of the end-to-end tests:
// the cost of one frame while a message types, during a dissolve, during a fade to black and
// while a page waits with its icon blinking, each as a share of a 60 Hz frame (16.7 ms) and of a
// core (the backend shows at most 60 frames a second), against the reference of a frame with
// nothing to do (the title waiting for a click); the time from the start of the program to its
// first picture; and the peak memory of a whole play. A frame is measured from the start of one
// frame step to the start of the next, leaving out the person and the sound feeding, which
// the benchmark does between them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "draw/screen_objects.h"
#include "game/game_screen.h"
#include "game/message_window.h"
#include "game/text_window.h"
#include "pixel/draw_params.h"
#include "platform/call_log.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/window.h"
#include "sound/sound_device.h"
#include "support/game/demo_player.h"
#include "support/game/harness.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameSeconds = 1.0 / 60.0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The game's frame, told from the screen's objects.
enum class FrameKind { kOther, kTyping, kDissolve, kFadeToBlack, kPageWait, kTitleWait };

// The dissolve shows the work picture over the scene while the new composition is pending.
bool Dissolving() {
  if (!ScreenLayers[0] || !(PictureFlags & kPicturePending)) return false;
  for (Node* node = ScreenLayers[0]->FirstChild(); node; node = node->NextSibling())
    if (auto* image = dynamic_cast<ImageObject*>(node); image && image->source() == WorkPicture) return true;
  return false;
}

bool FadingToBlack() {
  if (!ScreenPicture) return false;
  const DrawParams& p = ScreenPicture->draw_params();
  return p.flags == kDrawOpacity && p.opacity < 255;
}

// One start of the program on the demo, with the tests' fixture and person.
class DemoRun : public support::GameTest {
 public:
  DemoRun() {
    SetUp();
    clicks_through_screens = false;
    game.LoadArchives(QUORAL_DEMO_DIR "/");
    pictures = std::make_unique<support::ScreenPictures>(game);
    walk = std::make_unique<support::Walkthrough>(person, *pictures);
    walk->TakeFirstChoices();
  }
  ~DemoRun() override { TearDown(); }
  void TestBody() override {}

  // Plays until the program ends; each frame, measure gets the frame just ended (its kind and
  // its time) and may end the play by answering false.
  int Play(const std::function<bool(FrameKind, Clock::duration)>& measure) {
    bool playing = true;
    FrameKind kind = FrameKind::kOther;
    ::Point pen{-1, -1};
    Clock::time_point started{};
    on_game_written = [&] {
      if (forget_the_files) game = support::GameFolder();  // the program reads them from its folder
      start = Clock::now();
    };
    OnFrame([&](uint64_t) {
      const Clock::time_point ended = Clock::now();
      if (started != Clock::time_point{} && playing && !measure(kind, ended - started)) {
        playing = false;
        person.PressesKey(plat::kDikF12);
      }
      plat::TakeCallLog();
      StreamTick();
      if (playing) walk->OnFrame();
      kind = Classify(pen);
      started = Clock::now();
    });
    plat::headless::SetFrameCap(UINT64_MAX);
    const int code = RunProgram();
    OnFrame(nullptr);
    return code;
  }

  // The time the program started (after its folder was written).
  Clock::time_point start;
  // Whether the fixture lets go of the game's files once written, so that the memory of the
  // process is the program's own.
  bool forget_the_files = false;
  std::unique_ptr<support::ScreenPictures> pictures;
  std::unique_ptr<support::Walkthrough> walk;

 private:
  // A message types from its first character until its page waits (or something else
  // shows); every frame in between counts, those that draw a character and those that wait
  // for the next one.
  FrameKind Classify(::Point& pen) {
    const support::Look look = support::LookAtWindow(*pictures);
    FrameKind kind = FrameKind::kOther;
    if (look.moment == support::Moment::kTitle)
      kind = FrameKind::kTitleWait;
    else if (look.moment == support::Moment::kClickWait)
      kind = FrameKind::kPageWait;
    else if (Dissolving())
      kind = FrameKind::kDissolve;
    else if (FadingToBlack())
      kind = FrameKind::kFadeToBlack;
    if (kind != FrameKind::kOther || !g_message_window || !g_message_window->visible()) {
      typing_ = false;
      return kind;
    }
    const ::Point now = g_message_window->text->GetCursor();
    if (now.x != pen.x || now.y != pen.y) typing_ = now.x != 0 || now.y != 0;
    pen = now;
    return typing_ ? FrameKind::kTyping : FrameKind::kOther;
  }

  bool typing_ = false;
};

// The process's resident memory in MB: its high-water mark, or now.
double ResidentMb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
  return 0;
}

// One whole play, from the brand to the title after the ending; the high-water mark of the
// process's memory is reset first (where the kernel allows it).
void BM_WholePlayPeakMemory(benchmark::State& state) {
  for (auto _ : state) {
    const double before = ResidentMb("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";
    DemoRun run;
    run.forget_the_files = true;
    bool ended = false;
    int64_t frames = 0;
    run.walk->At(support::Moment::kEnding, "the ending", [&] { ended = true; });
    run.Play([&](FrameKind, Clock::duration) {
      ++frames;
      return !ended;
    });
    state.counters["peak_MB"] = ResidentMb("VmHWM:");
    state.counters["before_start_MB"] = before;
    state.counters["frames"] = double(frames);
    state.counters["pct_of_aim"] = 100.0 * ResidentMb("VmHWM:") / 40.0;
  }
}
BENCHMARK(BM_WholePlayPeakMemory)->Iterations(1)->Unit(benchmark::kSecond);

void Report(benchmark::State& state, double seconds_per_frame, double aim_seconds) {
  state.counters["ms"] = 1000.0 * seconds_per_frame;
  state.counters["pct_of_16.7ms_frame"] = 100.0 * seconds_per_frame / kFrameSeconds;
  state.counters["pct_of_a_core"] = 100.0 * seconds_per_frame * 60.0;  // 60 frames a second
  if (aim_seconds > 0) state.counters["pct_of_aim"] = 100.0 * seconds_per_frame / aim_seconds;
}

// Frames of one kind, each an iteration timed by hand, from as many plays as they need.
void MeasureFrames(benchmark::State& state, FrameKind wanted, double aim_seconds,
                   const std::function<void(support::Walkthrough&)>& arrange = {}) {
  double total = 0;
  int64_t frames = 0;
  bool more = state.KeepRunning();
  while (more) {
    DemoRun run;
    if (arrange) arrange(*run.walk);
    const int64_t before = frames;
    run.Play([&](FrameKind kind, Clock::duration spent) {
      if (kind != wanted) return true;
      state.SetIterationTime(Seconds(spent));
      total += Seconds(spent);
      ++frames;
      return more = state.KeepRunning();
    });
    if (more && frames == before) {
      state.SkipWithError("the game ended without a frame of the kind measured");
      break;
    }
  }
  Report(state, frames ? total / double(frames) : 0, aim_seconds);
}

void BM_TypingFrame(benchmark::State& state) { MeasureFrames(state, FrameKind::kTyping, 0.5e-3); }
BENCHMARK(BM_TypingFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DissolveFrame(benchmark::State& state) { MeasureFrames(state, FrameKind::kDissolve, 2e-3); }
BENCHMARK(BM_DissolveFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FadeToBlackFrame(benchmark::State& state) { MeasureFrames(state, FrameKind::kFadeToBlack, 0); }
BENCHMARK(BM_FadeToBlackFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The person reads the first page for as long as the measure needs: the icon blinks on.
void BM_PageWaitFrame(benchmark::State& state) {
  MeasureFrames(state, FrameKind::kPageWait, 0.01 * kFrameSeconds,
                [](support::Walkthrough& walk) { walk.AtPage({}, "the first page, read for a long time", [] {}); });
}
BENCHMARK(BM_PageWaitFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The reference: the title, fully shown, waiting for a click.
void BM_TitleWaitFrame(benchmark::State& state) {
  MeasureFrames(state, FrameKind::kTitleWait, 0,
                [](support::Walkthrough& walk) { walk.At(support::Moment::kTitle, "the title, left waiting", [] {}); });
}
BENCHMARK(BM_TitleWaitFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// From the start of the program to the first frame that shows something other than black.
void BM_StartToFirstPicture(benchmark::State& state) {
  static double cold = -1;  // the first start in this process, with nothing warm yet
  double total = 0;
  for (auto _ : state) {
    DemoRun run;
    double shown_after = 0;
    run.Play([&](FrameKind, Clock::duration) {
      plat::ClientPixels fb = plat::ClientFramebuffer(plat::MainWindowHandle());
      if (!fb.pixels) return true;
      for (int32_t y = 0; y < fb.height; y += 4)
        for (int32_t x = 0; x < fb.width; x += 4)
          if ((fb.pixels[y * fb.stride + x] & 0xFFFFFF) != 0) {
            shown_after = Seconds(Clock::now() - run.start);
            return false;
          }
      return true;
    });
    state.SetIterationTime(shown_after);
    total += shown_after;
    if (cold < 0) cold = shown_after;
  }
  state.counters["ms"] = 1000.0 * total / double(state.iterations());
  state.counters["cold_ms"] = 1000.0 * cold;
  state.counters["pct_of_aim"] = 100.0 * total / double(state.iterations()) / 0.150;
}
BENCHMARK(BM_StartToFirstPicture)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
