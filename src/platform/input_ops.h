// Inside the platform layer: the table each backend fills for the input piece. The shared
// part (input.cpp) keeps the devices' acquire states; a backend only reads the hardware.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/input.h"

namespace plat {

struct InputOps {
  int32_t (*open)();
  bool (*has_focus)();  // the main window has the input focus
  int32_t (*read_keys)(uint8_t keys[kKeyStateSize]);
  int32_t (*read_mouse)(MouseState* state);  // movement since the previous read
  void (*cursor)(int32_t* x, int32_t* y);
  bool (*take_char)(uint8_t* byte);
};

extern const InputOps kSdlInputOps;
extern const InputOps kHeadlessInputOps;

// Forgets the opened and acquired devices (the headless reset for a new test).
void ResetInputDevices();

inline const InputOps& InputBackend() { return IsHeadless() ? kHeadlessInputOps : kSdlInputOps; }

}  // namespace plat
