// Modal message boxes. Texts are Shift-JIS bytes; the backend converts them for display.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {

struct Window;  // a top-level window of the window piece; null means no owner

// Style bits, with the values of the original boxes so that stored styles keep their meaning.
enum MessageBoxStyle : uint32_t {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNo = 0x4,
  kMbButtonMask = 0xF,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
  kMbIconMask = 0xF0,
  kMbDefButton2 = 0x100,
};

enum MessageBoxResult : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// Shows a box and waits for the answer.
// SDL: SDL_ShowMessageBox; with QUORAL_AUTO_ANSWER set it answers with the default button
// itself (and says so on stderr), so nothing modal can hang an unattended run.
// Headless: takes the next scripted answer (see headless.h) and logs the box.
int ShowMessageBox(Window* owner, std::string_view text, std::string_view caption, uint32_t style);

// The answer a box gives when its default button is taken.
int DefaultMessageBoxAnswer(uint32_t style);

}  // namespace plat
