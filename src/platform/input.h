// Keyboard and mouse input: a 256-byte key state in DirectInput key codes, relative mouse
// motion and buttons, the cursor in client coordinates, the acquire / lost / not-acquired
// states of the devices (followed from the main window's focus), and typed characters.
// Results are the original input library's result codes, so the engine's messages can show them.
#pragma once

#include <cstdint>

namespace plat {

// Result codes.
constexpr int32_t kInputOk = 0;
constexpr int32_t kInputFalse = 1;  // success, nothing to do (the device was acquired already)
constexpr int32_t kInputErrBetaVersion = int32_t(0x80070481u);
constexpr int32_t kInputErrOldVersion = int32_t(0x8007047Eu);
constexpr int32_t kInputErrOutOfMemory = int32_t(0x8007000Eu);
constexpr int32_t kInputErrInvalidParam = int32_t(0x80070057u);
constexpr int32_t kInputErrInputLost = int32_t(0x8007001Eu);
constexpr int32_t kInputErrNotAcquired = int32_t(0x8007000Cu);
constexpr int32_t kInputErrOtherAppHasPrio = int32_t(0x80070005u);  // acquire without the focus
constexpr int32_t kInputErrNotInitialized = int32_t(0x80070015u);   // no device opened

enum class InputDevice { kKeyboard, kMouse };

// A key's state byte has bit 7 set while the key is down, and bit 0 when it went down and
// came up again since the previous read (a tap shorter than the time between two reads).
constexpr uint8_t kKeyDown = 0x80;
constexpr uint8_t kKeyTapped = 0x01;
constexpr int kKeyStateSize = 256;

// Movement since the previous read, in device units (pixels here), and the buttons
// (kKeyDown, kKeyTapped as for keys): 0 left, 1 right, 2 middle, 3 the fourth button.
struct MouseState {
  int32_t dx = 0, dy = 0;
  uint8_t buttons[4] = {};
};

// Opens the input library with the system keyboard and mouse (both start unacquired).
// Opening again reopens them.
int32_t OpenInput();

// A device is acquired only while the main window has the input focus; when the focus goes,
// its next read answers kInputErrInputLost, and later reads kInputErrNotAcquired until it is
// acquired again.
int32_t AcquireInputDevice(InputDevice device);

// The keys' state bytes, indexed by DirectInput key code (the numeric pad keys are physical
// keys, whatever the Num Lock state).
int32_t ReadKeyboardState(uint8_t keys[kKeyStateSize]);
int32_t ReadMouseState(MouseState* state);

// The system cursor relative to the top left of the 800 x 600 client area (below the menu
// bar); also outside the window, where a coordinate may be negative or beyond the area.
void CursorClientPos(int32_t* x, int32_t* y);

// The next typed character byte (Shift-JIS text one byte at a time, and the control
// characters of Enter, Backspace, Tab, Escape and Ctrl with a letter), as a window's
// character message carries them; false when none is waiting.
bool TakeTypedChar(uint8_t* byte);

// DirectInput key codes the engine's tables name.
enum KeyCode : uint8_t {
  kDikEscape = 0x01,
  kDikBack = 0x0E,
  kDikReturn = 0x1C,
  kDikLShift = 0x2A,
  kDikRShift = 0x36,
  kDikSpace = 0x39,
  kDikNumpad7 = 0x47,
  kDikNumpad8 = 0x48,
  kDikNumpad9 = 0x49,
  kDikNumpad4 = 0x4B,
  kDikNumpad6 = 0x4D,
  kDikNumpad1 = 0x4F,
  kDikNumpad2 = 0x50,
  kDikNumpad3 = 0x51,
  kDikNumpad0 = 0x52,
  kDikF12 = 0x58,
  kDikNumpadEnter = 0x9C,
  kDikUp = 0xC8,
  kDikLeft = 0xCB,
  kDikRight = 0xCD,
  kDikDown = 0xD0,
};

}  // namespace plat
