// Scripted actions, handed to the headless backend.
#include "support/person.h"

#include "platform/headless/headless.h"

namespace support {

void ScriptedPerson::AnswersMessageBox(int answer, const std::string& expect) {
  plat::headless::QueueMessageBoxAnswer(answer, expect);
}

}  // namespace support
