// The named resource ids against the numbers the menu, the accelerators and the dialogs are
// known by, and the accelerator table's commands.
#include "resources/resource_ids.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/menu.h"
#include "resources/resources.h"

namespace {

// Pins the constants in res to literal numbers and checks the accelerator table against those
// constants. The first test walks a table of rows, each holding a label, a constant and its
// expected number, and reports every row that differs. The second reads the table from
// MainAccelerators and compares its entries by position, so their order counts as well as their
// content. It names commands by constant and relies on the first test for the numbers behind them.
struct Id {
  // Used only in the failure message, to tell which row went wrong.
  const char* name;
  // Rows fill these by position: the constant first, then the literal it must equal. The wide type
  // lets constants of differing integer types share one table.
  int64_t value, number;
};

TEST(ResourceIds, EveryNameHasItsNumber) {
  // The numbers are written out instead of taken from the header, so that renumbering a constant
  // fails here. They need not be unique: 110 is both the main menu and the save and load dialog,
  // and 1028 is a button in the flag dialog and a radio button in the system dialog. Nor are they
  // continuous, as the commands go from 40014 to 40017 and from 40025 to 40027. A new constant is
  // covered only once it has a row.
  const Id ids[] = {
      {"main menu", res::kMainMenu, 110},
      {"accelerators", res::kMainAccelerators, 128},
      {"icon", res::kMainIcon, 103},
      {"quit", res::kCommandQuit, 40000},
      {"window or full screen", res::kCommandToggleFullScreen, 40001},
      {"F10", res::kCommandF10, 40002},
      {"back to the title", res::kCommandBackToTitle, 40003},
      {"draw speed normal", res::kCommandDrawSpeedNormal, 40004},
      {"draw speed 2x", res::kCommandDrawSpeed2x, 40005},
      {"draw speed 4x", res::kCommandDrawSpeed4x, 40006},
      {"draw speed 8x", res::kCommandDrawSpeed8x, 40007},
      {"draw speed 16x", res::kCommandDrawSpeed16x, 40008},
      {"draw speed automatic", res::kCommandDrawSpeedAuto, 40009},
      {"save", res::kCommandSave, 40010},
      {"load", res::kCommandLoad, 40011},
      {"rewind", res::kCommandRewind, 40012},
      {"variables", res::kCommandShowVariables, 40013},
      {"flags", res::kCommandShowFlags, 40014},
      {"message wait slow", res::kCommandMessageWaitSlow, 40017},
      {"message wait normal", res::kCommandMessageWaitNormal, 40018},
      {"message wait fast", res::kCommandMessageWaitFast, 40019},
      {"message wait fastest", res::kCommandMessageWaitFastest, 40020},
      {"message skip off", res::kCommandMessageSkipOff, 40021},
      {"message skip slow", res::kCommandMessageSkipSlow, 40022},
      {"message skip normal", res::kCommandMessageSkipNormal, 40023},
      {"message skip fast", res::kCommandMessageSkipFast, 40024},
      {"message skip fastest", res::kCommandMessageSkipFastest, 40025},
      {"sound settings", res::kCommandSoundSettings, 40027},
      {"system settings", res::kCommandSystemSettings, 40028},
      {"player name", res::kCommandPlayerName, 40029},
      {"driver dialog", res::kDriverDialog, 102},
      {"save and load dialog", res::kSaveLoadDialog, 110},
      {"number dialog", res::kNumberDialog, 111},
      {"flag dialog", res::kFlagDialog, 112},
      {"system dialog", res::kSystemDialog, 113},
      {"sound dialog", res::kSoundDialog, 115},
      {"name dialog", res::kNameDialog, 116},
      {"driver combo box", res::kDriverCombo, 1000},
      {"slot list", res::kSaveLoadSlotList, 1021},
      {"comment edit", res::kSaveLoadCommentEdit, 1023},
      {"correct button", res::kSaveLoadCorrectButton, 1024},
      {"delete button", res::kSaveLoadDeleteButton, 1025},
      {"thumbnail", res::kSaveLoadThumbnail, 1058},
      {"number edit", res::kNumberEdit, 1026},
      {"flag spin", res::kFlagSpin, 1026},
      {"flag number edit", res::kFlagNumberEdit, 1027},
      {"flag on", res::kFlagOnButton, 1028},
      {"flag off", res::kFlagOffButton, 1029},
      {"window radio", res::kSystemWindowRadio, 1028},
      {"full screen radio", res::kSystemFullScreenRadio, 1029},
      {"normal display radio", res::kSystemNormalDisplayRadio, 1030},
      {"fast display radio", res::kSystemFastDisplayRadio, 1031},
      {"red trackbar", res::kSystemRedTrackbar, 1032},
      {"green trackbar", res::kSystemGreenTrackbar, 1033},
      {"blue trackbar", res::kSystemBlueTrackbar, 1034},
      {"alpha trackbar", res::kSystemAlphaTrackbar, 1035},
      {"default color button", res::kSystemDefaultColorButton, 1036},
      {"font combo box", res::kSystemFontCombo, 1037},
      {"stop skip at unread", res::kSystemStopSkipUnreadCheck, 1043},
      {"end skip at a choice", res::kSystemEndSkipOnChoiceCheck, 1044},
      {"color preview", res::kSystemColorPreview, 1045},
      {"voice on", res::kSoundVoiceOnRadio, 1046},
      {"voice off", res::kSoundVoiceOffRadio, 1047},
      {"music on", res::kSoundBgmOnRadio, 1048},
      {"music off", res::kSoundBgmOffRadio, 1049},
      {"effects on", res::kSoundSeOnRadio, 1050},
      {"effects off", res::kSoundSeOffRadio, 1051},
      {"master volume", res::kSoundMainVolumeTrackbar, 1052},
      {"music volume", res::kSoundBgmVolumeTrackbar, 1053},
      {"voice volume", res::kSoundVoiceVolumeTrackbar, 1054},
      {"effects volume", res::kSoundSeVolumeTrackbar, 1055},
      {"voice test", res::kSoundVoiceTestButton, 1056},
      {"effect test", res::kSoundSeTestButton, 1057},
      {"family name", res::kNameFamilyEdit, 1061},
      {"given name", res::kNameGivenEdit, 1062},
  };
  // EXPECT rather than ASSERT, so one run lists all the rows that differ.
  for (const Id& id : ids) EXPECT_EQ(id.value, id.number) << id.name;
}

TEST(ResourceIds, TheAcceleratorsGiveTheirCommands) {
  const plat::AcceleratorTable& table = res::MainAccelerators();
  // Must stop the test on failure, because the lines below index entries 0 to 2 and a shorter
  // table would be read past its end.
  ASSERT_EQ(table.count, 3u);
  EXPECT_EQ(table.entries[0].key, plat::kVkF10);
  // The row for F10 in the test above ties this constant to 40002, so the key is checked through
  // to its number.
  EXPECT_EQ(table.entries[0].command, res::kCommandF10);
  EXPECT_EQ(table.entries[1].key, plat::kVkReturn);
  // The whole flag value is compared, so an additional modifier fails as surely as a missing Alt.
  // This entry is Alt with Return, which switches between window and full screen.
  EXPECT_EQ(table.entries[1].flags, plat::kFVirtKey | plat::kFAlt);
  EXPECT_EQ(table.entries[1].command, res::kCommandToggleFullScreen);
  // With kFVirtKey set, the key is a virtual key code, and for letters that is the capital's
  // character code. A lower-case 'z' would name a different key.
  EXPECT_EQ(table.entries[2].key, 'Z');
  EXPECT_EQ(table.entries[2].flags, plat::kFVirtKey | plat::kFControl);
  // Control with Z therefore gives command 40012, the number pinned for rewind above.
  EXPECT_EQ(table.entries[2].command, res::kCommandRewind);
}

}  // namespace
