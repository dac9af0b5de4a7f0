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
  // Starts with no windows, menus or dialog scripts; an unexpected dialog or an unreachable
  // menu command fails the test, and so does a dialog script left unused.
  ScriptedPerson();
  ~ScriptedPerson();
  ScriptedPerson(const ScriptedPerson&) = delete;
  ScriptedPerson& operator=(const ScriptedPerson&) = delete;

  // The next message box is answered with answer (plat::kIdOk, kIdYes, ...); with expect,
  // its caption or text must contain that UTF-8 text.
  void AnswersMessageBox(int answer, const std::string& expect = {});

  // Picks the command from the main window's menu bar (it must be shown and enabled); the
  // command is posted to the window.
  void ChoosesMenuCommand(uint32_t id);
  // Presses and releases a key (a virtual-key code) with modifiers (plat::kModCtrl, ...) on
  // the main window: the key messages are posted.
  void PressesKey(uint16_t vk, uint32_t mods = 0);
  // The next dialog must be template_id; actions work it with the control actions of
  // platform/dialog.h (plat::ClickControl, plat::TypeIntoEdit, ...).
  void AnswersDialog(int32_t template_id, std::function<void(plat::Dialog*)> actions);
  // The common answer: press the button with this id.
  void AnswersDialogWithButton(int32_t template_id, int32_t button_id);
};

}  // namespace support
