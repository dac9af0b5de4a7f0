// The error object and the shared run-time services.
#include "base/runtime.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "base/exception.h"
#include "base/rect.h"
#include "platform/headless/headless.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "support/harness.h"

namespace {

// Pins the exact results of the run-time helpers, from random numbers and formatted errors to path
// merging and rectangle arithmetic. Tests that need a scripted message box, captured debug output
// or a temporary folder run on the engine fixture, while the rectangle tests call plain functions
// and need none. Text limits are tested with two-byte Shift-JIS characters, because a cut at a
// fixed byte count could leave half a character.
class Runtime : public support::EngineTest {};

TEST_F(Runtime, RandomFollowsTheFixedSequenceFromSeedOne) {
  // The generator's state is shared by the process, so the sequence must be restarted before its
  // first values can be compared.
  ResetRandomForTest();
  // These are the first values that rand() of the Windows C run-time gives after srand(1).
  EXPECT_EQ(Random(), 41);
  EXPECT_EQ(Random(), 18467);
  EXPECT_EQ(Random(), 6334);
  for (int i = 0; i < 1000; ++i) {
    int r = Random();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}

TEST_F(Runtime, ExceptionIsThrownByValueWithItsFields) {
  try {
    ThrowException("archive.cpp", 77, 0, "ArchiveOpen: File not found '%s'.", "../data/system.saf");
    // Reached only if nothing was thrown, which would otherwise let the test pass without a check.
    FAIL();
  } catch (ExceptionHandle e) {
    EXPECT_STREQ(e.source, "archive.cpp");
    EXPECT_EQ(e.line, 77);
    EXPECT_EQ(e.type, 0);
    EXPECT_EQ(e.ptr, nullptr);
    EXPECT_STREQ(e.message, "ArchiveOpen: File not found '../data/system.saf'.");
    e.Clear();
    EXPECT_STREQ(e.source, "");
    EXPECT_STREQ(e.message, "");
    // Clear empties the texts but leaves the line number.
    EXPECT_EQ(e.line, 77);
  }
  ExceptionHandle out;
  // Set copies the temporary's source and line into out and returns out itself; a reference to the
  // temporary would dangle after this statement.
  ExceptionHandle& same = ExceptionHandle("main.cpp", 5).Set(out, 1, nullptr, "Quit");
  EXPECT_EQ(&same, &out);
  EXPECT_STREQ(out.message, "Quit");
  EXPECT_EQ(out.type, 1);
  EXPECT_STREQ(out.source, "main.cpp");
}

TEST_F(Runtime, LongTextIsCutAtACharacterBoundary) {
  // 400-byte inputs into the 256-byte fields and the 1024-byte box, with Shift-JIS text.
  std::string kana;
  while (kana.size() < 400) kana += SJIS(u8"あ");
  std::string path(400, 'p');
  ExceptionHandle e(path.c_str(), 1);
  EXPECT_EQ(std::strlen(e.source), 255u);
  ExceptionHandle out;
  e.Set(out, 0, nullptr, "x%s", kana.c_str());  // "x" then two-byte characters
  EXPECT_EQ(std::strlen(out.message), 255u);    // 1 + 127 * 2
  EXPECT_EQ(plat::SjisPrefixLength(out.message, 255), 255u);

  std::string long_text = kana + kana + kana;  // 1200 bytes
  person.AnswersMessageBox(plat::kIdOk);
  MessageBoxF(nullptr, "c", "%s", long_text.c_str());
  // The text has 1200 + 1200 + 400 + 1 = 2801 bytes. Its two-byte characters start at even
  // offsets, so a cut at 2047 would split one and 2046 bytes remain.
  DebugPrintf("%s%s%s\n", long_text.c_str(), long_text.c_str(), path.c_str());
  std::string out_line = plat::headless::TakeDebugOutput();
  EXPECT_EQ(out_line.size(), 2047u - 1);  // cut before the last two-byte character would split
}

TEST_F(Runtime, PointerTextLooksLikeTheOriginalBox) {
  EXPECT_EQ(PointerText(nullptr), "00000000");
  EXPECT_EQ(PointerText(reinterpret_cast<void*>(0xABCDEF)), "00ABCDEF");
}

TEST_F(Runtime, MergePathFollowsSplitPathRules) {
  // The second byte equals a backslash, so a scan by bytes would take the middle of this character
  // for a folder separator.
  std::string hyou = SJIS(u8"表");  // 0x95 0x5C
  struct Case {
    std::string path;
    // A null part keeps what the path has, an empty one removes it, and other text replaces it.
    // Missing punctuation is added: "D" becomes "D:", "ini" becomes ".ini" and "\other" gets a
    // closing separator.
    const char *drive, *dir, *fname, *ext;
    std::string expected;
  } cases[] = {
      {"C:\\game\\prog.exe", nullptr, nullptr, "", "", "C:\\game\\"},
      {"C:\\game\\prog.exe", nullptr, nullptr, "quoral", ".ini", "C:\\game\\quoral.ini"},
      {"C:\\game\\prog.exe", nullptr, nullptr, nullptr, "ini", "C:\\game\\prog.ini"},
      {"C:\\game\\prog.exe", "D", "\\other", nullptr, nullptr, "D:\\other\\prog.exe"},
      {"/home/u/game/quoral", nullptr, nullptr, "quoral", ".ini", "/home/u/game/quoral.ini"},
      {"a.b/c", nullptr, nullptr, nullptr, ".x", "a.b/c.x"},
      {"x:", nullptr, nullptr, "f", nullptr, "x:f"},
      {"ab:c", nullptr, nullptr, nullptr, nullptr, "ab:c"},  // ':' not second: no drive
      {"dir\\" + hyou + ".txt", nullptr, nullptr, nullptr, ".dat", "dir\\" + hyou + ".dat"},
      {hyou + "a.txt", nullptr, "", nullptr, nullptr, hyou + "a.txt"},  // no folder in 表a
      // A lead byte before a separator stands alone: the separator still ends the folder.
      {"save\x95\\..\\f.dat", nullptr, nullptr, "g", nullptr, "save\x95\\..\\g.dat"},
      {"d\x95/f.dat", nullptr, nullptr, "g", nullptr, "d\x95/g.dat"},
  };
  for (const Case& c : cases) EXPECT_EQ(MergePath(c.path, c.drive, c.dir, c.fname, c.ext), c.expected) << c.path;
}

TEST_F(Runtime, FileExistsOnlyForReadableRegularFiles) {
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // tested.
  std::ofstream(InFolder("here.txt")) << "x";
  ASSERT_EQ(mkdir(InFolder("folder").c_str(), 0755), 0);
  EXPECT_EQ(FileExists(InFolder("here.txt")), 1);
  EXPECT_EQ(FileExists(InFolder("folder")), 0);
  EXPECT_EQ(FileExists(InFolder("missing.txt")), 0);
}

TEST(Rect, Helpers) {
  EXPECT_EQ(RectCenter({0, 0, 801, 601}), (Point{400, 300}));
  // The middle of -3 and 0 is -1.5 and rounds down to -2, where plain integer division would give
  // -1.
  EXPECT_EQ(RectCenter({-3, -3, 0, 0}), (Point{-2, -2}));
  Rect r{10, 20, 30, 60};
  MoveRectTo(r, -5, 5);
  EXPECT_EQ(r, (Rect{-5, 5, 15, 45}));
  RectCenterAt(r, 0, 0);
  EXPECT_EQ(r, (Rect{-10, -20, 10, 20}));
  // A rectangle is empty unless right exceeds left and bottom exceeds top. The last row's width
  // does not fit an int32_t, so a test by subtraction could overflow.
  struct {
    Rect r;
    bool empty;
  } cases[] = {{{0, 0, 1, 1}, false},
               {{0, 0, 0, 5}, true},
               {{0, 0, 5, 0}, true},
               {{5, 5, 4, 9}, true},
               {{INT32_MIN, 0, INT32_MAX, 1}, false}};
  for (auto& c : cases) EXPECT_EQ(RectIsEmpty(c.r), c.empty);
}

TEST(Rect, HitTestIncludesEdgesAndTheLowerIndexWins) {
  Rect rects[] = {{0, 0, 10, 10}, {5, 5, 20, 20}, {30, 30, 40, 40}};
  EXPECT_EQ(HitTestRects(rects, 3, 10, 10), 0);
  EXPECT_EQ(HitTestRects(rects, 3, 7, 7), 0);
  // x = 20 lies on the right edge of the second rectangle and still counts, while y = 11 is just
  // below the first.
  EXPECT_EQ(HitTestRects(rects, 3, 20, 11), 1);
  EXPECT_EQ(HitTestRects(rects, 3, 40, 40), 2);
  EXPECT_EQ(HitTestRects(rects, 3, 41, 40), -1);
  EXPECT_EQ(HitTestRects(rects, 0, 1, 1), -1);
  EXPECT_EQ(HitTestRects(rects, -1, 1, 1), -1);
}

}  // namespace
