// What a person does during a test, scripted in advance: answers to message boxes now;
// each platform piece adds its own kind of action (keys and mouse per frame, menu commands,
// dialog answers).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dialog.h"

namespace support {

class ScriptedPerson {
 public:
  // Starts with no key or button down, the cursor at (0, 0) and the focus in the window, and
  // with no windows, menus or dialog scripts; an unexpected dialog or an unreachable menu
  // command fails the test, and so does a dialog script left unused.
  ScriptedPerson();
  ~ScriptedPerson();
  ScriptedPerson(const ScriptedPerson&) = delete;
  ScriptedPerson& operator=(const ScriptedPerson&) = delete;

  // The next message box is answered with answer (plat::kIdOk, kIdYes, ...); with expect,
  // its caption or text must contain that UTF-8 text.
  void AnswersMessageBox(int answer, const std::string& expect = {});

  // Keyboard and mouse, at a frame number (plat::headless::FrameCount; the action takes
  // effect at the first input read of that frame or later) or, by default, at the next frame.
  // Keys are DirectInput key codes; buttons 0 left, 1 right, 2 middle.
  static constexpr uint64_t kNextFrame = UINT64_MAX;
  void HoldsKey(uint8_t key, uint64_t frame = kNextFrame);
  void ReleasesKey(uint8_t key, uint64_t frame = kNextFrame);
  void PressesKey(uint8_t key, uint64_t frame = kNextFrame);  // down for that one frame
  void TapsKey(uint8_t key, uint64_t frame = kNextFrame);     // down and up before any read
  void HoldsButton(int button, uint64_t frame = kNextFrame);
  void ReleasesButton(int button, uint64_t frame = kNextFrame);
  void Clicks(int button, uint64_t frame = kNextFrame);          // down for that one frame
  void TapsButton(int button, uint64_t frame = kNextFrame);      // down and up before any read
  void MovesMouse(int dx, int dy, uint64_t frame = kNextFrame);  // the mouse's own movement
  void MovesCursor(int x, int y, uint64_t frame = kNextFrame);   // client coordinates
  void LeavesWindow(uint64_t frame = kNextFrame);                // the window loses the focus
  void ReturnsToWindow(uint64_t frame = kNextFrame);             // and gets it back
  // Typed characters (Shift-JIS bytes, control characters included).
  void Types(const std::string& bytes, uint64_t frame = kNextFrame);

  // Picks the command from the main window's menu bar (it must be shown and enabled); the
  // command is posted to the window.
  void ChoosesMenuCommand(uint32_t id);
  // Presses and releases a key (a virtual-key code) with modifiers (plat::kModCtrl, ...) on
  // the main window: the key messages are posted.
  void PressesWindowKey(uint16_t vk, uint32_t mods = 0);
  // The next dialog must be template_id; actions work it with the control actions of
  // platform/dialog.h (plat::ClickControl, plat::TypeIntoEdit, ...).
  void AnswersDialog(int32_t template_id, std::function<void(plat::Dialog*)> actions);
  // The common answer: press the button with this id.
  void AnswersDialogWithButton(int32_t template_id, int32_t button_id);
};

}  // namespace support
