// Scripted actions, handed to the headless backend.
#include "support/person.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/headless/input_control.h"
#include "platform/headless/windowing.h"
#include "platform/menu.h"
#include "platform/window.h"

namespace support {
namespace {

// Turns each scripted action into work for the headless backend: input actions become callbacks
// queued for a frame, dialog and message box answers go into its queues, and menu commands and
// window keys are passed on at once. Due replaces kNextFrame by the frame after the one current at
// the time of the call; other frame numbers pass through unchanged. The script itself lives in the
// backend and not in the object, so the constructor resets that shared state and the destructor
// checks for leftover dialog answers before it resets the windowing again.
uint64_t Due(uint64_t frame) { return frame == ScriptedPerson::kNextFrame ? plat::headless::FrameCount() + 1 : frame; }

}  // namespace

ScriptedPerson::ScriptedPerson() {
  plat::headless::ResetInput();
  plat::headless::ResetWindowing();
  plat::headless::SetWindowingUnexpectedHandler([](const std::string& what) { ADD_FAILURE() << what; });
}

ScriptedPerson::~ScriptedPerson() {
  // Counted before ResetWindowing, which starts the windowing afresh and would hide the leftovers.
  EXPECT_EQ(plat::headless::PendingDialogAnswers(), 0u) << "scripted dialog answers were never asked for";
  plat::headless::ResetWindowing();
  plat::headless::SetWindowingUnexpectedHandler(nullptr);
}

void ScriptedPerson::ChoosesMenuCommand(uint32_t id) { plat::headless::ChooseMenuCommand(id); }

void ScriptedPerson::PressesWindowKey(uint16_t vk, uint32_t mods) {
  plat::Window* main = plat::MainWindowHandle();
  // As on Windows, a key pressed with Alt, and F10 even without it, arrives as a system key
  // message: Alt+F4 takes the Sys pair, Ctrl+S the plain one.
  bool sys = (mods & plat::kModAlt) || vk == plat::kVkF10;
  plat::PostKeyMessage(main, sys ? plat::kWmSysKeyDown : plat::kWmKeyDown, vk, 1, mods);
  // Bits 30 and 31 mark a key that was down and is now released, as in a Win32 key-up; with the
  // repeat count 1 the value is 0xC0000001.
  plat::PostKeyMessage(main, sys ? plat::kWmSysKeyUp : plat::kWmKeyUp, vk, plat::LParam(1) | (plat::LParam(3) << 30),
                       mods);
}

void ScriptedPerson::AnswersDialog(int32_t template_id, std::function<void(plat::Dialog*)> actions) {
  plat::headless::QueueDialogAnswer(template_id, std::move(actions));
}

void ScriptedPerson::AnswersDialogWithButton(int32_t template_id, int32_t button_id) {
  AnswersDialog(template_id, [button_id](plat::Dialog* d) { plat::ClickControl(d, button_id); });
}

void ScriptedPerson::AnswersMessageBox(int answer, const std::string& expect) {
  plat::headless::QueueMessageBoxAnswer(answer, expect);
}

void ScriptedPerson::HoldsKey(uint8_t key, uint64_t frame) {
  plat::headless::AtFrame(Due(frame), [key] { plat::headless::SetKey(key, true); });
}

void ScriptedPerson::ReleasesKey(uint8_t key, uint64_t frame) {
  plat::headless::AtFrame(Due(frame), [key] { plat::headless::SetKey(key, false); });
}

void ScriptedPerson::PressesKey(uint8_t key, uint64_t frame) {
  // Due has to run before the 1 is added, since kNextFrame + 1 would wrap to frame 0. At frame
  // count 10 the key goes down at 11 and up at 12.
  HoldsKey(key, Due(frame));
  ReleasesKey(key, Due(frame) + 1);
}

void ScriptedPerson::TapsKey(uint8_t key, uint64_t frame) {
  // Both changes sit in one callback, so no input read can fall between them.
  plat::headless::AtFrame(Due(frame), [key] {
    plat::headless::SetKey(key, true);
    plat::headless::SetKey(key, false);
  });
}

void ScriptedPerson::HoldsButton(int button, uint64_t frame) {
  plat::headless::AtFrame(Due(frame), [button] { plat::headless::SetMouseButton(button, true); });
}

void ScriptedPerson::ReleasesButton(int button, uint64_t frame) {
  plat::headless::AtFrame(Due(frame), [button] { plat::headless::SetMouseButton(button, false); });
}

void ScriptedPerson::Clicks(int button, uint64_t frame) {
  HoldsButton(button, Due(frame));
  ReleasesButton(button, Due(frame) + 1);
}

void ScriptedPerson::TapsButton(int button, uint64_t frame) {
  plat::headless::AtFrame(Due(frame), [button] {
    plat::headless::SetMouseButton(button, true);
    plat::headless::SetMouseButton(button, false);
  });
}

void ScriptedPerson::MovesMouse(int dx, int dy, uint64_t frame) {
  plat::headless::AtFrame(Due(frame), [dx, dy] { plat::headless::MoveMouse(dx, dy); });
}

void ScriptedPerson::MovesCursor(int x, int y, uint64_t frame) {
  plat::headless::AtFrame(Due(frame), [x, y] { plat::headless::SetCursorPos(x, y); });
}

void ScriptedPerson::LeavesWindow(uint64_t frame) {
  plat::headless::AtFrame(Due(frame), [] { plat::headless::SetInputFocus(false); });
}

void ScriptedPerson::ReturnsToWindow(uint64_t frame) {
  plat::headless::AtFrame(Due(frame), [] { plat::headless::SetInputFocus(true); });
}

void ScriptedPerson::Types(const std::string& bytes, uint64_t frame) {
  // The lambda holds its own copy of the text, so the caller's string may be gone when the frame
  // comes.
  plat::headless::AtFrame(Due(frame), [bytes] { plat::headless::TypeChars(bytes); });
}

}  // namespace support
