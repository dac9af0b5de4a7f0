// The save and load dialog, scripted headless: its rows and mark, overwriting, comments,
// deleting, the thumbnail, a save that fails, and the menu commands that open it.
#include "game/save_load_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/exception.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/save_files.h"
#include "game/save_format.h"
#include "pixel/dib_surface.h"
#include "platform/call_log.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "platform/time.h"
#include "resources/resource_ids.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "support/game/harness.h"

namespace {

using Bytes = std::vector<uint8_t>;
using plat::Dialog;

// Short names for the dialog and its controls, used by the scripts that play the person at the
// dialog.
constexpr int32_t kDialog = res::kSaveLoadDialog;
constexpr int32_t kList = res::kSaveLoadSlotList, kEdit = res::kSaveLoadCommentEdit,
                  kCorrect = res::kSaveLoadCorrectButton, kDelete = res::kSaveLoadDeleteButton,
                  kThumbnail = res::kSaveLoadThumbnail;
constexpr uint32_t kGrey = 0xFF808080, kBlack = 0xFF000000;

// The row text of an empty slot: a mark, the file number in two digits, and dashes in place of
// date, time and comment. The mark is '>' for the slot saved last and a space otherwise.
std::string Dashed(char mark, int number) {
  char row[64];
  std::snprintf(row, sizeof row, "%c%02d ----/--/-- --:--:-- --------------------", mark, number);
  return row;
}

// A test queues its answers first and then opens the dialog. The lambda given to AnswersDialog
// runs while SaveLoadDialog is open, so checks on the controls belong inside it and checks on the
// result after the call.
class SaveLoadDialogTest : public support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    std::filesystem::current_path(program_folder());
    ASSERT_TRUE(plat::MakeDirectory("save"));
    plat::FixLocalTime(plat::LocalTime{2003, 7, 2, 15, 21, 4, 9, 250});
    g_variable_snapshot.RemoveAll();
    CurrentPage = 0;
  }
  void TearDown() override {
    // A test may leave the global pointing at a surface of its own, which is gone by the time this
    // runs, so it is cleared before the base class tears down.
    ScreenSurface = nullptr;
    plat::FixLocalTime(std::nullopt);
    plat::SetDiskSpaceLimit(std::nullopt);
    GameTest::TearDown();
  }
  static std::string Slot(int number) {
    char path[32];
    std::snprintf(path, sizeof path, "save/save%02d.dat", number);
    return path;
  }
  static Bytes Read(const std::string& path) {
    Bytes b;
    EXPECT_TRUE(plat::ReadWholeFile(path, b, 1 << 20)) << path;
    return b;
  }
  // Reads the comment back from the file and not from the dialog, so it shows what was really
  // stored. The number is the file's, one more than the row.
  static std::string Comment(int number) {
    SaveHeader h;
    EXPECT_EQ(ReadSaveHeader(number, &h), 1);
    return h.comment;
  }
};

TEST_F(SaveLoadDialogTest, WithNoFilesEveryRowIsDashedAndLoadingDoesNothing) {
  // Slots count from zero: 4 is row 4 of the list and file 05.
  g_global_save.last_saved_slot = 4;
  person.AnswersDialog(kDialog, [](Dialog* d) {
    EXPECT_EQ(plat::DialogCaption(d), SJIS(u8"ロード"));
    ASSERT_EQ(plat::ListCount(d, kList), 99);
    for (int row = 0; row < 99; ++row)
      EXPECT_EQ(plat::ListString(d, kList, row), Dashed(row == 4 ? '>' : ' ', row + 1));
    EXPECT_EQ(plat::ListSelection(d, kList), 4);
    EXPECT_EQ(plat::FocusedControl(d), kList);
    // The rows' font: fixed pitch, 16 high, "ＭＳ ゴシック".
    const plat::LogFont* font = plat::FontHandleLogFont(plat::ControlFont(d, kList));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->height, 16);
    EXPECT_EQ(font->weight, 400);
    EXPECT_EQ(font->char_set, plat::kDefaultCharset);
    // The low two bits hold the pitch, and 1 is fixed pitch. The other bits give the font family
    // and are masked out.
    EXPECT_EQ(font->pitch_and_family & 3, 1);
    EXPECT_STREQ(font->face_name, SJIS(u8"ＭＳ ゴシック"));
    // An empty slot can be neither loaded, corrected nor deleted.
    for (int32_t id : {int32_t(plat::kIdOkButton), kCorrect, kDelete})
      EXPECT_FALSE(plat::IsControlEnabled(d, id)) << id;
    // Tries double click, Enter and OK on an empty row. If one of them closed the dialog, the
    // result would be row 20 and not the -1 that Cancel gives.
    plat::ChooseListItem(d, kList, 20);
    plat::DoubleClickListItem(d, kList, 20);
    plat::PressDialogKey(d, plat::kVkReturn);
    plat::ClickControl(d, plat::kIdOkButton);
    plat::ClickControl(d, plat::kIdCancelButton);
  });
  EXPECT_EQ(SaveLoadDialog(1), -1);

  // With no row chosen, OK has nothing to load either.
  g_global_save.last_saved_slot = -1;
  person.AnswersDialog(kDialog, [](Dialog* d) {
    // The value -1 means that nothing was saved yet, so no row is chosen or marked and OK has no
    // row to act on.
    EXPECT_EQ(plat::ListSelection(d, kList), -1);
    EXPECT_EQ(plat::ListString(d, kList, 4), Dashed(' ', 5));
    plat::ClickControl(d, plat::kIdOkButton);
    plat::ClickControl(d, plat::kIdCancelButton);
  });
  EXPECT_EQ(SaveLoadDialog(1), -1);
}

TEST_F(SaveLoadDialogTest, ARowShowsTheTimeAndCommentOfItsFile) {
  ASSERT_EQ(SaveToSlot(3, SJIS(u8"第一章")), 1);
  person.AnswersDialog(kDialog, [](Dialog* d) {
    // The comment column is padded to 30 bytes: three two-byte characters and 24 spaces. One more
    // space closes the row.
    EXPECT_EQ(plat::ListString(d, kList, 2),
              std::string(" 03 2003/07/15 21:04:09 ") + SJIS(u8"第一章") + std::string(24, ' ') + " ");
    plat::ChooseListItem(d, kList, 2);
    EXPECT_EQ(plat::ControlText(d, kEdit), SJIS(u8"第一章"));
    // The cast gives the list a single element type, which the loop over a braced list needs.
    for (int32_t id : {int32_t(plat::kIdOkButton), kCorrect, kDelete}) EXPECT_TRUE(plat::IsControlEnabled(d, id)) << id;
    // Row 3 has no file, so choosing it must empty the edit; the comment of file 3 would otherwise
    // stay there.
    plat::ChooseListItem(d, kList, 3);
    EXPECT_EQ(plat::ControlText(d, kEdit), "");
    plat::DoubleClickListItem(d, kList, 2);  // loads it
  });
  EXPECT_EQ(SaveLoadDialog(1), 2);
}

TEST_F(SaveLoadDialogTest, SavingOverFileFiveAsksFirst) {
  ASSERT_EQ(SaveToSlot(5, "old"), 1);
  const Bytes old = Read(Slot(5));
  CurrentPage = 88;
  // The boxes are answered in the order queued: No for the first click on OK and Yes for the
  // second. The second entry names just a part of the box's text.
  person.AnswersMessageBox(plat::kIdNo, "5番のデータに上書きしてもよろしいですか？");
  person.AnswersMessageBox(plat::kIdYes, "上書き");
  person.AnswersDialog(kDialog, [&](Dialog* d) {
    EXPECT_EQ(plat::DialogCaption(d), SJIS(u8"セーブ"));
    EXPECT_EQ(plat::ControlText(d, plat::kIdOkButton), SJIS(u8"セーブ"));
    EXPECT_FALSE(plat::HasControl(d, kCorrect));
    plat::ChooseListItem(d, kList, 4);
    plat::DoubleClickListItem(d, kList, 4);  // only a load takes a double click
    EXPECT_EQ(plat::ControlText(d, kEdit), "old");
    // Choosing the row put the old comment into the edit, so it is erased before the new one is
    // typed.
    plat::EraseEdit(d, kEdit);
    plat::TypeIntoEdit(d, kEdit, "new");
    plat::ClickControl(d, plat::kIdOkButton);  // No: nothing written, the dialog stays
    EXPECT_EQ(Read(Slot(5)), old);
    plat::ClickControl(d, plat::kIdOkButton);  // Yes
  });
  EXPECT_EQ(SaveLoadDialog(0), 4);
  EXPECT_EQ(Comment(5), "new");
  // The page starts at byte 56 with its lowest byte, and 88 fits into that one byte.
  EXPECT_EQ(Read(Slot(5))[56], 88);
  EXPECT_EQ(g_global_save.last_saved_slot, 4);
  std::vector<std::string> boxes;
  // Taking the log after the dialog shows which boxes really came up. Two of them means the double
  // click on the row asked nothing.
  for (const std::string& line : plat::TakeCallLog())
    if (line.starts_with("msgbox")) boxes.push_back(line);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "msgbox: YesNo '上書き' '5番のデータに上書きしてもよろしいですか？' -> No");
}

TEST_F(SaveLoadDialogTest, ASaveThroughTheMenuIsMarkedAndChosenNextTime) {
  int32_t request = -1;
  int code = RunInGame([&] {
    plat::EnableMenuItem(g_main_menu, res::kCommandSave, plat::kMfEnabled);
    plat::EnableMenuItem(g_main_menu, res::kCommandLoad, plat::kMfEnabled);
    // The dialog opens inside PumpFrame, when the menu command is handled, so its script and the
    // answer to the box after it must be queued beforehand.
    person.AnswersDialog(kDialog, [](Dialog* d) {
      plat::ChooseListItem(d, kList, 12);
      plat::TypeIntoEdit(d, kEdit, SJIS(u8"途中"));
      plat::ClickControl(d, plat::kIdOkButton);
    });
    person.AnswersMessageBox(plat::kIdOk, "セーブしました");
    person.ChoosesMenuCommand(res::kCommandSave);
    PumpFrame();
    // Row 12 is file 13, while last_saved_slot keeps the row's number.
    EXPECT_EQ(Comment(13), SJIS(u8"途中"));
    EXPECT_EQ(g_global_save.last_saved_slot, 12);

    person.AnswersDialog(kDialog, [](Dialog* d) {
      EXPECT_EQ(plat::ListSelection(d, kList), 12);
      EXPECT_TRUE(plat::ListString(d, kList, 12).starts_with(">13 2003/07/15"));
      EXPECT_TRUE(plat::ListString(d, kList, 11).starts_with(" 12 ----"));
      plat::ClickControl(d, plat::kIdOkButton);
    });
    person.ChoosesMenuCommand(res::kCommandLoad);
    // A load leaves the running script through an exception, which is caught here so that its code
    // can be checked. It may come from either frame; if the first one throws, the second is not
    // reached.
    try {
      PumpFrame();
      PumpFrame();
    } catch (const ScriptException& e) {
      request = e.code;
    }
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(request, 1);  // load the chosen slot
  EXPECT_EQ(GetLoadSlot(), 12);
}

TEST_F(SaveLoadDialogTest, EnterInTheCommentEditCorrectsTheCommentInsteadOfLoading) {
  g_variable_snapshot.Set("KEEP", 3);
  ASSERT_EQ(SaveToSlot(7, "old"), 1);
  const Bytes before = Read(Slot(7));
  person.AnswersDialog(kDialog, [](Dialog* d) {
    plat::ChooseListItem(d, kList, 6);
    plat::EraseEdit(d, kEdit);
    plat::TypeIntoEdit(d, kEdit, SJIS(u8"新しい"));
    plat::PressDialogKey(d, plat::kVkReturn);
    // Enter wrote the comment and moved the focus back to the list. The dialog is still open, so
    // the row can be checked and Cancel gives -1.
    EXPECT_EQ(plat::FocusedControl(d), kList);
    EXPECT_EQ(plat::ListSelection(d, kList), 6);
    EXPECT_NE(plat::ListString(d, kList, 6).find(SJIS(u8"新しい")), std::string::npos);
    plat::ClickControl(d, plat::kIdCancelButton);
  });
  EXPECT_EQ(SaveLoadDialog(1), -1);
  Bytes after = Read(Slot(7));
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(Comment(7), SJIS(u8"新しい"));
  for (size_t i = 0; i < after.size(); ++i) {
    // Bytes 4 to 39 are the comment field. The time, page, thumbnail, records and variables
    // outside it must be the same as before.
    if (i >= 4 && i < 40) continue;
    ASSERT_EQ(after[i], before[i]) << "byte " << i;
  }
}

TEST_F(SaveLoadDialogTest, DeletingTheLastSavedSlotLeavesItsMarkOnTheEmptyRow) {
  ASSERT_EQ(SaveToSlot(3, "gone"), 1);
  g_global_save.last_saved_slot = 2;
  person.AnswersMessageBox(plat::kIdNo, "3番のデータを削除してもよろしいですか？");
  person.AnswersMessageBox(plat::kIdYes, "削除");
  person.AnswersDialog(kDialog, [](Dialog* d) {
    EXPECT_EQ(plat::ListSelection(d, kList), 2);
    // The first click is answered with No and the file must still be there; the second is answered
    // with Yes.
    plat::ClickControl(d, kDelete);
    EXPECT_TRUE(SaveExists(3));
    plat::ClickControl(d, kDelete);
    EXPECT_FALSE(SaveExists(3));
    // The mark follows last_saved_slot, which deleting does not change, while the selection is
    // dropped along with the file.
    EXPECT_EQ(plat::ListString(d, kList, 2), Dashed('>', 3));
    EXPECT_EQ(plat::ListSelection(d, kList), -1);
    plat::ClickControl(d, plat::kIdCancelButton);
  });
  EXPECT_EQ(SaveLoadDialog(1), -1);
  EXPECT_EQ(g_global_save.last_saved_slot, 2);
  std::vector<std::string> boxes;
  for (const std::string& line : plat::TakeCallLog())
    if (line.starts_with("msgbox")) boxes.push_back(line);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "msgbox: YesNo '削除' '3番のデータを削除してもよろしいですか？' -> No");
}

TEST_F(SaveLoadDialogTest, ALastSavedSlotOutsideTheRowsMarksAndSelectsNothing) {
  // One past the last row, far past it, just below the "none" value and the lowest integer: a row
  // worked out from these without a range check would lie outside the list.
  for (int32_t slot : {99, 1000, -2, INT32_MIN}) {
    g_global_save.last_saved_slot = slot;
    person.AnswersDialog(kDialog, [](Dialog* d) {
      EXPECT_EQ(plat::ListSelection(d, kList), -1);
      for (int row = 0; row < 99; ++row) ASSERT_EQ(plat::ListString(d, kList, row)[0], ' ') << row;
      plat::ClickControl(d, plat::kIdCancelButton);
    });
    EXPECT_EQ(SaveLoadDialog(0), -1) << slot;
  }
}

TEST_F(SaveLoadDialogTest, TheCommentTakesThirtyBytesAndNeverSplitsACharacter) {
  // A file written elsewhere with a comment of 35 bytes, shown and saved over.
  std::string kanji = SJIS(u8"漢");
  std::string long_comment;
  for (int i = 0; i < 17; ++i) long_comment += kanji;
  long_comment += "x";
  // SaveToSlot takes 35 bytes while the dialog passes on 30, so a longer comment can be stored in
  // this way but not typed.
  ASSERT_EQ(SaveToSlot(1, long_comment.c_str()), 1);
  ASSERT_EQ(Comment(1), long_comment);
  person.AnswersMessageBox(plat::kIdYes, "上書き");
  person.AnswersDialog(kDialog, [&](Dialog* d) {
    plat::ChooseListItem(d, kList, 0);
    // The edit shows the long comment whole; the cut comes with the save. Thirty bytes are fifteen
    // two-byte characters, so the cut falls between two of them.
    EXPECT_EQ(plat::ControlText(d, kEdit), long_comment);
    plat::ClickControl(d, plat::kIdOkButton);
  });
  EXPECT_EQ(SaveLoadDialog(0), 0);
  EXPECT_EQ(Comment(1), long_comment.substr(0, 30));

  person.AnswersDialog(kDialog, [&](Dialog* d) {
    plat::ChooseListItem(d, kList, 1);
    std::string typed = "a";
    for (int i = 0; i < 20; ++i) typed += kanji;
    EXPECT_EQ(plat::TypeIntoEdit(d, kEdit, typed), 29u);  // "a" and 14 characters; the 15th would end at 31
    plat::ClickControl(d, plat::kIdOkButton);
  });
  EXPECT_EQ(SaveLoadDialog(0), 1);
  EXPECT_EQ(Comment(2).size(), 29u);
}

// The stored picture, red on the left and blue on the right, stretched onto the frame.
TEST_F(SaveLoadDialogTest, TheThumbnailShowsTheStoredPictureOrTheGreyField) {
  DibSurface screen(32);
  ASSERT_TRUE(screen.Create(800, -600));
  Rect left{0, 0, 400, 600}, right{400, 0, 800, 600};
  screen.FillRect(&left, 0xFFE00000);
  screen.FillRect(&right, 0xFF0000E0);
  ScreenSurface = &screen;
  ASSERT_EQ(SaveToSlot(1, ""), 1);
  const Bytes good = Read(Slot(1));
  // Damaged headers, each in a file of its own.
  const struct {
    size_t offset;
    uint32_t value;
  } damage[] = {{0, 0}, {0, 41}, {4, 89}, {8, 67}, {8, uint32_t(-68)}, {14, 24}, {16, 1}, {32, 1}};
  // Entry i becomes file i + 2, which is row i + 1, so the eight damaged files fill rows 1 to 8.
  // The offsets count from the start of the bitmap header: size at 0, width at 4, height at 8, bit
  // count at 14, compression at 16 and colours used at 32.
  for (size_t i = 0; i < std::size(damage); ++i) {
    Bytes bad = good;
    size_t at = kThumbnailOffset + damage[i].offset;
    // The bit count is a 16-bit field. Four bytes written there would run into the compression
    // field and damage two fields at once.
    size_t width = damage[i].offset == 14 ? 2 : 4;
    for (size_t b = 0; b < width; ++b) bad[at + b] = uint8_t(damage[i].value >> (8 * b));
    ASSERT_TRUE(plat::WriteFileAtomic(Slot(int(i) + 2), bad));
  }
  // Sixty bytes end exactly where the thumbnail would begin: the header and the page are whole and
  // the picture is missing.
  ASSERT_TRUE(plat::WriteFileAtomic(Slot(20), Bytes(good.begin(), good.begin() + 60)));  // no thumbnail at all

  person.AnswersDialog(kDialog, [&](Dialog* d) {
    // Returns a copy, because the control is drawn again for the next row and the frames are
    // compared later.
    auto frame = [&] {
      plat::FramePixels f = plat::ControlFrame(d, kThumbnail);
      return std::vector<uint32_t>(f.pixels, f.pixels + f.width * f.height);
    };
    plat::FramePixels f = plat::ControlFrame(d, kThumbnail);
    ASSERT_EQ(f.width, 104);
    ASSERT_EQ(f.height, 92);
    auto at = [&](const std::vector<uint32_t>& p, int x, int y) { return p[size_t(y) * 104 + size_t(x)]; };
    std::vector<uint32_t> empty = frame();  // nothing selected yet: grey, framed
    EXPECT_EQ(at(empty, 0, 0), kBlack);
    EXPECT_EQ(at(empty, 103, 91), kBlack);
    EXPECT_EQ(at(empty, 50, 45), kGrey);

    plat::ChooseListItem(d, kList, 0);
    std::vector<uint32_t> shown = frame();
    // Inside the one-pixel border the picture is 102 x 90, so the colours meet at x = 1 + 51 = 52.
    // Columns 50 and 53 keep clear of that place, and y = 1 and 90 are the first and last rows
    // inside the border.
    for (int y : {1, 45, 90}) {
      EXPECT_EQ(at(shown, 0, y), kBlack);
      EXPECT_EQ(at(shown, 1, y), 0xFFE00000u);
      EXPECT_EQ(at(shown, 50, y), 0xFFE00000u);
      EXPECT_EQ(at(shown, 53, y), 0xFF0000E0u);
      EXPECT_EQ(at(shown, 102, y), 0xFF0000E0u);
      EXPECT_EQ(at(shown, 103, y), kBlack);
    }
    // The whole frame is compared with the empty one. Row 1 comes right after the good picture, so
    // a frame that was not cleared would still show it.
    for (int row : {1, 2, 3, 4, 5, 6, 7, 8, 19}) {
      plat::ChooseListItem(d, kList, row);
      EXPECT_EQ(frame(), empty) << "row " << row;
    }
    plat::ClickControl(d, plat::kIdCancelButton);
  });
  EXPECT_EQ(SaveLoadDialog(1), -1);
}

TEST_F(SaveLoadDialogTest, ASaveThatCannotBeWrittenKeepsTheDialogOpen) {
  ASSERT_EQ(SaveToSlot(2, "kept"), 1);
  const Bytes old = Read(Slot(2));
  g_global_save.last_saved_slot = 6;
  plat::SetDiskSpaceLimit(0);
  // Row 0 is empty, so its save goes straight to the failure box. Row 1 has a file, so the
  // question about overwriting comes first and the failure second.
  person.AnswersMessageBox(plat::kIdOk, "セーブできませんでした");
  person.AnswersMessageBox(plat::kIdYes, "上書き");
  person.AnswersMessageBox(plat::kIdOk, "セーブできませんでした");
  person.AnswersDialog(kDialog, [](Dialog* d) {
    plat::ChooseListItem(d, kList, 0);
    plat::ClickControl(d, plat::kIdOkButton);
    plat::ChooseListItem(d, kList, 1);
    plat::ClickControl(d, plat::kIdOkButton);
    plat::ClickControl(d, plat::kIdCancelButton);
  });
  // The result is that of Cancel; neither failed save closed the dialog, and the mark for the last
  // save was not moved.
  EXPECT_EQ(SaveLoadDialog(0), -1);
  EXPECT_FALSE(SaveExists(1));
  EXPECT_EQ(Read(Slot(2)), old);
  EXPECT_EQ(g_global_save.last_saved_slot, 6);
}

// Through the menu: the failed save is told, and the menu says nothing of a save.
TEST_F(SaveLoadDialogTest, AFailedSaveFromTheMenuIsNotCalledSaved) {
  int code = RunInGame([&] {
    plat::EnableMenuItem(g_main_menu, res::kCommandSave, plat::kMfEnabled);
    plat::SetDiskSpaceLimit(0);
    person.AnswersDialog(kDialog, [](Dialog* d) {
      plat::ChooseListItem(d, kList, 8);
      plat::ClickControl(d, plat::kIdOkButton);
      plat::ClickControl(d, plat::kIdCancelButton);
    });
    person.AnswersMessageBox(plat::kIdOk, "9番のデータをセーブできませんでした。");
    person.ChoosesMenuCommand(res::kCommandSave);
    PumpFrame();  // a "saved" box now would be one no answer was queued for
    // Lifted inside the run, so the limit applies to this save and not to what the run does
    // afterwards.
    plat::SetDiskSpaceLimit(std::nullopt);
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(SaveExists(9));
  EXPECT_EQ(g_global_save.last_saved_slot, -1);
}

}  // namespace
