// The frame step and the waits: the waits' ends, the quit key, menu requests, the inactive
// application and the draw-speed commands. Frame skipping through the whole program is an entry
// test (tests/entry/frame_skip_test.cpp).
#include "shell/frame_step.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/act.h"
#include "base/exception.h"
#include "base/input.h"
#include "base/settings.h"
#include "platform/headless/headless.h"
#include "platform/headless/input_control.h"
#include "platform/headless/windowing.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/time.h"
#include "platform/window.h"
#include "resources/resources.h"
#include "shell/app.h"
#include "shell/app_state.h"
#include "shell/window.h"
#include "support/harness.h"

namespace {

// The frame step alone, on a main window without a menu.
class FrameStep : public support::EngineTest {
 protected:
  // The flags, skip values and settings are globals that outlive a test: the close test leaves
  // QuitRequested at 1 and the draw-speed test leaves its skip values, so each test starts by
  // putting them back.
  void SetUp() override {
    EngineTest::SetUp();
    QuitRequested = MenuRequest = 0;
    AppActive = 1;
    SkipCounter = SkipReload = 0;
    g_settings = ProcessSettings{};
    InitWindowSystem(nullptr);
    app_ = new App;
    g_main_window = app_->CreateMainWindow(nullptr);
    g_accelerators = &res::MainAccelerators();
    InitACT();
    StartInput();
  }
  // Input as the program sets it up, with nothing held.
  void StartInput() {
    plat::headless::ResetInput();
    InputConfig config;
    config.window = g_main_window;
    config.game_keys = kGameKeyTable;
    config.width = 800;
    config.height = 600;
    config.repeat_delay = 15;
    ASSERT_EQ(InitInput(config), 1);
  }
  void TearDown() override {
    FreeAllACTLayers();
    ShutdownWindowSystem();
    g_main_window = nullptr;
    EngineTest::TearDown();
  }

  App* app_ = nullptr;
};

// One row of the wait table. The result is the mask of inputs the wait reports, or 0 when its time
// ran out first.
struct WaitCase {
  const char* name;
  std::function<void(support::ScriptedPerson&)> arrange;
  std::function<uint32_t()> wait;
  uint32_t result;
  uint64_t frames;  // frames passed when the wait returns
};

TEST_F(FrameStep, WaitsEndAsTheirFlagsSay) {
  const WaitCase cases[] = {
      {"click wait ends after the release",
       [](support::ScriptedPerson& p) {
         p.HoldsButton(0, 3);
         p.ReleasesButton(0, 6);
       },
       [] { return WaitInput(0, kWaitClick); }, kInputMouseLeft, 6},
      {"plain wait ends on the click",
       [](support::ScriptedPerson& p) {
         // The same hold as in the row above, from frame 3 to 6: without kWaitClick the wait
         // returns at the press, with it only after the release.
         p.HoldsButton(0, 3);
         p.ReleasesButton(0, 6);
       },
       [] { return WaitInput(0, 0); }, kInputMouseLeft, 3},
      {"30 frames", [](support::ScriptedPerson& p) { p.Clicks(0, 4); }, [] { return WaitInput(30, 0); }, 0, 30},
      {"30 frames or skip", [](support::ScriptedPerson& p) { p.HoldsKey(plat::kDikLShift, 7); },
       [] { return WaitInput(30, kWaitSkip); }, kInputSkip1, 7},
      {"30 frames or click", [](support::ScriptedPerson& p) { p.Clicks(1, 9); },
       [] { return WaitInput(30, kWaitClick); }, kInputMouseRight, 9},
      {"release wait waits for every key",
       [](support::ScriptedPerson& p) {
         // The click comes at frame 2 and the wait goes on until Up is let go at frame 8, yet both
         // bits come back, so the wait gathers inputs as it runs instead of reporting the last
         // frame alone.
         p.Clicks(0, 2);
         p.HoldsKey(plat::kDikUp, 2);
         p.ReleasesKey(plat::kDikUp, 8);
       },
       [] { return WaitInputRelease(); }, kInputMouseLeft | kInputUp, 8},
      {"timeout of 100 ms", [](support::ScriptedPerson&) {}, [] { return WaitInputTimeout(100, kWaitClick); }, 0, 7},
      {"timeout ended by skip", [](support::ScriptedPerson& p) { p.HoldsKey(plat::kDikRShift, 3); },
       [] { return WaitInputTimeout(1000, kWaitSkip); }, kInputSkip2, 3},
      {"unlimited timeout wait", [](support::ScriptedPerson& p) { p.Clicks(0, 5); },
       [] { return WaitInputTimeout(0, 0); }, kInputMouseLeft, 5},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The frame counts in the rows are absolute, so the count has to start from zero again for
    // each.
    plat::headless::Reset();
    plat::headless::SetFrameCap(1000);
    // The shift rows never release their key; a fresh start keeps it out of the next row.
    StartInput();
    c.arrange(person);
    EXPECT_EQ(c.wait(), c.result);
    EXPECT_EQ(plat::headless::FrameCount(), c.frames);
  }
}

TEST_F(FrameStep, UnlimitedTimeoutWaitTestsBeforeItsFrame) {
  person.Clicks(0, 1);
  PumpFrame();
  ASSERT_EQ(g_input.pressed & kInputMouseLeft, kInputMouseLeft);
  // The press read by PumpFrame above is still in g_input.pressed, and this wait looks there
  // before it runs a frame.
  EXPECT_EQ(WaitInputTimeout(0, 0), kInputMouseLeft);
  EXPECT_EQ(plat::headless::FrameCount(), 1u) << "no frame passed";
  person.Clicks(0, 2);
  PumpFrame();
  plat::headless::SetFrameCap(10);
  // WaitInput runs a frame before it looks, by which time the press from frame 2 is over, so it
  // lasts its full 5 frames and returns 0. Frame 7 is the last, under the cap of 10.
  EXPECT_EQ(WaitInput(5, 0), 0u) << "the frame-counting wait does not see the old click";
}

TEST_F(FrameStep, TimedWaitsSurviveTheClockWrapping) {
  // The clock stands 0x30, or 48, ms before its 32-bit end, so a wait of 100 ms crosses the wrap.
  // A comparison of absolute times would go wrong there; the difference of two readings does not.
  plat::headless::SetClock(0xFFFFFFD0u);
  EXPECT_EQ(WaitInputTimeout(100, 0), 0u);
  EXPECT_EQ(plat::headless::FrameCount(), 7u);
  Timer timer;
  timer.Start();
  plat::headless::AdvanceClock(0x50);
  EXPECT_FALSE(timer.Elapsed(0x51));
  EXPECT_TRUE(timer.Elapsed(0x50));
}

// A task that counts its steps down from its value and then ends.
int CountdownAct(ACT* task, int32_t message, uintptr_t, uintptr_t) {
  if (message == kACTMade) task->user = task->value;
  // The comparison uses the value from before the decrement, so a value of 0 ends at the first
  // step and a value of 5 at the sixth.
  if (message == kACTStep && task->user-- == 0) task->state = -1;
  return 0;
}

TEST_F(FrameStep, ATaskRunToItsEndTakesOneFrameAStep) {
  for (uintptr_t steps : {uintptr_t(0), uintptr_t(1), uintptr_t(5)}) {
    ScopedACT task(MakeACT(CountdownAct, steps));
    const uint64_t start = plat::headless::FrameCount();
    RunTaskToEnd(task.get());
    EXPECT_EQ(task->state, -1) << steps;
    EXPECT_EQ(plat::headless::FrameCount() - start, steps + 1) << steps;
    // A task that has ended runs no frame.
    RunTaskToEnd(task.get());
    EXPECT_EQ(plat::headless::FrameCount() - start, steps + 1) << steps;
  }
}

TEST_F(FrameStep, QuitKeyTaskThrowsTheOrderlyQuit) {
  AddACTToLayer(0, MakeACT(QuitKeyAct, 0));
  person.HoldsKey(plat::kDikF12, 3);
  try {
    WaitInput(0, kWaitClick);
    ADD_FAILURE() << "no quit";
  } catch (const ExceptionHandle& e) {
    EXPECT_EQ(e.type, 1);
    EXPECT_STREQ(e.message, "Quit");
    EXPECT_STREQ(e.source, "main.cpp");
    EXPECT_EQ(e.ptr, nullptr);
  }
  EXPECT_EQ(plat::headless::FrameCount(), 3u);
}

TEST_F(FrameStep, MenuRequestsBecomeScriptExceptions) {
  for (int32_t request : {1, 2, 3}) {
    MenuRequest = request;
    try {
      PumpFrame();
      ADD_FAILURE() << "no exception for " << request;
    } catch (const ScriptException& e) {
      // Requests 1, 2 and 3 become codes 0, 1 and 2. The request is cleared on the way, or the
      // next frame would throw again.
      EXPECT_EQ(e.code, request - 1);
    }
    EXPECT_EQ(MenuRequest, 0);
  }
  MenuRequest = 4;  // not a request
  EXPECT_NO_THROW(PumpFrame());
}

TEST_F(FrameStep, ConfirmedCloseLeavesTheRestOfTheQueue) {
  person.AnswersMessageBox(plat::kIdYes, "終了");
  plat::PostMessage(g_main_window, plat::kWmClose, 0, 0);
  plat::PostMessage(g_main_window, plat::kWmClose, 0, 0);
  EXPECT_THROW(PumpFrame(), ExceptionHandle);
  EXPECT_EQ(QuitRequested, 1);
  plat::Message m;
  // Peeking without removal shows that the first throw left the second close in the queue; the
  // pump below still has to dispatch it.
  EXPECT_TRUE(plat::PeekMessage(m, false));
  EXPECT_EQ(m.message, plat::kWmClose);
  person.AnswersMessageBox(plat::kIdNo, "終了");  // asked again, but the quit stands
  EXPECT_THROW(PumpFrame(), ExceptionHandle) << "the next dispatched message ends it too";
}

TEST_F(FrameStep, MousePositionOnlyInsideTheClientArea) {
  person.MovesCursor(120, 340, 1);
  PumpFrame();
  EXPECT_EQ(g_input.mouse_x, 120);
  EXPECT_EQ(g_input.mouse_y, 340);
  person.MovesCursor(800, 20, 2);
  PumpFrame();
  // The x of 5 is inside but the y is not, and neither is taken over: a position counts as a
  // whole. The x of 800 above is just past the last column, 799.
  person.MovesCursor(5, -1, 3);
  PumpFrame();
  EXPECT_EQ(g_input.mouse_x, 120);
  EXPECT_EQ(g_input.mouse_y, 340);
}

TEST_F(FrameStep, PadLineForHeldInput) {
  plat::headless::TakeDebugOutput();
  person.HoldsKey(plat::kDikLShift, 1);
  PumpFrame();
  EXPECT_EQ(plat::headless::TakeDebugOutput(), "PAD=00010000\n");
  person.ReleasesKey(plat::kDikLShift, 2);
  PumpFrame();
  EXPECT_EQ(plat::headless::TakeDebugOutput(), "");
}

TEST_F(FrameStep, InactiveApplicationWaitsOnTheQueueAndNoFramePasses) {
  int waits = 0;
  plat::headless::SetWaitHook([&] {
    ++waits;
    if (waits == 3) {  // meanwhile, time passes; then the player comes back
      plat::headless::AdvanceClock(5000);
      plat::PostMessage(g_main_window, plat::kWmActivateApp, 1, 0);
    }
    return true;
  });
  plat::headless::AtFrame(2, [] { plat::PostMessage(g_main_window, plat::kWmActivateApp, 0, 0); });
  // Frames 1 and 2 pass, then the deactivation holds the loop in the hook for three calls. The
  // clock jumps 5000 ms, past the 3000 ms limit, but the wait returns only after the frame that
  // follows the reactivation, the third.
  EXPECT_EQ(WaitInputTimeout(3000, 0), 0u);
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(AppActive, 1);
  EXPECT_EQ(plat::headless::FrameCount(), 3u) << "the wait ended with the first frame after the return";
  // The hook refers to the local count, so it must go before the test returns.
  plat::headless::SetWaitHook(nullptr);
}

TEST_F(FrameStep, DrawSpeedCommandsSetTheSkipState) {
  plat::SendMessage(g_main_window, plat::kWmCommand, plat::MakeWParam(res::kCommandDrawSpeed8x, 0), 0);
  EXPECT_EQ(SkipReload, 7);
  EXPECT_EQ(SkipCounter, 7);
  EXPECT_EQ(g_settings.SkipFrame, 8);
}

}  // namespace
