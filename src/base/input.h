// Keyboard and mouse input reduced once per frame to three masks with one bit per logical
// button (held now, newly pressed, repeating), the mouse position and the typed-character bit.
#pragma once

#include <cstdint>

namespace plat {
struct Window;
}

// One entry of a key table: a DirectInput key code and the mask bit it gives.
struct KeyBit {
  uint32_t key;
  uint32_t bit;
};

// Mask bits.
enum InputBit : uint32_t {
  kInputUp = 0x1,
  kInputDown = 0x2,
  kInputLeft = 0x4,
  kInputRight = 0x8,
  kInputOk = 0x10,
  kInputCancel = 0x20,
  kInputPad1 = 0x40,
  kInputPad3 = 0x80,
  kInputChar = 0x200,
  kInputBackspace = 0x400,
  kInputMouseLeft = 0x4000,
  kInputMouseRight = 0x8000,
  kInputSkip1 = 0x10000,
  kInputSkip2 = 0x20000,
  kInputQuit = 0x10000000,
};

constexpr int kSystemKeyCount = 19;
extern const KeyBit kSystemKeyTable[kSystemKeyCount];
// This game's keys, ended by a pair whose bit is 0.
extern const KeyBit kGameKeyTable[3];

struct InputConfig {
  void* instance = nullptr;
  plat::Window* window = nullptr;     // the devices follow the main window's focus
  const KeyBit* game_keys = nullptr;  // ended by a pair whose bit is 0; null for none
  int32_t mouse_mode = 0;             // 1: the position follows the mouse's own movement
  int32_t width = 640, height = 480;
  int32_t repeat_delay = 30;  // polls a held bit waits before it repeats
};

// The process-wide input state; the waits, the hover tracker and the game read it.
struct InputState {
  uint32_t held = 0;
  uint32_t pressed = 0;  // newly pressed at the last poll
  uint32_t repeat = 0;
  uint32_t previous = 0;             // the held mask of the previous poll
  int16_t mouse_x = 0, mouse_y = 0;  // client pixels
  int16_t previous_x = 0, previous_y = 0;
  uint16_t moved = 0;  // 1 when the last poll saw the position change
  uint8_t hold_counters[32] = {};
  uint32_t poll_count = 0;
  bool char_pending = false;

  int32_t width = 640, height = 480;
  int32_t repeat_delay = 30;
  int32_t mouse_mode = 0;
  const KeyBit* game_keys = nullptr;
  bool devices = false;  // the keyboard and the mouse are set up
};

extern InputState g_input;

// Sets up the devices; 1 when done, 0 after an error box captioned "DirectInput Initialize".
int InitInput(const InputConfig& config);
// Reads both devices and rebuilds the masks; returns the held mask (0 after a failed read).
// A key or button pressed and released again since the previous poll is held in this one.
uint32_t PollInput();
// The auto-repeat step of PollInput.
void UpdateKeyRepeat();
// Acquires the keyboard and the mouse again (after input loss and on each activation).
void AcquireInput();
// Clears the held, newly pressed, repeat and previous masks and the typed character.
void ResetInput();
// A window's character message: the next poll carries kInputChar in its held mask.
void InjectInput(uintptr_t character, intptr_t lparam);
void SetMousePos(int x, int y);
