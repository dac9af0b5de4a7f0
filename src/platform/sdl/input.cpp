// The SDL input: SDL's keyboard state mapped from scancodes to DirectInput key codes, the
// relative mouse motion and buttons, the cursor against the main window's client area, and
// typed characters and taps (presses that were released again before the next read)
// collected by an event watch (the window piece pumps the events).
#include <SDL.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>

#include "platform/input_ops.h"
#include "platform/sdl/main_window.h"
#include "platform/sjis.h"

namespace plat {
namespace {

// Combines two views of SDL input for the polled reads behind kSdlInputOps. SDL's own snapshot
// says what is down now, while flags set by WatchEvents say what went down since the last read, so
// a press shorter than a read interval still shows as a tap. Typed characters travel apart from
// these, from the watch into a byte queue drained one byte per call. SdlOpen must run first, since
// it installs the watch that feeds both flags and queue. ForgetModalPresses runs after a modal
// loop to keep its presses out of the next read.
struct KeyPair {
  SDL_Scancode scancode;
  uint8_t key_code;
};

// Physical keys to DirectInput codes (the numeric pad stays the numeric pad).
constexpr KeyPair kKeyMap[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70},  // kana
    {SDL_SCANCODE_INTERNATIONAL1, 0x73},  // ro
    {SDL_SCANCODE_INTERNATIONAL4, 0x79},  // convert
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B},  // no convert
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},  // yen
    {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_KP_COMMA, 0xB3},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
};

// Shared by the event watch, which SDL may call on whichever thread adds an event, and by the
// reads, so each access takes the mutex.
struct Typed {
  std::mutex mutex;
  // Shift-JIS bytes rather than characters: a double-byte character takes two entries, lead byte
  // first.
  std::deque<uint8_t> bytes;
  // Keeps a second SdlOpen from adding the watch again, which would queue each character twice.
  bool watching = false;
  // Went down since the previous read of their device.
  bool keys_went_down[SDL_NUM_SCANCODES] = {};
  bool buttons_went_down[4] = {};
  // Pressed while a modal loop ran and not released since: the game does not see them held.
  bool keys_held_over[SDL_NUM_SCANCODES] = {};
  bool buttons_held_over[4] = {};
};

// Same order as ButtonIndex: left, right, middle, X1. The two must change together, because the
// live state is tested by mask and the flags by index.
constexpr uint32_t kButtonMasks[4] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK, SDL_BUTTON_X1MASK};

Typed& T() {
  static Typed t;
  return t;
}

// The character a key press carries by itself, as a window's character message would: the
// control characters, which text input does not report.
int ControlChar(const SDL_KeyboardEvent& key) {
  SDL_Keycode sym = key.keysym.sym;
  uint16_t mods = key.keysym.mod;
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 0x0D;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_ESCAPE: return 0x1B;
    default: break;
  }
  // Ctrl with Alt is left out because that pair can stand for AltGr, which types ordinary
  // characters.
  if ((mods & KMOD_CTRL) && !(mods & KMOD_ALT)) {
    // Ctrl+A gives 1 and Ctrl+Z gives 26, so Ctrl+M gives 13, the same as Enter.
    if (sym >= SDLK_a && sym <= SDLK_z) return int(sym - SDLK_a) + 1;
    if (sym == SDLK_LEFTBRACKET) return 0x1B;
    if (sym == SDLK_BACKSLASH) return 0x1C;
    if (sym == SDLK_RIGHTBRACKET) return 0x1D;
  }
  // Printable keys end here too: they arrive as SDL_TEXTINPUT, and returning them as well would
  // queue them twice.
  return -1;
}

int ButtonIndex(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
  }
}

// Runs as an event is added to SDL's queue, not when it is polled, so a press is noted whichever
// loop later takes the event.
int WatchEvents(void*, SDL_Event* event) {
  // The scancode indexes arrays of SDL_NUM_SCANCODES entries, hence the bound.
  if ((event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) && event->key.keysym.scancode < SDL_NUM_SCANCODES) {
    std::lock_guard lock(T().mutex);
    // A release ends the hold-over. A repeat is not a new press: if it were counted, a key held
    // over from a modal loop would read as a tap again and again while it stayed down.
    if (event->type == SDL_KEYUP)
      T().keys_held_over[event->key.keysym.scancode] = false;
    else if (!event->key.repeat)
      T().keys_went_down[event->key.keysym.scancode] = true;
  } else if (event->type == SDL_MOUSEBUTTONDOWN || event->type == SDL_MOUSEBUTTONUP) {
    // Buttons past the four known ones give -1 and are dropped.
    if (int b = ButtonIndex(event->button.button); b >= 0) {
      std::lock_guard lock(T().mutex);
      if (event->type == SDL_MOUSEBUTTONUP)
        T().buttons_held_over[b] = false;
      else
        T().buttons_went_down[b] = true;
    }
  }
  std::string bytes;
  if (event->type == SDL_TEXTINPUT) {
    bytes = Utf8ToCp932(event->text.text);
  } else if (event->type == SDL_KEYDOWN) {
    // Repeats are not filtered here, so a held Backspace queues 0x08 each time it repeats.
    if (int c = ControlChar(event->key); c >= 0) bytes.push_back(char(c));
  }
  if (!bytes.empty()) {
    // All bytes of one event go in under one lock, so a reader cannot find the queue empty between
    // the two halves of a character.
    std::lock_guard lock(T().mutex);
    for (char c : bytes) T().bytes.push_back(uint8_t(c));
  }
  return 1;
}

int32_t SdlOpen() {
  std::lock_guard lock(T().mutex);
  T().bytes.clear();
  if (!T().watching) {
    SDL_AddEventWatch(WatchEvents, nullptr);
    T().watching = true;
  }
  return kInputOk;
}

// The null test matters: with no window and nothing focused, the comparison alone would be null
// against null and report focus.
bool SdlHasFocus() {
  SDL_Window* window = sdl::MainWindow().window;
  return window && SDL_GetKeyboardFocus() == window;
}

int32_t SdlReadKeys(uint8_t keys[kKeyStateSize]) {
  int count = 0;
  // SDL owns this array and updates it as events are pumped; reading it pumps nothing.
  const uint8_t* state = SDL_GetKeyboardState(&count);
  std::fill(keys, keys + kKeyStateSize, uint8_t(0));
  Typed& typed = T();
  std::lock_guard lock(typed.mutex);
  for (const KeyPair& pair : kKeyMap) {
    // A key held over from a modal loop counts as up here until WatchEvents sees its release.
    bool down = int(pair.scancode) < count && state[pair.scancode] && !typed.keys_held_over[pair.scancode];
    // Down wins over tapped. A key pressed and released between two reads is up now with its flag
    // set, so it reads as tapped once; one still held reads as down.
    if (down)
      keys[pair.key_code] = kKeyDown;
    else if (typed.keys_went_down[pair.scancode])
      keys[pair.key_code] |= kKeyTapped;
  }
  // Cleared for held keys too; otherwise the flag would survive until the key came up and then
  // report a tap that never happened.
  std::fill(std::begin(typed.keys_went_down), std::end(typed.keys_went_down), false);
  return kInputOk;
}

int32_t SdlReadMouse(MouseState* out) {
  int dx = 0, dy = 0;
  // SDL returns the motion since the previous call and starts again from zero, so another caller
  // would take part of the movement away from this one.
  uint32_t buttons = SDL_GetRelativeMouseState(&dx, &dy);
  out->dx = dx;
  out->dy = dy;
  Typed& typed = T();
  std::lock_guard lock(typed.mutex);
  for (int b = 0; b < 4; ++b) {
    const bool down = (buttons & kButtonMasks[b]) && !typed.buttons_held_over[b];
    out->buttons[b] = down ? kKeyDown : typed.buttons_went_down[b] ? kKeyTapped : 0;
    typed.buttons_went_down[b] = false;
  }
  return kInputOk;
}

// The desktop position of the cursor, relative to the client area below the menu bar (in the
// picture's own pixels when it is scaled).
void SdlCursor(int32_t* x, int32_t* y) {
  // The window position stays (0, 0) without a window. With the window at (100, 50), the cursor at
  // (500, 370), no scaling or offset and a bar 20 high, the result is (400, 300).
  int gx = 0, gy = 0, wx = 0, wy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  const sdl::MainWindowInfo& main = sdl::MainWindow();
  if (main.window) SDL_GetWindowPosition(main.window, &wx, &wy);
  int sx = 0, sy = 0;
  // Nothing is clamped: a cursor left of or above the client area gives negative values.
  sdl::WindowToSurface(gx - wx, gy - wy, &sx, &sy);
  *x = sx;
  *y = sy - (main.window ? main.client_top : 0);
}

// Leaves the output byte untouched when the queue is empty.
bool SdlTakeChar(uint8_t* byte) {
  std::lock_guard lock(T().mutex);
  if (T().bytes.empty()) return false;
  *byte = T().bytes.front();
  T().bytes.pop_front();
  return true;
}

}  // namespace

namespace sdl {
void ForgetModalPresses() {
  int count = 0;
  const uint8_t* state = SDL_GetKeyboardState(&count);
  // Not the relative call, which would use up the motion SdlReadMouse has yet to report.
  const uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
  Typed& typed = T();
  std::lock_guard lock(typed.mutex);
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    // Only a press made since the last read is held over. A key the game had already read as down
    // had its flag cleared by that read, so it goes on reading as held.
    if (typed.keys_went_down[s] && s < count && state[s]) typed.keys_held_over[s] = true;
    typed.keys_went_down[s] = false;
  }
  for (int b = 0; b < 4; ++b) {
    if (typed.buttons_went_down[b] && (buttons & kButtonMasks[b])) typed.buttons_held_over[b] = true;
    typed.buttons_went_down[b] = false;
  }
}
}  // namespace sdl

// Filled by position, so the functions must keep the order of the members of InputOps.
const InputOps kSdlInputOps = {SdlOpen, SdlHasFocus, SdlReadKeys, SdlReadMouse, SdlCursor, SdlTakeChar};

}  // namespace plat
