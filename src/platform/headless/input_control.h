// Controls of the headless input, for tests: the keys, the mouse and the cursor a person
// works, the window's focus, scripted results for opening and for single reads, typed
// characters, and actions due at a frame number (plat::headless::FrameCount), which run
// before the next device read or cursor query once their frame has come. Opening and
// acquiring are recorded in the call log ("input: ...").
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/input.h"

namespace plat::headless {

// Back to no device opened, no key, no button, no movement, the cursor at (0, 0), the focus in the window,
// no scripted results, no typed characters and no due actions.
void ResetInput();

// A key or button that goes down and up again between two reads reads as tapped once.
void SetKey(uint8_t key_code, bool down);
void SetMouseButton(int button, bool down);  // 0 left, 1 right, 2 middle, 3 fourth
// Relative movement, added up until the mouse is read.
void MoveMouse(int32_t dx, int32_t dy);
// The cursor in client coordinates (anywhere, also outside the area).
void SetCursorPos(int32_t x, int32_t y);
// Focus leaving the window makes the acquired devices lost; acquiring needs it back.
void SetInputFocus(bool focused);

// The result of the next OpenInput (once).
void SetOpenInputResult(int32_t result);
// The next read of the device fails with result (once per call, in order).
void QueueReadResult(InputDevice device, int32_t result);

// Typed characters (Shift-JIS bytes, control characters included) for TakeTypedChar.
void TypeChars(std::string_view bytes);

// Runs action before the first device read or cursor query at or after frame.
void AtFrame(uint64_t frame, std::function<void()> action);

}  // namespace plat::headless
