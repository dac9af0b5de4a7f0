// The frame step and the waits built on it: PumpFrame is the one place where time passes
// (messages, requests, input, frame tasks, the node update and the presentation with the
// draw-speed frame skip); the waits are loops of frames that watch the input masks.
#pragma once

#include <cstdint>

struct ACT;

// Set by the confirmed close request; the next dispatched message ends in the orderly quit.
extern int32_t QuitRequested;
// 0 none, 1 back to the title, 2 load the chosen slot, 3 rewind; thrown as a ScriptException
// with code MenuRequest - 1 by the next frame.
extern int32_t MenuRequest;
// 1 while the application is the active one.
extern int32_t AppActive;
// The draw-speed skip state: frames still to skip, and the value taken after a presented frame.
extern int32_t SkipCounter;
extern int32_t SkipReload;

// Input-mask groups the waits test.
constexpr uint32_t kClickGroup = 0xC030;  // OK, cancel, left and right mouse button
constexpr uint32_t kSkipGroup = 0x38000;  // right mouse button and the two skip keys
// Flags of the waits.
constexpr uint32_t kWaitClick = 1;  // a newly pressed click ends the wait (unlimited: after its release)
constexpr uint32_t kWaitSkip = 2;   // a held skip button ends the wait

// One frame. Throws ExceptionHandle (type 1, "Quit") and ScriptException (0, 1 or 2).
void PumpFrame();
// frames 0: until the input the flags name; else at most that many frames. The mask that
// ended the wait, or 0.
uint32_t WaitInput(int32_t frames, uint32_t flags);
// milliseconds 0: until the input (testing before each frame); else at most that long.
uint32_t WaitInputTimeout(uint32_t milliseconds, uint32_t flags);
// A click wait, then frames until nothing at all is held; the mask that ended the click wait.
uint32_t WaitInputRelease();
// Runs an animating frame task to its end: one step of it and one frame at a time until its
// state is -1. The caller keeps the task and frees it.
void RunTaskToEnd(ACT* task);

// A millisecond stopwatch on the wrapping 32-bit clock.
struct Timer {
  uint32_t start = 0;
  void Start();
  bool Elapsed(uint32_t ms) const;
};

// The frame task on level 0: F12 held quits at once.
int QuitKeyAct(ACT* task, int32_t message, uintptr_t a, uintptr_t b);
// Selects cursor picture n of the screen's software cursor (none here: no visible effect).
void SetCursorPreset(int32_t n);
