// The headless backend's virtual clock, frame cap, scripted message boxes and debug capture.
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/call_log.h"
#include "platform/headless/headless.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "platform/system_ops.h"

namespace plat {
namespace {

// Keeps a virtual clock, a frame count, queued message box answers and captured debug text in one
// state behind one mutex. The functions in kHeadlessSystemOps and the controls in the headless
// namespace both work on it. Callbacks are copied out under the mutex and called after its
// release, so that a frame hook or handler may use the controls here, such as AdvanceClock,
// without locking the mutex twice.
struct Answer {
  int answer;
  std::string expect;
};

struct State {
  std::mutex mutex;  // the sound thread reads the clock and writes debug lines
  uint32_t clock = 0;
  uint32_t frame_step = 16;
  uint64_t frames = 0;
  uint64_t cap = UINT64_MAX;
  std::deque<Answer> answers;
  std::string debug;
  std::function<void(const std::string&)> unexpected;
  std::function<void(uint64_t)> frame_hook;
  // Until Reset is called, this is the thread that first used S(), since the state is built there.
  std::thread::id main_thread = std::this_thread::get_id();
};

State& S() {
  static State s;
  return s;
}

void Unexpected(const std::string& what) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(S().mutex);
    handler = S().unexpected;
  }
  // Without a handler the event is dropped.
  if (handler) handler(what);
}

uint32_t HeadlessNowMs() {
  std::lock_guard lock(S().mutex);
  return S().clock;
}

// Only the main thread (the one that reset the backend) moves the virtual clock; a worker
// thread such as the sound thread really sleeps, so it cannot run the clock ahead.
void HeadlessSleepMs(uint32_t ms) {
  {
    std::lock_guard lock(S().mutex);
    if (std::this_thread::get_id() == S().main_thread) {
      S().clock += ms;
      return;
    }
  }
  // The real sleep happens outside the lock, so other threads can go on reading the clock, and it
  // leaves the virtual time alone.
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void HeadlessPaceFrame() {
  uint64_t frame;
  std::function<void(uint64_t)> hook;
  {
    std::lock_guard lock(S().mutex);
    S().clock += S().frame_step;
    frame = ++S().frames;
    // The clock and the count have already moved when the cap is checked. With a cap of 3, frames
    // 1 to 3 pass and the fourth throws before its hook is fetched; the guard frees the mutex on
    // the way out.
    if (frame > S().cap)
      throw headless::FrameCapExceeded("frame cap of " + std::to_string(S().cap) + " frames exceeded");
    hook = S().frame_hook;
  }
  if (hook) hook(frame);
}

void HeadlessDebugOutput(std::string_view text) {
  {
    std::lock_guard lock(S().mutex);
    S().debug.append(text);
  }
  if (DebugEchoEnabled()) EchoDebugToStderr(text);
}

const char* ButtonsName(uint32_t style) {
  // The name serves only the log line; any other button set is shown as Ok.
  switch (style & kMbButtonMask) {
    case kMbYesNo: return "YesNo";
    case kMbOkCancel: return "OkCancel";
    default: return "Ok";
  }
}

const char* AnswerName(int answer) {
  switch (answer) {
    case kIdOk: return "Ok";
    case kIdCancel: return "Cancel";
    case kIdYes: return "Yes";
    case kIdNo: return "No";
    default: return "?";
  }
}

int HeadlessMessageBox(Window*, std::string_view text, std::string_view caption, uint32_t style) {
  // Converted because expected texts are UTF-8, while the box is given CP932.
  std::string caption8 = Cp932ToUtf8(caption), text8 = Cp932ToUtf8(text);
  std::string shown = "'" + caption8 + "' '" + text8 + "'";
  // The default stands unless a queued answer fits the box.
  int answer = DefaultMessageBoxAnswer(style);
  std::string problem;
  {
    std::lock_guard lock(S().mutex);
    if (S().answers.empty()) {
      problem = "message box with no answer queued: " + shown;
    } else {
      // The front answer is removed even when it does not fit. An answer expecting 'Save' that
      // meets a box saying 'Quit' is spent, the box takes its default, and the next box gets the
      // following answer.
      Answer next = S().answers.front();
      S().answers.pop_front();
      if (!next.expect.empty() && caption8.find(next.expect) == std::string::npos &&
          text8.find(next.expect) == std::string::npos)
        problem = "message box " + shown + " does not contain '" + next.expect + "'";
      else
        answer = next.answer;
    }
  }
  LogCall("msgbox", std::string(ButtonsName(style)) + " " + shown + " -> " + AnswerName(answer));
  // Called after the locked scope, because Unexpected takes the mutex itself; the log line is
  // written by then, even if the handler throws.
  if (!problem.empty()) Unexpected(problem);
  return answer;
}

}  // namespace

const SystemOps kHeadlessSystemOps = {HeadlessNowMs, HeadlessSleepMs, HeadlessPaceFrame, HeadlessDebugOutput,
                                      HeadlessMessageBox};

namespace headless {

// The handler for unexpected events survives a reset, while the frame hook is removed.
void Reset() {
  std::lock_guard lock(S().mutex);
  S().main_thread = std::this_thread::get_id();
  S().clock = 0;
  S().frame_step = 16;
  S().frames = 0;
  S().cap = UINT64_MAX;
  S().answers.clear();
  S().debug.clear();
  S().frame_hook = nullptr;
}

void SetClock(uint32_t ms) {
  std::lock_guard lock(S().mutex);
  S().clock = ms;
}

// Moves the clock from any thread, unlike HeadlessSleepMs, and neither counts a frame nor runs the
// hook.
void AdvanceClock(uint32_t ms) {
  std::lock_guard lock(S().mutex);
  S().clock += ms;
}

void SetFrameStep(uint32_t ms) {
  std::lock_guard lock(S().mutex);
  S().frame_step = ms;
}

uint64_t FrameCount() {
  std::lock_guard lock(S().mutex);
  return S().frames;
}

void SetFrameCap(uint64_t cap) {
  std::lock_guard lock(S().mutex);
  S().cap = cap;
}

void SetFrameHook(std::function<void(uint64_t)> hook) {
  std::lock_guard lock(S().mutex);
  S().frame_hook = std::move(hook);
}

void QueueMessageBoxAnswer(int answer, std::string expect_utf8) {
  std::lock_guard lock(S().mutex);
  S().answers.push_back({answer, std::move(expect_utf8)});
}

size_t PendingMessageBoxAnswers() {
  std::lock_guard lock(S().mutex);
  return S().answers.size();
}

void SetUnexpectedHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard lock(S().mutex);
  S().unexpected = std::move(handler);
}

std::string TakeDebugOutput() {
  std::lock_guard lock(S().mutex);
  // Taking and emptying under one lock means a line from another thread lands in this capture or
  // the next, not in both.
  return std::exchange(S().debug, {});
}

}  // namespace headless
}  // namespace plat
