// Controls of the headless backend, for tests: the virtual clock, the frame cap, scripted
// answers to message boxes, and the captured debug output. Every box and every clock step
// is also recorded in the call log (call_log.h).
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace plat::headless {

// Back to the start state: clock 0, frame step 16 ms, no cap, no answers, empty captures.
void Reset();

// The virtual clock. It moves only when told to, by SleepMs on the main thread and by
// PaceFrame. Reset makes the calling thread the main thread.
void SetClock(uint32_t ms);
void AdvanceClock(uint32_t ms);
void SetFrameStep(uint32_t ms);

// Frames paced so far; PaceFrame throws FrameCapExceeded once more than cap frames ran.
uint64_t FrameCount();
void SetFrameCap(uint64_t cap);
struct FrameCapExceeded : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs at the start of each paced frame, after the clock step (for input scripted per frame).
void SetFrameHook(std::function<void(uint64_t frame)> hook);

// The next box gets this answer. With a non-empty expect, the box's caption or text
// (as UTF-8) must contain it.
void QueueMessageBoxAnswer(int answer, std::string expect_utf8 = {});
size_t PendingMessageBoxAnswers();

// Called with a description when something happens that no test asked for (a box with no
// answer queued, or one that does not match); the box then takes its default button.
void SetUnexpectedHandler(std::function<void(const std::string& what)> handler);

// Debug output captured since the last call (CP932 bytes, as written).
std::string TakeDebugOutput();

}  // namespace plat::headless
