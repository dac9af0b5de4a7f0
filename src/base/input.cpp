// The input masks, built once per frame from the platform's keyboard and mouse.
#include "base/input.h"

#include <algorithm>

#include "base/runtime.h"
#include "platform/input.h"
#include "platform/sjis.h"

const KeyBit kSystemKeyTable[kSystemKeyCount] = {
    {plat::kDikUp, kInputUp},        {plat::kDikDown, kInputDown},     {plat::kDikLeft, kInputLeft},
    {plat::kDikRight, kInputRight},  {plat::kDikNumpad8, kInputUp},    {plat::kDikNumpad2, kInputDown},
    {plat::kDikNumpad4, kInputLeft}, {plat::kDikNumpad6, kInputRight}, {plat::kDikNumpadEnter, kInputOk},
    {plat::kDikReturn, kInputOk},    {plat::kDikEscape, kInputCancel}, {plat::kDikNumpad0, kInputCancel},
    {plat::kDikNumpad1, kInputPad1}, {plat::kDikNumpad3, kInputPad3},  {plat::kDikNumpad7, kInputSkip1},
    {plat::kDikLShift, kInputSkip1}, {plat::kDikNumpad9, kInputSkip2}, {plat::kDikRShift, kInputSkip2},
    {plat::kDikF12, kInputQuit},
};

const KeyBit kGameKeyTable[3] = {{plat::kDikSpace, kInputCancel}, {plat::kDikBack, kInputBackspace}, {0, 0}};

InputState g_input;

namespace {

void ShowInitError(int32_t result) {
  const char* caption = "DirectInput Initialize";
  switch (result) {
    case plat::kInputErrBetaVersion:
      MessageBoxF(nullptr, caption, "%s", SJIS(u8"DirectInput はベータバージョンです。"));
      break;
    case plat::kInputErrOldVersion:
      MessageBoxF(nullptr, caption, "%s", SJIS(u8"DirectInput のバージョンが古い可能性があります。"));
      break;
    case plat::kInputErrOutOfMemory: MessageBoxF(nullptr, caption, "%s", SJIS(u8"メモリ不足です。")); break;
    case plat::kInputErrInvalidParam: MessageBoxF(nullptr, caption, "%s", SJIS(u8"パラメータが不正です。")); break;
    default: MessageBoxF(nullptr, caption, "%s%X", SJIS(u8"エラーコード："), uint32_t(result)); break;
  }
}

bool InsideArea(int32_t x, int32_t y) { return x >= 0 && x < g_input.width && y >= 0 && y < g_input.height; }

// A failed read empties the masks; a lost device is acquired again first.
uint32_t FailedRead(int32_t result) {
  if (result == plat::kInputErrInputLost) AcquireInput();
  ResetInput();
  return 0;
}

// Down now, or pressed and released since the previous poll: a tap shorter than a frame
// counts as held for one poll (and so as newly pressed), or the F12 check and the clicks
// would miss it.
bool Held(uint8_t state) { return (state & (plat::kKeyDown | plat::kKeyTapped)) != 0; }

// A relative movement as the pointer takes it: fast movements count double.
int64_t Accelerated(int32_t d) { return (d > 4 || d < -4) ? int64_t(d) * 2 : d; }

}  // namespace

int InitInput(const InputConfig& config) {
  g_input = InputState{};
  g_input.width = config.width;
  g_input.height = config.height;
  g_input.repeat_delay = config.repeat_delay;
  g_input.mouse_mode = config.mouse_mode;
  g_input.game_keys = config.game_keys;
  if (int32_t result = plat::OpenInput(); result != plat::kInputOk) {
    ShowInitError(result);
    return 0;
  }
  g_input.devices = true;
  // Acquiring fails harmlessly while the window is in the background; activation retries.
  plat::AcquireInputDevice(plat::InputDevice::kKeyboard);
  plat::AcquireInputDevice(plat::InputDevice::kMouse);
  g_input.previous_x = g_input.previous_y = 0;
  return 1;
}

uint32_t PollInput() {
  g_input.held = 0;
  uint8_t keys[plat::kKeyStateSize];
  if (int32_t result = plat::ReadKeyboardState(keys); result != plat::kInputOk) return FailedRead(result);

  auto add_keys = [&](const KeyBit* pair, size_t count) {
    for (size_t i = 0; i < count && pair[i].bit != 0; ++i)
      if (pair[i].key < plat::kKeyStateSize && Held(keys[pair[i].key])) g_input.held |= pair[i].bit;
  };
  add_keys(kSystemKeyTable, kSystemKeyCount);
  if (g_input.game_keys) add_keys(g_input.game_keys, SIZE_MAX);

  plat::MouseState mouse;
  if (int32_t result = plat::ReadMouseState(&mouse); result != plat::kInputOk) return FailedRead(result);

  // Buttons count only over the area. Without mouse mode 1 the stored position stays at the
  // last point inside while the cursor is away, so the cursor itself is asked.
  int32_t x = g_input.mouse_x, y = g_input.mouse_y;
  if (g_input.mouse_mode != 1) plat::CursorClientPos(&x, &y);
  if (InsideArea(x, y)) {
    if (Held(mouse.buttons[0])) g_input.held |= kInputMouseLeft;
    if (Held(mouse.buttons[1])) g_input.held |= kInputMouseRight;
  }

  if (g_input.mouse_mode == 1) {
    int64_t nx = std::clamp<int64_t>(g_input.mouse_x + Accelerated(mouse.dx), 0, std::max(g_input.width - 1, 0));
    int64_t ny = std::clamp<int64_t>(g_input.mouse_y + Accelerated(mouse.dy), 0, std::max(g_input.height - 1, 0));
    SetMousePos(int(nx), int(ny));
  }

  g_input.moved = (g_input.mouse_x != g_input.previous_x || g_input.mouse_y != g_input.previous_y) ? 1 : 0;
  g_input.previous_x = g_input.mouse_x;
  g_input.previous_y = g_input.mouse_y;

  g_input.pressed = (g_input.previous ^ g_input.held) & g_input.held;
  g_input.previous = g_input.held;

  UpdateKeyRepeat();
  g_input.repeat |= g_input.pressed;

  // After the newly pressed mask: a typed character is never newly pressed nor repeating.
  if (g_input.char_pending) {
    g_input.held |= kInputChar;
    g_input.char_pending = false;
  }
  return g_input.held;
}

void UpdateKeyRepeat() {
  bool tick = g_input.poll_count % 4 == 0;
  uint32_t repeat = 0;
  for (int i = 0; i < 32; ++i) {
    uint32_t bit = 1u << i;
    uint8_t& counter = g_input.hold_counters[i];
    if (g_input.held & bit) {
      if (counter < g_input.repeat_delay && counter < UINT8_MAX)
        ++counter;
      else if (tick)
        repeat |= bit;
    } else {
      counter = 0;
    }
  }
  ++g_input.poll_count;
  g_input.repeat = repeat;
}

void AcquireInput() {
  if (!g_input.devices) return;
  plat::AcquireInputDevice(plat::InputDevice::kKeyboard);
  plat::AcquireInputDevice(plat::InputDevice::kMouse);
}

void ResetInput() {
  g_input.held = g_input.pressed = g_input.repeat = g_input.previous = 0;
  g_input.char_pending = false;
}

void InjectInput(uintptr_t, intptr_t) { g_input.char_pending = true; }

void SetMousePos(int x, int y) {
  g_input.mouse_x = int16_t(x);
  g_input.mouse_y = int16_t(y);
}
