// Scripted actions, handed to the headless backend.
#include "support/person.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/headless/windowing.h"
#include "platform/menu.h"
#include "platform/window.h"

namespace support {

ScriptedPerson::ScriptedPerson() {
  plat::headless::ResetWindowing();
  plat::headless::SetWindowingUnexpectedHandler([](const std::string& what) { ADD_FAILURE() << what; });
}

ScriptedPerson::~ScriptedPerson() {
  EXPECT_EQ(plat::headless::PendingDialogAnswers(), 0u) << "scripted dialog answers were never asked for";
  plat::headless::ResetWindowing();
  plat::headless::SetWindowingUnexpectedHandler(nullptr);
}

void ScriptedPerson::ChoosesMenuCommand(uint32_t id) { plat::headless::ChooseMenuCommand(id); }

void ScriptedPerson::PressesKey(uint16_t vk, uint32_t mods) {
  plat::Window* main = plat::MainWindowHandle();
  bool sys = (mods & plat::kModAlt) || vk == plat::kVkF10;
  plat::PostKeyMessage(main, sys ? plat::kWmSysKeyDown : plat::kWmKeyDown, vk, 1, mods);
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

}  // namespace support
