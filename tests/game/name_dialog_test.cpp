// The player-name dialog opened from the menu: it shows the current names, both must be
// given, at most 8 bytes of Shift-JIS can be typed into each, and cancel changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "game/game_state.h"
#include "platform/dialog.h"
#include "platform/sjis.h"
#include "resources/resource_ids.h"
#include "shell/frame_step.h"
#include "support/game/harness.h"

namespace {

using res::kNameFamilyEdit, res::kNameGivenEdit;

// The actions run while the dialog is open. The expected names are UTF-8 and are converted before
// they are compared with the saved Shift-JIS bytes.
struct NameCase {
  const char* what;
  std::function<void(plat::Dialog*)> actions;
  const char8_t* family;  // the names afterwards
  const char8_t* given;
};
// GoogleTest calls this to print a parameter in its messages, and the case's name says more than
// the raw bytes would.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

// The field opens with the current name in it, so it is emptied before the new text is typed.
void Retype(plat::Dialog* d, int32_t edit, const char8_t* utf8) {
  plat::EraseEdit(d, edit);
  plat::TypeIntoEdit(d, edit, plat::Utf8ToCp932(utf8));
}

const NameCase kNameCases[] = {
    {"NewNames",
     [](plat::Dialog* d) {
       Retype(d, kNameFamilyEdit, u8"山田");
       Retype(d, kNameGivenEdit, u8"花子");
       plat::ClickControl(d, plat::kIdOkButton);
     },
     u8"山田", u8"花子"},
    // Eight bytes: four double-byte characters, or eight single ones.
    {"EightBytesAtMost",
     [](plat::Dialog* d) {
       // Five characters make ten bytes. The first four fill the eight and the fifth is refused
       // whole, and of the ten letters below the last two are dropped.
       Retype(d, kNameFamilyEdit, u8"山田太郎花");
       Retype(d, kNameGivenEdit, u8"abcdefghij");
       plat::PressDialogKey(d, plat::kVkReturn);
     },
     u8"山田太郎", u8"abcdefgh"},
    // OK with an empty name keeps the dialog open and the names as they were.
    {"EmptyFamilyNameKeepsItOpen",
     [](plat::Dialog* d) {
       plat::EraseEdit(d, kNameFamilyEdit);
       // This OK must be refused. The typing and the second OK that follow can take effect only if
       // the dialog is still open.
       plat::ClickControl(d, plat::kIdOkButton);
       plat::TypeIntoEdit(d, kNameFamilyEdit, plat::Utf8ToCp932(u8"佐藤"));
       plat::ClickControl(d, plat::kIdOkButton);
     },
     u8"佐藤", u8"直樹"},
    {"EmptyGivenNameKeepsItOpen",
     [](plat::Dialog* d) {
       plat::EraseEdit(d, kNameGivenEdit);
       plat::ClickControl(d, plat::kIdOkButton);
       // The saved name is checked while the dialog is still open, before closing it could hide a
       // wrong write.
       EXPECT_STREQ(g_global_save.given_name, SJIS(u8"直樹"));
       plat::CloseDialogBox(d);
     },
     u8"小野寺", u8"直樹"},
    {"CancelChangesNothing",
     [](plat::Dialog* d) {
       Retype(d, kNameFamilyEdit, u8"山田");
       plat::PressDialogKey(d, plat::kVkEscape);
     },
     u8"小野寺", u8"直樹"},
};

class NameDialogTest : public support::GameTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameDialogTest, EditsThePlayersNames) {
  const NameCase& c = GetParam();
  std::string shown_family, shown_given, family, given;
  int code = RunInGame([&] {
    // The answer is registered before the command is chosen, so it is ready when the dialog opens.
    // It copies the shown names first, because the actions change the fields.
    person.AnswersDialog(res::kNameDialog, [&](plat::Dialog* d) {
      EXPECT_EQ(plat::DialogOwner(d), plat::MainWindowHandle());
      shown_family = plat::ControlText(d, kNameFamilyEdit);
      shown_given = plat::ControlText(d, kNameGivenEdit);
      c.actions(d);
    });
    person.ChoosesMenuCommand(res::kCommandPlayerName);
    PumpFrame();
    // The names are copied while the program still runs, and the checks use the copies after it
    // has ended.
    family = g_global_save.family_name;
    given = g_global_save.given_name;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(shown_family, SJIS(u8"小野寺"));
  EXPECT_EQ(shown_given, SJIS(u8"直樹"));
  EXPECT_EQ(family, plat::Utf8ToCp932(c.family));
  EXPECT_EQ(given, plat::Utf8ToCp932(c.given));
}

// The case names become parts of test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Edits, NameDialogTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
