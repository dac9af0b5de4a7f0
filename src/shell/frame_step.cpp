// The frame step, the waits, the stopwatch and the quit key.
#include "shell/frame_step.h"

#include "base/act.h"
#include "base/exception.h"
#include "base/input.h"
#include "base/runtime.h"
#include "base/settings.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/time.h"
#include "platform/window.h"
#include "scene/node.h"
#include "shell/app_state.h"

// Drives the program one frame at a time; the waits are loops around PumpFrame. A frame dispatches
// messages, turns a pending request into an exception, polls input, runs the task layers around
// the node update and the presentation, and draws or skips. Quit and menu requests therefore leave
// by exception through whichever wait is running, so callers must cope with unwinding. The waits
// read the g_input masks that the latest frame filled.
int32_t QuitRequested = 0;
int32_t MenuRequest = 0;
int32_t AppActive = 1;
int32_t SkipCounter = 0;
int32_t SkipReload = 0;

namespace {

[[noreturn]] void ThrowQuit() { ThrowException("main.cpp", __LINE__, 1, "Quit"); }

// Dispatches what is queued; while the application is inactive it goes on, waiting for each
// message instead of spinning, and no frame passes.
void PumpMessages() {
  plat::Message m;
  for (;;) {
    if (!AppActive || plat::PeekMessage(m, false)) {
      for (;;) {
        if (!plat::GetMessage(m)) break;  // the quit message ends the draining
        if (!plat::TranslateAccelerator(g_main_window, g_accelerators, m)) plat::TranslateMessage(m);
        plat::DispatchMessage(m);
        // Window procedures only set the flag; the throw starts here, after the dispatch has
        // returned.
        if (QuitRequested) ThrowQuit();
        if (!plat::PeekMessage(m, false)) break;
      }
    }
    if (AppActive) return;
  }
}

void Present() {
  uint32_t t0 = plat::NowMs();
  if (SkipCounter == 0) {
    if (g_window_object) g_window_object->Present();
    SkipCounter = SkipReload;
  } else {
    --SkipCounter;
  }
  // With SkipFrame 0 the skip follows the cost of drawing: the counters are equal right after a
  // drawn frame, and 40 ms gives 40 >> 4 = 2 skipped frames, one for each full 16 ms.
  if (g_settings.SkipFrame == 0 && SkipCounter == SkipReload) {
    SkipReload = SkipCounter = int32_t((plat::NowMs() - t0) >> 4);
  }
}

bool ClickPressed() { return (g_input.pressed & kClickGroup) != 0; }
bool SkipHeld() { return (g_input.held & kSkipGroup) != 0; }

// The test of the unlimited waits: flags 0 end on any click too.
bool UnlimitedTest(uint32_t flags, uint32_t* result) {
  if ((flags == 0 || (flags & kWaitClick)) && ClickPressed()) {
    *result = g_input.pressed;
    return true;
  }
  if ((flags & kWaitSkip) && SkipHeld()) {
    *result = g_input.held;
    return true;
  }
  return false;
}

// The test of the limited waits.
bool LimitedTest(uint32_t flags, uint32_t* result) {
  // With flags 0 no input ends a limited wait, which makes it a plain delay.
  if ((flags & kWaitClick) && ClickPressed()) {
    *result = g_input.pressed;
    return true;
  }
  if ((flags & kWaitSkip) && SkipHeld()) {
    *result = g_input.held;
    return true;
  }
  return false;
}

void WaitClickRelease(uint32_t flags) {
  if (!(flags & kWaitClick)) return;
  do {
    PumpFrame();
  } while (g_input.held & kClickGroup);
}

}  // namespace

void PumpFrame() {
  // Pacing belongs to presented frames, before the measured part.
  if (SkipCounter == 0) plat::PaceFrame();
  PumpMessages();

  if (MenuRequest >= 1 && MenuRequest <= 3) {
    int32_t code = MenuRequest - 1;
    // Cleared before the throw, or the next frame would raise the same request again.
    MenuRequest = 0;
    throw ScriptException{code};
  }

  if (g_options.mouse_mode != 1) {
    int32_t x = 0, y = 0;
    plat::CursorClientPos(&x, &y);
    if (x >= 0 && x <= 799 && y >= 0 && y <= 599) SetMousePos(x, y);
  }

  PollInput();
  if (g_input.held) DebugPrintf("PAD=%08X\n", g_input.held);

  // Layers 0 to 2 run before Present, around the node update, so their changes can show in this
  // frame; those from 3 up run after it.
  RunACTLayers(0, 0);
  RunACTLayers(1, 1);
  if (g_root_node) g_root_node->Update();
  RunACTLayers(2, 2);

  Present();

  RunACTLayers(3, 3);
  RunACTLayers(4, 4);
  RunACTLayers(5, 14);
  RunACTLayers(15, 15);
}

uint32_t WaitInput(int32_t frames, uint32_t flags) {
  uint32_t result = 0;
  if (frames == 0) {
    // A frame runs before the first test, so a press left from the previous frame is not taken;
    // WaitInputTimeout tests first and can see it.
    do {
      PumpFrame();
    } while (!UnlimitedTest(flags, &result));
    WaitClickRelease(flags);
    return result;
  }
  for (int32_t i = 0; i < frames; ++i) {
    PumpFrame();
    if (LimitedTest(flags, &result)) return result;
  }
  return 0;
}

uint32_t WaitInputTimeout(uint32_t milliseconds, uint32_t flags) {
  uint32_t result = 0;
  if (milliseconds == 0) {
    while (!UnlimitedTest(flags, &result)) PumpFrame();
    WaitClickRelease(flags);
    return result;
  }
  uint32_t start = plat::NowMs();
  for (;;) {
    if (LimitedTest(flags, &result)) return result;
    PumpFrame();
    // Unsigned subtraction survives the clock's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (plat::NowMs() - start >= milliseconds) return 0;
  }
}

uint32_t WaitInputRelease() {
  uint32_t result = WaitInput(0, kWaitClick);
  while (g_input.held) PumpFrame();
  return result;
}

void RunTaskToEnd(ACT* task) {
  // A task already at -1 gets no step and no frame.
  while (task->state != -1) {
    RunACT(task);
    PumpFrame();
  }
}

void Timer::Start() { start = plat::NowMs(); }

bool Timer::Elapsed(uint32_t ms) const { return plat::NowMs() - start >= ms; }

int QuitKeyAct(ACT*, int32_t message, uintptr_t, uintptr_t) {
  if (message == kACTStep && (g_input.held & kInputQuit)) ThrowQuit();
  return 0;
}

void SetCursorPreset(int32_t n) {
  if (g_screen) g_screen->SetCursorPreset(n);
}
