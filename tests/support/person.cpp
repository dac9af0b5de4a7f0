// Scripted actions, handed to the headless backend.
#include "support/person.h"

#include "platform/headless/headless.h"
#include "platform/headless/input_control.h"

namespace support {
namespace {

uint64_t Due(uint64_t frame) { return frame == ScriptedPerson::kNextFrame ? plat::headless::FrameCount() + 1 : frame; }

}  // namespace

ScriptedPerson::ScriptedPerson() { plat::headless::ResetInput(); }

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
  HoldsKey(key, Due(frame));
  ReleasesKey(key, Due(frame) + 1);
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
  plat::headless::AtFrame(Due(frame), [bytes] { plat::headless::TypeChars(bytes); });
}

}  // namespace support
