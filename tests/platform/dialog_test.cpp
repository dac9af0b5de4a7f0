// Template dialogs run through the headless backend: the notifications each control sends,
// the edit's Shift-JIS byte limit, trackbar scroll codes, the keys a focused control takes, and
// unexpected dialogs.
#include "platform/dialog.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/call_log.h"
#include "platform/sjis.h"
#include "support/harness.h"

namespace {

using K = plat::ControlKind;
// Runs one dialog template, built from the controls below, under a different script in each test.
// A test queues its script for dialog 900 with AnswersDialog and then calls Run, which hands the
// template and RecordingProc to RunDialog. The procedure fills the controls on the init message
// and paints the frame, after which the script works the controls as a person would. What the
// controls send back is appended as text to g_events, and button 1 or 2 ends the dialog with the
// value Run returns. The script has to be queued first, because a dialog without one is reported
// as a failure.
constexpr plat::ControlTemplate kControls[] = {
    {K::kListBox, 100, nullptr, plat::kCtlNotify, 5, 5, 80, 60},
    {K::kTrackbar, 101, nullptr, 0, 90, 5, 60, 12},
    {K::kTrackbar, 102, nullptr, plat::kCtlVertical, 155, 5, 12, 60},
    {K::kEdit, 103, nullptr, 0, 5, 70, 60, 12},
    {K::kEdit, 104, nullptr, plat::kCtlNumber, 70, 70, 40, 12},
    {K::kUpDown, 105, nullptr, plat::kCtlSetBuddyInt, 110, 70, 9, 12, 104},
    {K::kRadioButton, 106, u8"あり", plat::kCtlAuto | plat::kCtlGroup, 5, 90, 30, 10},
    {K::kRadioButton, 107, u8"なし", plat::kCtlAuto, 40, 90, 30, 10},
    {K::kCheckBox, 108, u8"確認", plat::kCtlAuto, 80, 90, 30, 10},
    {K::kFrame, 109, nullptr, 0, 120, 90, 10, 5},
    {K::kComboBox, 110, nullptr, 0, 5, 105, 60, 40},
    {K::kPushButton, 1, u8"OK", plat::kCtlDefault, 70, 105, 40, 14},
    {K::kPushButton, 2, u8"ｷｬﾝｾﾙ", 0, 115, 105, 40, 14},
};
constexpr plat::DialogTemplate kTemplate{
    900, u8"試験", 0, 0, 180, 125, plat::kDsCaption, u8"ＭＳ Ｐゴシック", 9, kControls, std::size(kControls)};

// Kept outside the fixture because RecordingProc is a plain function and captures nothing. SetUp
// empties it, so a test compares only its own events.
std::vector<std::string> g_events;

// Turns each message it handles into one line of text and returns 1; other messages return 0 and
// leave no trace. The tests compare these lines literally, so a changed format breaks their
// expectations.
intptr_t RecordingProc(plat::Dialog* d, uint32_t message, plat::WParam wparam, plat::LParam lparam) {
  switch (message) {
    case plat::kWmInitDialog:
      plat::AddListString(d, 100, "a");
      plat::AddListString(d, 100, "b");
      plat::AddListString(d, 110, "x");
      plat::SetTrackbarRange(d, 101, 0, 100);
      plat::SetTrackbarPage(d, 101, 10);
      plat::SetTrackbarRange(d, 102, 0, 255);
      plat::SetTrackbarPage(d, 102, 16);
      // Set after the range of 0 to 100, so that 50 lies inside it. The trackbar test counts its
      // steps from this value.
      plat::SetTrackbarPos(d, 101, 50);
      // The limit is in Shift-JIS bytes: 8 means eight ASCII characters or four double-byte ones.
      plat::SetEditLimit(d, 103, 8);
      plat::SetUpDownRange(d, 105, 0, 2047);
      g_events.push_back("init " + std::to_string(lparam));
      return 1;
    case plat::kWmPaint: {
      plat::FramePixels f = plat::ControlFrame(d, 109);
      // Treats the frame as width * height pixels with no gap between rows. The radio button test
      // reads the first pixel back.
      for (int32_t i = 0; i < f.width * f.height; ++i) f.pixels[i] = 0xFF808080u;
      g_events.push_back("paint");
      return 1;
    }
    case plat::kWmCommand: {
      // The low word is the control's id and the high word its notification code, so "command 103
      // 256" is code 256 from edit 103.
      uint32_t id = plat::LowWord(wparam), code = plat::HighWord(wparam);
      g_events.push_back("command " + std::to_string(id) + " " + std::to_string(code));
      // OK ends with the selected row of list 100, which is -1 when no row is selected. That is
      // also the cancel value, so the result alone can't tell the two apart.
      if (id == 1 || id == 2) plat::EndDialog(d, id == 1 ? plat::ListSelection(d, 100) : -1);
      return 1;
    }
    case plat::kWmHScroll:
    case plat::kWmVScroll:
      // Here lparam is the control's id, the low word of wparam the scroll code and the high word
      // a position. "h 101 5 100" is trackbar 101 sending code 5 at position 100.
      g_events.push_back(std::string(message == plat::kWmHScroll ? "h " : "v ") + std::to_string(lparam) + " " +
                         std::to_string(plat::LowWord(wparam)) + " " + std::to_string(plat::HighWord(wparam)));
      return 1;
    default: return 0;
  }
}

class Dialogs : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_events.clear();
  }
  // The 7 reaches the procedure as the lparam of the init message and shows up as "init 7".
  intptr_t Run() { return plat::RunDialog(kTemplate, nullptr, RecordingProc, 7); }
};

TEST_F(Dialogs, ListSelectionNotifiesAndOkEndsWithIt) {
  person.AnswersDialog(900, [](plat::Dialog* d) {
    EXPECT_EQ(plat::ListCount(d, 100), 2);
    plat::ChooseListItem(d, 100, 1);
    plat::ChooseListItem(d, 100, 1);  // no change, no notification
    // The double click first moves the selection from row 1 to row 0, which sends code 1, and then
    // sends its own code 2. It also makes 0 the row that OK returns.
    plat::DoubleClickListItem(d, 100, 0);
    plat::ChooseListItem(d, 110, 0);
    plat::ClickControl(d, 1);
    plat::ClickControl(d, 2);  // the dialog has ended: nothing reaches the procedure
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(g_events, (std::vector<std::string>{"init 7", "paint", "command 100 1", "command 100 1", "command 100 2",
                                                "command 110 1", "command 1 0"}));
  auto log = plat::TakeCallLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "dialog: open 900 '試験'");
  EXPECT_EQ(log[1], "dialog: end 900 -> 0");
}

TEST_F(Dialogs, TheFocusedListBoxTakesTheArrowsHomeAndEnd) {
  person.AnswersDialog(900, [](plat::Dialog* d) {
    ASSERT_EQ(plat::FocusedControl(d), 100);  // the first control that takes the focus
    struct Step {
      uint16_t key;
      int32_t selection;
    };
    // Up with no selection chooses the first row; the ends hold.
    for (Step step : {Step{plat::kVkUp, 0}, Step{plat::kVkUp, 0}, Step{plat::kVkDown, 1}, Step{plat::kVkDown, 1},
                      Step{plat::kVkHome, 0}, Step{plat::kVkEnd, 1}}) {
      plat::PressDialogKey(d, step.key);
      // Six keys make four changes: none to 0, 0 to 1, 1 to 0 and 0 to 1. The second Up and the
      // second Down hit an end and leave the selection alone.
      EXPECT_EQ(plat::ListSelection(d, 100), step.selection) << step.key;
    }
    // Return presses the default button, which ends the dialog with row 1, where End left the
    // selection.
    plat::PressDialogKey(d, plat::kVkReturn);
  });
  EXPECT_EQ(Run(), 1);
  // A notification for each change only.
  EXPECT_EQ(g_events, (std::vector<std::string>{"init 7", "paint", "command 100 1", "command 100 1", "command 100 1",
                                                "command 100 1", "command 1 0"}));
}

TEST_F(Dialogs, TrackbarsMoveClampAndSendTheirScrollCodes) {
  person.AnswersDialog(900, [](plat::Dialog* d) {
    plat::ScrollTrackbar(d, 101, plat::kTbLineDown);
    EXPECT_EQ(plat::TrackbarPos(d, 101), 51);
    plat::ScrollTrackbar(d, 101, plat::kTbPageDown);
    EXPECT_EQ(plat::TrackbarPos(d, 101), 61);
    // The requested 200 is clamped to the range before the message goes out, so the event carries
    // 100.
    plat::ScrollTrackbar(d, 101, plat::kTbThumbTrack, 200);
    EXPECT_EQ(plat::TrackbarPos(d, 101), 100);
    plat::ScrollTrackbar(d, 101, plat::kTbTop);
    EXPECT_EQ(plat::TrackbarPos(d, 101), 0);
    // Already at 0, the trackbar can't move, yet it still sends its page code and the closing code
    // 8.
    plat::ScrollTrackbar(d, 101, plat::kTbPageUp);
    EXPECT_EQ(plat::TrackbarPos(d, 101), 0);
    plat::PressDialogKey(d, plat::kVkEnd);  // the focused trackbar takes the key
    EXPECT_EQ(plat::TrackbarPos(d, 101), 100);
    plat::ScrollTrackbar(d, 102, plat::kTbPageDown);
    EXPECT_EQ(plat::TrackbarPos(d, 102), 16);
    // Escape arrives as a command from button 2, so the procedure ends the dialog with -1.
    plat::PressDialogKey(d, plat::kVkEscape);
  });
  EXPECT_EQ(Run(), -1);
  // Each move sends its own code and then code 8, except the thumb drag, which sends code 5 alone.
  // The position is filled in only for the drag; the other codes carry 0.
  std::vector<std::string> expected = {"init 7",      "paint",     "h 101 1 0", "h 101 8 0",  "h 101 3 0", "h 101 8 0",
                                       "h 101 5 100", "h 101 6 0", "h 101 8 0", "h 101 2 0",  "h 101 8 0", "h 101 7 0",
                                       "h 101 8 0",   "v 102 3 0", "v 102 8 0", "command 2 0"};
  EXPECT_EQ(g_events, expected);
}

TEST_F(Dialogs, EditsCountShiftJisBytesAndRefuseWhatDoesNotFit) {
  person.AnswersDialog(900, [](plat::Dialog* d) {
    // Eight bytes: three double-byte characters (6), one more would be 8, the fifth is refused.
    std::string name = SJIS(u8"山田太郎花");
    // The five characters need 10 bytes. The first four fill the 8 exactly and the last is dropped
    // whole, never cut in half.
    EXPECT_EQ(plat::TypeIntoEdit(d, 103, name), 8u);
    EXPECT_EQ(plat::ControlText(d, 103), SJIS(u8"山田太郎"));
    EXPECT_EQ(plat::TypeIntoEdit(d, 103, "a"), 0u);
    plat::EraseEdit(d, 103);
    // Seven letters leave one byte free, and the two-byte character is refused although half of it
    // would fit.
    EXPECT_EQ(plat::TypeIntoEdit(d, 103, std::string("abcdefg") + SJIS(u8"表")), 7u);  // 7 + 2 > 8
    // The x is skipped and typing goes on, so 1 and 2 are both taken and the edit reads 12.
    EXPECT_EQ(plat::TypeIntoEdit(d, 104, "1x2"), 2u);                                  // digits only
    bool ok = false;
    EXPECT_EQ(plat::ControlInt(d, 104, &ok), 12u);
    EXPECT_TRUE(ok);
    // Control 105 names edit 104 as its buddy in the template, so a step rewrites that edit's
    // text, here from 12 to 13.
    plat::SpinUpDown(d, 105, 1);
    EXPECT_EQ(plat::ControlText(d, 104), "13");
    plat::EraseEdit(d, 104);
    plat::SpinUpDown(d, 105, -1);  // clamps at the bottom of the range
    EXPECT_EQ(plat::ControlText(d, 104), "0");
    // Edit 103 holds letters, which give 0. Only the ok flag tells this from a real 0.
    EXPECT_EQ(plat::ControlInt(d, 103, &ok), 0u);
    EXPECT_FALSE(ok);
    plat::PressDialogKey(d, plat::kVkReturn);  // the default button
  });
  EXPECT_EQ(Run(), -1);  // no list selection
  EXPECT_EQ(g_events.back(), "command 1 0");
  EXPECT_NE(std::find(g_events.begin(), g_events.end(), "command 103 256"), g_events.end());  // focus
  // A spin reports as a vertical scroll from the up-down control itself, with the new value 13 as
  // its position.
  EXPECT_NE(std::find(g_events.begin(), g_events.end(), "v 105 4 13"), g_events.end());
}

TEST_F(Dialogs, TypedCharactersNeedAShiftJisFormAndRoom) {
  person.AnswersDialog(900, [](plat::Dialog* d) {
    struct Case {
      int32_t edit;
      const char* typed;  // UTF-8
      bool taken;
    };
    // The Korean letter and the euro sign have no form in this code page. A typed question mark is
    // taken, so a refusal must not be confused with a "?" put in for a missing character.
    const Case empty_edits[] = {
        {103, "a", true},  {103, "表", true}, {103, "ｱ", true},  {103, "?", true},  {103, "한", false},
        {103, "€", false}, {104, "7", true},  {104, "x", false}, {110, "a", false},  // not an edit
    };
    // This only asks and types nothing: edit 103 is still empty afterwards, which is why the seven
    // letters below leave exactly one byte.
    for (const Case& c : empty_edits) EXPECT_EQ(plat::EditTakesCharacter(d, c.edit, c.typed), c.taken) << c.typed;
    plat::TypeIntoEdit(d, 103, "abcdefg");  // one byte left
    EXPECT_TRUE(plat::EditTakesCharacter(d, 103, "h"));
    EXPECT_FALSE(plat::EditTakesCharacter(d, 103, "表"));
    plat::CloseDialogBox(d);
  });
  EXPECT_EQ(Run(), -1);
}

TEST_F(Dialogs, AutomaticRadiosKeepOneMarkAndChecksToggle) {
  person.AnswersDialog(900, [](plat::Dialog* d) {
    plat::ClickControl(d, 106);
    // Control 106 carries the group flag and 107 follows it without one, so they form one group
    // and marking 107 clears 106.
    plat::ClickControl(d, 107);
    EXPECT_FALSE(plat::IsControlChecked(d, 106));
    EXPECT_TRUE(plat::IsControlChecked(d, 107));
    plat::ClickControl(d, 108);
    EXPECT_TRUE(plat::IsControlChecked(d, 108));
    plat::ClickControl(d, 108);
    EXPECT_FALSE(plat::IsControlChecked(d, 108));
    plat::EnableControl(d, 1, false);
    plat::ClickControl(d, 1);  // a grey button does nothing
    plat::PressDialogKey(d, plat::kVkReturn);
    EXPECT_EQ(plat::ControlFrame(d, 109).pixels[0], 0xFF808080u);  // painted at the start
    plat::CloseDialogBox(d);
  });
  EXPECT_EQ(Run(), -1);
  // Neither the click nor Return, which stands for the default button, got past the disabled
  // button. The dialog closed through cancel instead.
  EXPECT_EQ(std::count_if(g_events.begin(), g_events.end(), [](auto& e) { return e == "command 1 0"; }), 0);
}

TEST_F(Dialogs, UnexpectedOrUnfinishedDialogsFailTheTest) {
  // The macro catches the expected failure, so this test passes only if the harness does report
  // one. The dialog still has to end, and it does so with the cancel value.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(Run(), -1), "no script");
  EXPECT_EQ(g_events.back(), "command 2 0");  // it was cancelled
  // This script returns without pressing a button. The dialog is reported as still open and then
  // ended with -1 rather than left waiting.
  person.AnswersDialog(900, [](plat::Dialog*) {});
  intptr_t result = 0;
  EXPECT_NONFATAL_FAILURE(result = Run(), "still open");
  EXPECT_EQ(result, -1);
}

}  // namespace
