// The flag dialog opened from the debug menu: the remembered number, the up-down range, and
// the focus rule (Enter or Escape in the edit only moves the focus to "閉じる").
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/dialog.h"
#include "resources/resource_ids.h"
#include "shell/frame_step.h"
#include "support/game/harness.h"

namespace {

using res::kFlagNumberEdit, res::kFlagOnButton, res::kFlagSpin;

class FlagDialogTest : public support::GameTest {
 protected:
  // One visit: the number shown at the start, then the actions.
  std::string Visit(const std::function<void(plat::Dialog*)>& actions) {
    std::string shown;
    person.AnswersDialog(res::kFlagDialog, [&](plat::Dialog* d) {
      shown = plat::ControlText(d, kFlagNumberEdit);
      actions(d);
    });
    person.ChoosesMenuCommand(res::kCommandShowFlags);
    PumpFrame();
    return shown;
  }
};

TEST_F(FlagDialogTest, KeepsTheNumberAndEnterInTheEditOnlyMovesTheFocus) {
  int code = RunInGame(
      [&] {
        EXPECT_EQ(Visit([](plat::Dialog* d) {
                    plat::EraseEdit(d, kFlagNumberEdit);
                    plat::TypeIntoEdit(d, kFlagNumberEdit, "12");
                    plat::PressDialogKey(d, plat::kVkReturn);
                    EXPECT_EQ(plat::FocusedControl(d), plat::kIdOkButton);
                    plat::ClickControl(d, kFlagOnButton);  // reads, changes nothing
                    plat::PressDialogKey(d, plat::kVkReturn);
                  }),
                  "0");
        // The up-down counts within 0..2047; a click on "閉じる" takes the focus and closes.
        EXPECT_EQ(Visit([](plat::Dialog* d) {
                    plat::SetControlText(d, kFlagNumberEdit, "2046");
                    plat::SpinUpDown(d, kFlagSpin, 1);
                    plat::SpinUpDown(d, kFlagSpin, 1);
                    EXPECT_EQ(plat::ControlText(d, kFlagNumberEdit), "2047");
                    plat::TypeIntoEdit(d, kFlagNumberEdit, "");  // the focus is in the edit
                    plat::ClickControl(d, plat::kIdOkButton);
                  }),
                  "12");
        // Escape follows the same rule; an edit that holds no number keeps the old one.
        EXPECT_EQ(Visit([](plat::Dialog* d) {
                    plat::EraseEdit(d, kFlagNumberEdit);
                    plat::PressDialogKey(d, plat::kVkEscape);
                    EXPECT_EQ(plat::FocusedControl(d), plat::kIdOkButton);
                    plat::PressDialogKey(d, plat::kVkEscape);
                  }),
                  "2047");
        EXPECT_EQ(Visit([](plat::Dialog* d) { plat::PressDialogKey(d, plat::kVkEscape); }), "2047");
      },
      "-D");
  EXPECT_EQ(code, 0);
}

}  // namespace
