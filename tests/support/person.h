// What a person does during a test, scripted in advance: answers to message boxes now;
// each platform piece adds its own kind of action (keys and mouse per frame, menu commands,
// dialog answers).
#pragma once

#include <string>

namespace support {

class ScriptedPerson {
 public:
  // The next message box is answered with answer (plat::kIdOk, kIdYes, ...); with expect,
  // its caption or text must contain that UTF-8 text.
  void AnswersMessageBox(int answer, const std::string& expect = {});
};

}  // namespace support
