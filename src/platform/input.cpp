// The input devices' acquire states, shared by both backends: a device is usable only while
// acquired, and acquiring needs the main window's focus, as with foreground cooperation.
#include "platform/input.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/call_log.h"
#include "platform/input_ops.h"

namespace plat {
namespace {

struct Devices {
  bool open = false;
  bool acquired[2] = {};
};

Devices& D() {
  static Devices d;
  return d;
}

// The common part of a read: not opened, not acquired, or lost with the focus.
int32_t CheckRead(InputDevice device) {
  if (!D().open) return kInputErrNotInitialized;
  bool& acquired = D().acquired[int(device)];
  if (!acquired) return kInputErrNotAcquired;
  if (!InputBackend().has_focus()) {
    acquired = false;
    return kInputErrInputLost;
  }
  return kInputOk;
}

// A backend that reports the device lost has taken it away: it must be acquired again.
int32_t Lost(InputDevice device, int32_t result) {
  if (result == kInputErrInputLost) D().acquired[int(device)] = false;
  return result;
}

}  // namespace

void ResetInputDevices() { D() = Devices{}; }

int32_t OpenInput() {
  D() = Devices{};
  int32_t result = InputBackend().open();
  D().open = result == kInputOk;
  return result;
}

namespace {

int32_t Acquire(InputDevice device) {
  if (!D().open) return kInputErrNotInitialized;
  if (!InputBackend().has_focus()) return kInputErrOtherAppHasPrio;
  bool& acquired = D().acquired[int(device)];
  if (acquired) return kInputFalse;
  acquired = true;
  if (device == InputDevice::kMouse) {
    // Movement made while the device was not acquired is not reported.
    MouseState discarded;
    InputBackend().read_mouse(&discarded);
  }
  return kInputOk;
}

}  // namespace

int32_t AcquireInputDevice(InputDevice device) {
  int32_t result = Acquire(device);
  char line[48];
  std::snprintf(line, sizeof line, "acquire %s -> %08X", device == InputDevice::kKeyboard ? "keyboard" : "mouse",
                uint32_t(result));
  LogCall("input", line);
  return result;
}

int32_t ReadKeyboardState(uint8_t keys[kKeyStateSize]) {
  int32_t result = CheckRead(InputDevice::kKeyboard);
  if (result == kInputOk) result = Lost(InputDevice::kKeyboard, InputBackend().read_keys(keys));
  if (result != kInputOk) std::memset(keys, 0, kKeyStateSize);
  return result;
}

int32_t ReadMouseState(MouseState* state) {
  int32_t result = CheckRead(InputDevice::kMouse);
  if (result == kInputOk) result = Lost(InputDevice::kMouse, InputBackend().read_mouse(state));
  if (result != kInputOk) *state = MouseState{};
  return result;
}

void CursorClientPos(int32_t* x, int32_t* y) { InputBackend().cursor(x, y); }

bool TakeTypedChar(uint8_t* byte) { return InputBackend().take_char(byte); }

}  // namespace plat
