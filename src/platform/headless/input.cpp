// The headless input: keys, buttons, movement and cursor set by tests, with scripted results.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "platform/call_log.h"
#include "platform/headless/headless.h"
#include "platform/headless/input_control.h"
#include "platform/input_ops.h"

namespace plat {
namespace {

// Holds a scripted keyboard, mouse and cursor in one record, which the controls in the headless
// namespace write and the functions in kHeadlessInputOps read. Apart from opening, each of those
// functions first runs the actions that are due, so what an action sets already shows in the same
// call. Presses and movement gather between reads and are used up by a successful read; a scripted
// failure returns early and leaves them for the next one.
struct State {
  uint8_t keys[kKeyStateSize] = {};
  MouseState mouse;  // buttons, and movement not read yet
  // Went down since the previous read (a tap when up again at the read).
  bool keys_went_down[kKeyStateSize] = {};
  bool buttons_went_down[4] = {};
  int32_t cursor_x = 0, cursor_y = 0;
  bool focused = true;
  int32_t open_result = kInputOk;
  std::deque<int32_t> read_results[2];
  std::deque<uint8_t> typed;
  std::multimap<uint64_t, std::function<void()>> due;
};

State& S() {
  static State s;
  return s;
}

// Runs the actions whose frame has come, in frame order, then those they scheduled.
void RunDue() {
  uint64_t now = headless::FrameCount();
  // An action that schedules another for this frame or an earlier one has it run in this same
  // loop. Actions for equal frames run in the order they were added.
  while (!S().due.empty() && S().due.begin()->first <= now) {
    // The action is moved out and erased before it runs, because it may itself change the map
    // through AtFrame or ResetInput.
    auto action = std::move(S().due.begin()->second);
    S().due.erase(S().due.begin());
    action();
  }
}

const char* DeviceName(InputDevice device) { return device == InputDevice::kKeyboard ? "keyboard" : "mouse"; }

int32_t ScriptedResult(InputDevice device) {
  auto& queue = S().read_results[int(device)];
  // Without a scripted result the read succeeds and nothing is logged.
  if (queue.empty()) return kInputOk;
  int32_t result = queue.front();
  queue.pop_front();
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", uint32_t(result));
  LogCall("input", std::string("read ") + DeviceName(device) + " -> " + hex);
  return result;
}

int32_t HeadlessOpen() {
  // The scripted result serves one opening; later ones succeed again.
  int32_t result = std::exchange(S().open_result, kInputOk);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", uint32_t(result));
  LogCall("input", std::string("open -> ") + hex);
  return result;
}

bool HeadlessHasFocus() {
  RunDue();
  return S().focused;
}

int32_t HeadlessReadKeys(uint8_t keys[kKeyStateSize]) {
  RunDue();
  // A queued kInputOk is used up and logged, but the read goes on.
  if (int32_t result = ScriptedResult(InputDevice::kKeyboard); result != kInputOk) return result;
  for (int k = 0; k < kKeyStateSize; ++k) {
    // A key still down reads as its stored state; the tap mark appears only when it went down and
    // is up again. SetKey(k, true) then SetKey(k, false) reads kKeyTapped once, then 0.
    keys[k] = S().keys[k] | (S().keys_went_down[k] && !S().keys[k] ? kKeyTapped : 0);
    S().keys_went_down[k] = false;
  }
  return kInputOk;
}

int32_t HeadlessReadMouse(MouseState* state) {
  RunDue();
  if (int32_t result = ScriptedResult(InputDevice::kMouse); result != kInputOk) return result;
  *state = S().mouse;
  for (int b = 0; b < 4; ++b) {
    if (S().buttons_went_down[b] && !S().mouse.buttons[b]) state->buttons[b] = kKeyTapped;
    S().buttons_went_down[b] = false;
  }
  // Movement is relative, so it restarts after each read: moves of 3 and 4 read as 7, then as 0.
  // Buttons are states and stay.
  S().mouse.dx = S().mouse.dy = 0;
  return kInputOk;
}

void HeadlessCursor(int32_t* x, int32_t* y) {
  RunDue();
  *x = S().cursor_x;
  *y = S().cursor_y;
}

bool HeadlessTakeChar(uint8_t* byte) {
  RunDue();
  if (S().typed.empty()) return false;
  *byte = S().typed.front();
  S().typed.pop_front();
  return true;
}

}  // namespace

const InputOps kHeadlessInputOps = {HeadlessOpen,      HeadlessHasFocus, HeadlessReadKeys,
                                    HeadlessReadMouse, HeadlessCursor,   HeadlessTakeChar};

namespace headless {

void ResetInput() {
  S() = State{};
  ResetInputDevices();
}

void SetKey(uint8_t key_code, bool down) {
  // A release leaves this flag set, which is what lets a short tap survive until the read.
  if (down) S().keys_went_down[key_code] = true;
  S().keys[key_code] = down ? kKeyDown : 0;
}

void SetMouseButton(int button, bool down) {
  if (button < 0 || button >= 4) return;
  if (down) S().buttons_went_down[button] = true;
  S().mouse.buttons[button] = down ? kKeyDown : 0;
}

void MoveMouse(int32_t dx, int32_t dy) {
  S().mouse.dx += dx;
  S().mouse.dy += dy;
}

void SetCursorPos(int32_t x, int32_t y) {
  S().cursor_x = x;
  S().cursor_y = y;
}

void SetInputFocus(bool focused) {
  S().focused = focused;
  LogCall("input", focused ? "focus in" : "focus out");
}

void SetOpenInputResult(int32_t result) { S().open_result = result; }

void QueueReadResult(InputDevice device, int32_t result) { S().read_results[int(device)].push_back(result); }

void TypeChars(std::string_view bytes) {
  // The cast keeps Shift-JIS bytes above 0x7F positive where char is signed.
  for (char c : bytes) S().typed.push_back(uint8_t(c));
}

// A frame that has already passed is accepted; the action then runs at the next read or query.
void AtFrame(uint64_t frame, std::function<void()> action) { S().due.emplace(frame, std::move(action)); }

}  // namespace headless
}  // namespace plat
