// Save files: the slot file's bytes, loading into a dirty state, the quick-save ring, the
// system save file, comments, thumbnails, writes that fail, and damaged files read back.
#include "game/save_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/game_host.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/save_format.h"
#include "game/scene_records.h"
#include "pixel/dib_surface.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "platform/time.h"
#include "script/interpreter.h"
#include "script/name_sets.h"
#include "script/variables.h"
#include "support/game/harness.h"
#include "support/picture_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The fields run year, month, day of week, day, hour, minute, second, milliseconds, so this is
// Tuesday 15 July 2003, 21:04:09.250. The 2 is the weekday and not the day of the month.
constexpr plat::LocalTime kSaveTime{2003, 7, 2, 15, 21, 4, 9, 250};

// Puts the value together byte by byte, lowest byte first, so it works at odd offsets and does not
// depend on the host's byte order. There is no bounds check: at + 3 must lie inside the buffer,
// which is why callers assert the size first.
uint32_t U32At(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16At(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
// Reads up to the first NUL from at on, so the buffer must hold one there; without it the read
// would run past the end of the vector.
std::string TextAt(const Bytes& b, size_t at) { return std::string(reinterpret_cast<const char*>(b.data() + at)); }

// With nul set to false the bytes stop without an end mark, which is how the damaged-file tests
// imitate a file cut in the middle of a text.
Bytes Text(std::string_view s, bool nul = true) {
  Bytes b(s.begin(), s.end());
  if (nul) b.push_back(0);
  return b;
}
// Takes the left side by value, so a chain such as Text("X") + Value(1) + Bytes{0} grows one
// buffer and spells out a file's lists in file order.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// The low four bytes of a variable or slot number, lowest first: -2 becomes FE FF FF FF and 5
// becomes 05 00 00 00.
Bytes Value(int32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(uint32_t(v) >> 24)}; }

// Follows the table's own links, so the result shows the order of the variables as well as their
// values, for example "X=3" before "Yz=-7".
std::vector<std::string> Names(const ScriptVariableTable& table) {
  std::vector<std::string> out;
  for (ScriptVariable* v = table.first(); v; v = v->next_variable())
    out.push_back(v->name + "=" + std::to_string(v->value));
  return out;
}

// The record is cleared first and one byte less than the field is copied, so the name ends in a
// NUL even when it is too long, and nothing of an earlier name stays behind it.
void Record(SceneRecord& record, uint8_t mode, const char* name) {
  record = SceneRecord{};
  record.mode = mode;
  std::strncpy(record.name, name, sizeof record.name - 1);
}

// The fixed part of a slot file a test fills in itself: page, records, then the lists.
Bytes SlotFile(uint32_t page, const Bytes& lists) {
  // The comment, time and thumbnail stay zero; a load is checked here through the page, the
  // records and the lists.
  Bytes b(kSlotListsOffset, 0);
  for (int i = 0; i < 4; ++i) b[kSlotPageOffset + i] = uint8_t(page >> (8 * i));
  for (int r = 0; r < kSceneRecordCount; ++r) {
    // Record r gets mode r + 1 and the name "FILE" plus r, so record 2 holds 3 and "FILE2". The
    // differing values show up a record that was read from the wrong place.
    b[kSceneRecordsOffset + 32 * r] = uint8_t(r + 1);
    std::string name = "FILE" + std::to_string(r);
    std::memcpy(&b[kSceneRecordsOffset + 32 * r + 1], name.data(), name.size());
  }
  return b + lists;
}

// Works on real files in the program folder and on the game's global state. That state outlives a
// single test, so it is cleared both before and after the body.
class SaveFiles : public support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The tests name their files by relative paths such as save/save03.dat, so the working
    // directory has to be set before the save folder is made.
    std::filesystem::current_path(program_folder());
    ASSERT_TRUE(plat::MakeDirectory("save"));
    plat::FixLocalTime(kSaveTime);
    ResetScene();
  }
  // Lifts the fixed clock and the disk limit as well, since a test may end with them set: the one
  // for failed writes finishes with a limit of 100 bytes still in force.
  void TearDown() override {
    ResetScene();
    plat::FixLocalTime(std::nullopt);
    plat::SetDiskSpaceLimit(std::nullopt);
    GameTest::TearDown();
  }
  static void ResetScene() {
    for (SceneRecord& r : g_scene_records) r = SceneRecord{};
    g_script_variables.RemoveAll();
    g_variable_snapshot.RemoveAll();
    BacklogList.clear();
    SeenEventPictures.clear();
    CurrentPage = 0;
    // Page 0 is a page a load can set, so the reset value has to be something else for the two to
    // be told apart.
    StartPage = -1;
  }

  // Reads up to 64 MiB. A failed read is recorded but does not stop the test, so a caller that
  // goes on to index the bytes should check the size first.
  static Bytes Read(const std::string& path) {
    Bytes b;
    EXPECT_TRUE(plat::ReadWholeFile(path, b, 1 << 26)) << path;
    return b;
  }
  // The assertion leaves this helper and not the calling test, so the test goes on after a failed
  // write.
  static void Write(const std::string& path, const Bytes& b) { ASSERT_TRUE(plat::WriteFileAtomic(path, b)); }
  // Two digits at least: 3 gives save/save03.dat, 0 gives save/save00.dat and 100 gives
  // save/save100.dat.
  static std::string Slot(int number) {
    char path[32];
    std::snprintf(path, sizeof path, "save/save%02d.dat", number);
    return path;
  }
  // A scene screen of one colour for the thumbnail, gone at the end of the scope.
  struct Screen {
    explicit Screen(uint32_t top, uint32_t bottom) {
      surface.Create(800, -600);
      Rect upper{0, 0, 800, 300}, lower{0, 300, 800, 600};
      surface.FillRect(&upper, top);
      surface.FillRect(&lower, bottom);
      // The global points into this object, so the object must outlive whatever draws or saves
      // from the screen. The destructor sets null instead of the earlier pointer, so two of these
      // should not be nested.
      ScreenSurface = &surface;
    }
    ~Screen() { ScreenSurface = nullptr; }
    DibSurface surface{32};
  };
};

// Pixel (x, y) of the thumbnail stored in a slot file (rows are stored bottom row first).
uint32_t ThumbnailPixel(const Bytes& file, int x, int y) {
  // A row takes 90 * 4 = 360 bytes, and row y is stored as row 67 - y. The top left pixel (0, 0)
  // therefore lies 67 * 360 = 24120 bytes into the pixels, which begin after the 40-byte header.
  return U32At(file, kThumbnailOffset + 40 + size_t(kThumbnailHeight - 1 - y) * 360 + size_t(x) * 4);
}

// Uses plain numbers for the offsets beside the named constants, so a change to a constant that
// moves a field fails here. The layout is comment at 4, time at 40, page at 56, thumbnail at 60,
// records at 57700 and lists at 57860.
TEST_F(SaveFiles, TheSlotFileHoldsEveryFieldAtItsOffset) {
  Screen screen(0xFF102030, 0xFF102030);
  CurrentPage = 1234;
  Record(g_scene_records[kPictureRecord], 3, "A010203");
  Record(g_scene_records[kLeftCharacterRecord], 1, "L000102");
  Record(g_scene_records[kMusicRecord], 1, "BGM05");
  Record(g_scene_records[kEffect1Record], 2, "SE_RAIN");
  Record(g_scene_records[kEffect2Record], 0, "SE_OLD");
  g_script_variables.Set("LIVE", 9);  // the live table is not what is saved
  g_variable_snapshot.Set("FLAG_A", 1);
  g_variable_snapshot.Set("B", -2);

  std::string comment = SJIS(u8"第一章の終わり");
  ASSERT_EQ(SaveToSlot(3, comment.c_str()), 1);
  Bytes f = Read(Slot(3));
  // After the fixed part come the backlog's end mark, "FLAG_A" with its NUL, a value, "B" with its
  // NUL, a value and the end mark of the variables: 57860 + 19 = 57879 bytes.
  ASSERT_EQ(f.size(), kSlotListsOffset + 1 + 7 + 4 + 2 + 4 + 1);
  EXPECT_EQ(U32At(f, 0), 0u);
  EXPECT_EQ(TextAt(f, 4), comment);
  EXPECT_TRUE(std::all_of(f.begin() + 4 + comment.size(), f.begin() + 40, [](uint8_t b) { return b == 0; }));
  const uint16_t time[] = {2003, 7, 2, 15, 21, 4, 9, 250};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(U16At(f, 40 + 2 * i), time[i]) << "time field " << i;
  EXPECT_EQ(U32At(f, 56), 1234u);
  // The thumbnail: a bare 40-byte header, 90 x 68 bottom-up rows of 32-bit pixels, zeros after.
  const uint32_t header[10] = {40, 90, 68, 1 | 32u << 16, 0, 0, 0, 0, 0, 0};
  // Word 3 packs two 16-bit fields: one plane in the low half and 32 bits per pixel in the high
  // half, 0x00200001 together.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(U32At(f, 60 + 4 * i), header[i]) << "header word " << i;
  EXPECT_EQ(ThumbnailPixel(f, 0, 0), 0xFF102030u);
  EXPECT_EQ(ThumbnailPixel(f, 89, 67), 0xFF102030u);
  // Header and pixels need 40 + 90 * 68 * 4 = 24520 bytes, while 57640 are set aside up to the
  // records, so a long stretch of zeros follows the picture.
  EXPECT_TRUE(std::all_of(f.begin() + 60 + kThumbnailBytes, f.begin() + 57700, [](uint8_t b) { return b == 0; }));
  const struct {
    uint8_t mode;
    const char* name;
  } records[] = {{3, "A010203"}, {1, "L000102"}, {1, "BGM05"}, {2, "SE_RAIN"}, {0, "SE_OLD"}};
  // The last record has mode 0 and its name is still expected: a record that is switched off is
  // written whole.
  for (int r = 0; r < kSceneRecordCount; ++r) {
    EXPECT_EQ(f[57700 + 32 * r], records[r].mode) << r;
    EXPECT_EQ(TextAt(f, 57701 + 32 * r), records[r].name) << r;
  }
  // Five records of 32 bytes after 57700 end here. From this point the offsets depend on the
  // lengths of the names, so a running position is kept.
  size_t at = 57860;
  EXPECT_EQ(f[at++], 0);  // the backlog, never saved
  EXPECT_EQ(TextAt(f, at), "FLAG_A");
  at += 7;
  EXPECT_EQ(U32At(f, at), 1u);
  at += 4;
  EXPECT_EQ(TextAt(f, at), "B");
  at += 2;
  // A negative value is stored in two's complement, so -2 reads back unsigned as 0xFFFFFFFE.
  EXPECT_EQ(U32At(f, at), uint32_t(-2));
  at += 4;
  EXPECT_EQ(f[at], 0);

  // With no variables the file ends with the two list ends right after the records.
  g_variable_snapshot.RemoveAll();
  ASSERT_EQ(SaveToSlot(4, ""), 1);
  Bytes g = Read(Slot(4));
  ASSERT_EQ(g.size(), 57862u);
  EXPECT_EQ(g[57860], 0);
  EXPECT_EQ(g[57861], 0);
}

TEST_F(SaveFiles, CommentsAreCutToThirtyFiveBytesAtACharacter) {
  std::string kanji = SJIS(u8"漢");
  std::string seventeen, eighteen;
  for (int i = 0; i < 17; ++i) seventeen += kanji;
  eighteen = seventeen + kanji;
  const struct {
    std::string given, kept;
  } cases[] = {
      {std::string(40, 'a'), std::string(35, 'a')},
      {"a" + eighteen, "a" + seventeen},  // 37 bytes: the eighteenth character would end at 37
      {eighteen, seventeen},              // 36 bytes
      {seventeen + "x", seventeen + "x"},
  };
  // The field has 36 bytes with its NUL, which leaves 35 for text. Eighteen two-byte characters
  // make 36 bytes; a cut at 35 would split the last one, so 34 remain. With "a" in front,
  // seventeen characters fill the 35 exactly.
  for (const auto& c : cases) {
    ASSERT_EQ(SaveToSlot(1, c.given.c_str()), 1);
    Bytes f = Read(Slot(1));
    EXPECT_EQ(TextAt(f, 4), c.kept) << c.given;
    // Offset 39 is the last byte of the comment field, so even a comment of the full 35 bytes
    // keeps its NUL.
    EXPECT_EQ(f[39], 0);
  }
}

TEST_F(SaveFiles, ALoadRestoresRecordsBacklogVariablesSnapshotAndStartPage) {
  // Both lists end with an empty text, a lone NUL. The backlog holds plain texts; the variables
  // are a name with its NUL followed by a four-byte value.
  Bytes lists = Text("first") + Text("second") + Bytes{0} + Text("X") + Value(1) + Text("Yz") + Value(-7) + Text("x") +
                Value(3) + Bytes{0};
  Write(Slot(7), SlotFile(42, lists));

  // A dirty state: other records, texts, variables and a snapshot.
  for (SceneRecord& r : g_scene_records) Record(r, 9, "OLD");
  // Three old texts against two in the file: a load that overwrote entries without emptying the
  // list first would leave the third behind.
  BacklogList = {"old 1", "old 2", "old 3"};
  g_script_variables.Set("OTHER", 5);
  g_variable_snapshot.Set("STALE", 6);
  StartPage = 3;

  LoadSaveFile(7);
  for (int r = 0; r < kSceneRecordCount; ++r) {
    EXPECT_EQ(g_scene_records[r].mode, r + 1);
    EXPECT_STREQ(g_scene_records[r].name, ("FILE" + std::to_string(r)).c_str());
  }
  EXPECT_EQ(BacklogList, (std::deque<std::string>{"first", "second"}));
  // A name given twice (case aside) is set twice, as the interpreter sets it.
  std::vector<std::string> expected = {"X=3", "Yz=-7"};
  // "x" finds the existing "X", so the value changes from 1 to 3 while the first spelling and its
  // place in the order stay.
  EXPECT_EQ(Names(g_script_variables), expected);
  // Saving writes the snapshot and not the live table, so a load has to fill both; otherwise a
  // save straight after it would store the stale variables.
  EXPECT_EQ(Names(g_variable_snapshot), expected);
  EXPECT_EQ(StartPage, 42);

  // A missing file changes nothing at all.
  g_script_variables.Set("AFTER", 1);
  LoadSaveFile(8);
  // "X", "Yz" and the new "AFTER": still three, so the failed load neither cleared the table nor
  // read file 7 again.
  EXPECT_EQ(Names(g_script_variables).size(), 3u);
  EXPECT_EQ(StartPage, 42);
  EXPECT_EQ(BacklogList.size(), 2u);
}

TEST_F(SaveFiles, TenQuickSavesInARowKeepTheNineNewest) {
  for (int q = 1; q <= 10; ++q) {
    CurrentPage = q;
    ASSERT_EQ(QuickSave(), 1) << q;
  }
  // The newest save is in file 91 and older ones move up by one. File 91 holds page 101 - 91 = 10
  // and file 99 holds page 2; page 1 was pushed out by the tenth save.
  for (int number = 91; number <= 99; ++number) EXPECT_EQ(U32At(Read(Slot(number)), 56), uint32_t(101 - number));
  EXPECT_FALSE(plat::PathExists("save/quick.dat"));
  // The answer counts slots from zero, so file 91 comes back as 90.
  EXPECT_EQ(FindNewestQuickSave(), 90);
  EXPECT_EQ(g_global_save.last_saved_slot, -1);  // a quick save is not the last saved slot
}

TEST_F(SaveFiles, TheNewestQuickSaveIsTheFirstOfTheRingThatExists) {
  const struct {
    std::vector<int> present;
    int32_t newest;
  } cases[] = {{{}, -1}, {{95}, 94}, {{93, 97}, 92}, {{90}, -1}, {{99}, 98}};
  // The lowest number present wins, whatever the gaps: files 93 and 97 give slot 92. File 90 lies
  // outside the ring of 91 to 99, so on its own it gives -1.
  for (const auto& c : cases) {
    for (int number = 90; number <= 99; ++number) plat::RemoveFile(Slot(number));
    // One byte is enough, since the file's presence decides and not its content.
    for (int number : c.present) Write(Slot(number), Bytes{1});
    EXPECT_EQ(FindNewestQuickSave(), c.newest) << c.present.size();
  }
}

TEST_F(SaveFiles, AnOldestQuickSaveThatCannotGoStopsTheRing) {
  for (int number = 91; number <= 98; ++number) Write(Slot(number), Text(std::to_string(number)));
  // A folder in place of file 99 cannot be removed as a file.
  ASSERT_TRUE(plat::MakeDirectory(Slot(99)));
  // The file inside keeps the folder from being empty, so a remove call that also takes empty
  // folders fails on it too.
  Write(Slot(99) + "/inside", Bytes{1});
  CurrentPage = 77;
  // The result is 0 although the save itself was written: it stays in save/quick.dat because the
  // ring could not make room for it.
  EXPECT_EQ(QuickSave(), 0);
  for (int number = 91; number <= 98; ++number) EXPECT_EQ(TextAt(Read(Slot(number)), 0), std::to_string(number));
  EXPECT_EQ(U32At(Read("save/quick.dat"), 56), 77u);  // the new save is kept

  // With a gap in the ring the others could move on, yet none does.
  ASSERT_TRUE(plat::RemoveFile(Slot(95)));
  CurrentPage = 78;
  // With 95 gone, files 91 to 94 could move up without touching 99. The blocked oldest file is
  // enough to stop them, so the ring is moved as a whole or left as it is.
  EXPECT_EQ(QuickSave(), 0);
  for (int number = 91; number <= 98; ++number) {
    if (number == 95)
      EXPECT_FALSE(plat::PathExists(Slot(number)));
    else
      EXPECT_EQ(TextAt(Read(Slot(number)), 0), std::to_string(number));
  }
  EXPECT_EQ(U32At(Read("save/quick.dat"), 56), 78u);
}

TEST_F(SaveFiles, FailedWritesLeaveTheOldFileByteForByte) {
  ASSERT_EQ(SaveToSlot(5, "old"), 1);
  const Bytes old = Read(Slot(5));
  g_variable_snapshot.Set("NEW", 1);
  // The last limit equals the old file's 57862 bytes. The variable "NEW" adds a name of four bytes
  // and a value of four, so the new file needs 57870 and fails just short of complete.
  for (uint64_t space : {uint64_t(0), uint64_t(4096), uint64_t(old.size())}) {
    plat::SetDiskSpaceLimit(space);
    EXPECT_EQ(SaveToSlot(5, "new"), 0) << space;
    EXPECT_EQ(Read(Slot(5)), old) << space;
    EXPECT_FALSE(plat::PathExists(Slot(5) + ".tmp")) << space;
    // Here the new save cannot be written at all, so no save/quick.dat stays behind, unlike the
    // case of a blocked ring.
    EXPECT_EQ(QuickSave(), 0) << space;
    EXPECT_FALSE(plat::PathExists("save/quick.dat")) << space;
    EXPECT_FALSE(plat::PathExists(Slot(91))) << space;
  }
  plat::SetDiskSpaceLimit(std::nullopt);
  // A temporary that cannot be made (a folder holds its name) fails the same way.
  ASSERT_TRUE(plat::MakeDirectory(Slot(5) + ".tmp"));
  EXPECT_EQ(SaveToSlot(5, "new"), 0);
  EXPECT_EQ(Read(Slot(5)), old);
  // The folder has to go before the next check, or the correction could fail because of it and not
  // because of the limit set below.
  ASSERT_TRUE(std::filesystem::remove(Slot(5) + ".tmp"));
  // A comment correction that cannot be written leaves the file too.
  plat::SetDiskSpaceLimit(100);
  SetSaveComment(5, "changed");
  EXPECT_EQ(Read(Slot(5)), old);
}

TEST_F(SaveFiles, ACommentCorrectionChangesOnlyTheCommentBytes) {
  CurrentPage = 31;
  g_variable_snapshot.Set("V", 4);
  ASSERT_EQ(SaveToSlot(9, SJIS(u8"前のコメント")), 1);
  const Bytes before = Read(Slot(9));
  plat::FixLocalTime(plat::LocalTime{2010, 1, 5, 1, 0, 0, 0, 0});  // a later clock is not used
  SetSaveComment(9, SJIS(u8"新"));
  Bytes after = Read(Slot(9));
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(TextAt(after, 4), SJIS(u8"新"));
  for (size_t i = 0; i < after.size(); ++i) {
    if (i >= 4 && i < 40) continue;
    ASSERT_EQ(after[i], before[i]) << "byte " << i;
  }
  // The new comment takes bytes 4 and 5. The old one reached byte 15, so its rest must be wiped
  // with zeros and not merely hidden behind a NUL.
  for (size_t i = 6; i < 40; ++i) ASSERT_EQ(after[i], 0) << "byte " << i;

  // A missing file is not created; a file too short for a whole header is left alone.
  SetSaveComment(10, "x");
  EXPECT_FALSE(plat::PathExists(Slot(10)));
  // A whole header is 4 + 36 + 16 = 56 bytes, so 55 is the longest file that is still too short.
  Write(Slot(11), Bytes(55, 'q'));
  SetSaveComment(11, "x");
  EXPECT_EQ(Read(Slot(11)), Bytes(55, 'q'));
  // Only file numbers 1 to 99 name slot files.
  EXPECT_EQ(SaveToSlot(0, "x"), 0);
  EXPECT_EQ(SaveToSlot(100, "x"), 0);
  EXPECT_FALSE(plat::PathExists(Slot(100)));
}

TEST_F(SaveFiles, AThumbnailIsTheScreenScaledWhenNoEventThumbnailExists) {
  Screen screen(0xFF00C000, 0xFFC0C000);
  // Mode 2 stands for an event picture, which would use a thumbnail picture if there were one;
  // mode 0 goes to the screen directly. Both must end with the same pixels.
  for (uint8_t mode : {0, 2}) {
    Record(g_scene_records[kPictureRecord], mode, "ABC0000");  // no source holds its thumbnail
    ASSERT_EQ(SaveToSlot(2, ""), 1);
    Bytes f = Read(Slot(2));
    for (int x : {0, 45, 89}) {
      // The colours meet at half height, between rows 33 and 34 of 68. Rows 32 and 35 keep clear
      // of the border, where scaling may mix the two.
      EXPECT_EQ(ThumbnailPixel(f, x, 0), 0xFF00C000u);
      EXPECT_EQ(ThumbnailPixel(f, x, 32), 0xFF00C000u);
      EXPECT_EQ(ThumbnailPixel(f, x, 35), 0xFFC0C000u);
      EXPECT_EQ(ThumbnailPixel(f, x, 67), 0xFFC0C000u);
    }
  }
  // Without a screen (outside a run) the area stays empty.
  ScreenSurface = nullptr;
  ASSERT_EQ(SaveToSlot(2, ""), 1);
  Bytes f = Read(Slot(2));
  // The header is left out too: the area is zero from its first byte on and does not hold a header
  // over black pixels.
  EXPECT_TRUE(std::all_of(f.begin() + 60, f.begin() + 57700, [](uint8_t b) { return b == 0; }));
}

// The event picture's own thumbnail picture, 180 x 136: red on the left, blue on the right.
support::ArgbImage ThumbPicture() {
  // Twice the stored size in both directions, so a thumbnail pixel covers a 2 x 2 block of one
  // colour. The change at x = 90 lands exactly between columns 44 and 45.
  support::ArgbImage image = support::SolidPicture(180, 136, 0xFFE00000);
  for (int y = 0; y < 136; ++y)
    for (int x = 90; x < 180; ++x) image.pixels[size_t(y) * 180 + size_t(x)] = 0xFF0000E0;
  return image;
}

// Writes the same picture as three bytes per pixel in the order red, green, blue and drops the
// alpha byte, so 0xFFE00000 becomes E0 00 00.
std::vector<uint8_t> ThumbTiff() {
  support::TiffRecipe t;
  t.width = 180;
  t.height = 136;
  t.samples_per_pixel = 3;
  t.photometric = 2;  // RGB
  for (uint32_t p : ThumbPicture().pixels) {
    t.rows.push_back(uint8_t(p >> 16));
    t.rows.push_back(uint8_t(p >> 8));
    t.rows.push_back(uint8_t(p));
  }
  return support::EncodeTiff(t);
}

class EventThumbnail : public SaveFiles, public ::testing::WithParamInterface<bool> {};

TEST_P(EventThumbnail, IsTheEventPicturesThumbnailScaled) {
  loose = GetParam();
  // The file name comes from the record's name: "ABC1000" leads to "GABC_1", a "G", the letters,
  // an underscore and the first digit.
  game.File(support::GameFolder::kScript, "thumb/GABC_1.tif", ThumbTiff());
  game.Picture("thumb/GABC_1", ThumbPicture());  // the same picture, for a loader without TIFF
  // The first four bytes are a correct little-endian TIFF signature, but the file stops after
  // seven bytes of an eight-byte header. It is found and opened, and then fails to decode.
  game.File(support::GameFolder::kScript, "thumb/GBAD_1.tif", {'I', 'I', 42, 0, 1, 2, 3});
  game.Picture("thumb/GPNG_1", ThumbPicture());  // only a ".tif" makes a thumbnail picture
  // Filled during the run and checked after it. An assertion inside the lambda leaves the lambda
  // alone, so the size checks below catch a buffer that was never filled.
  Bytes event, character, damaged, png_only;
  int code = RunInGame([&] {
    // The screen is plain green and the thumbnail picture red and blue, so a single pixel tells
    // which of the two was stored.
    Screen screen(0xFF00C000, 0xFF00C000);
    Record(g_scene_records[kPictureRecord], 2, "ABC1000");
    ASSERT_EQ(SaveToSlot(1, ""), 1);
    event = Read(Slot(1));
    Record(g_scene_records[kPictureRecord], 3, "ABC1000");  // a character: the screen
    ASSERT_EQ(SaveToSlot(2, ""), 1);
    character = Read(Slot(2));
    // A thumbnail that does not decode: the decoder says so, and the screen is taken.
    Record(g_scene_records[kPictureRecord], 2, "BAD1000");
    // The answer must be queued before the save that raises the box, since the save does not
    // return until the box is answered.
    person.AnswersMessageBox(plat::kIdOk, "Cannot read TIFF header");
    ASSERT_EQ(SaveToSlot(3, ""), 1);
    damaged = Read(Slot(3));
    Record(g_scene_records[kPictureRecord], 2, "PNG1000");
    ASSERT_EQ(SaveToSlot(4, ""), 1);
    png_only = Read(Slot(4));
    EXPECT_FALSE(g_seen_images.Contains("GABC_1")) << "a thumbnail picture is not one the player saw";
  });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(event.size(), 57862u);
  for (int y : {0, 30, 67}) {
    EXPECT_EQ(ThumbnailPixel(event, 0, y), 0xFFE00000u);
    EXPECT_EQ(ThumbnailPixel(event, 44, y), 0xFFE00000u);
    EXPECT_EQ(ThumbnailPixel(event, 45, y), 0xFF0000E0u);
    EXPECT_EQ(ThumbnailPixel(event, 89, y), 0xFF0000E0u);
  }
  ASSERT_EQ(character.size(), 57862u);
  EXPECT_EQ(ThumbnailPixel(character, 0, 0), 0xFF00C000u);
  ASSERT_EQ(damaged.size(), 57862u);
  EXPECT_EQ(ThumbnailPixel(damaged, 0, 0), 0xFF00C000u);
  ASSERT_EQ(png_only.size(), 57862u);
  EXPECT_EQ(ThumbnailPixel(png_only, 0, 0), 0xFF00C000u);
}

// Bool() gives false and then true, so the test runs twice, once for either setting of loose.
INSTANTIATE_TEST_SUITE_P(ArchivesAndLooseFolders, EventThumbnail, ::testing::Bool());

TEST_F(SaveFiles, DeletingAnswersAsTheRuntimesRemoveDoes) {
  Write(Slot(9), Bytes{1});
  Write("save/save00.dat", Bytes{1});
  EXPECT_EQ(SaveExists(9), 1);
  // Two conventions meet here: DeleteSave gives 0 for success and -1 for failure, while SaveExists
  // gives 1 for yes and 0 for no.
  EXPECT_EQ(DeleteSave(9), 0);
  EXPECT_EQ(SaveExists(9), 0);
  EXPECT_EQ(DeleteSave(9), -1);  // nothing left to remove
  // Number 0 would format to save/save00.dat, which does exist at this point, so the range has to
  // be checked before a path is made from the number.
  for (int32_t number : {0, 100, -1}) {
    EXPECT_EQ(DeleteSave(number), -1) << number;
    EXPECT_EQ(SaveExists(number), 0) << number;
  }
  EXPECT_TRUE(plat::PathExists("save/save00.dat")) << "no slot has that file";
}

TEST_F(SaveFiles, TheSystemSaveFileIsWrittenFreshAndReadBack) {
  GameScriptStateGroup host;
  ReadGlobalSave(host);  // no file yet: a fresh one with the defaults
  Bytes fresh = Read("save00.dat");
  // 4 bytes of slot, two names of 64, 2048 bytes of read marks for 16384 pages and two empty
  // lists: 4 + 128 + 2048 + 2 = 2182.
  ASSERT_EQ(fresh.size(), 2182u);
  EXPECT_EQ(U32At(fresh, 0), 0xFFFFFFFFu);
  EXPECT_EQ(TextAt(fresh, 4), SJIS(u8"小野寺"));
  EXPECT_EQ(TextAt(fresh, 68), SJIS(u8"直樹"));
  EXPECT_TRUE(std::all_of(fresh.begin() + 132, fresh.end(), [](uint8_t b) { return b == 0; }));

  g_global_save.last_saved_slot = 12;
  std::strcpy(g_global_save.family_name, SJIS(u8"山田"));
  std::strcpy(g_global_save.given_name, SJIS(u8"花子"));
  SetPageRead(0);
  SetPageRead(9);
  SetPageRead(16383);
  host.AddSfsName("ROUTE_A");
  host.AddSfsName("ROUTE_B");
  SeenEventPictures = {"ABC", "XYZ"};
  WriteGlobalSave(host);
  Bytes written = Read("save00.dat");
  // Read marks start at 132 with the highest bit first. Page 0 is 0x80 of byte 132, page 9 is 0x40
  // of byte 133, and page 16383 is 0x01 of byte 132 + 2047 = 2179.
  EXPECT_EQ(written[132], 0x80);
  EXPECT_EQ(written[133], 0x40);
  EXPECT_EQ(written[2179], 0x01);
  ASSERT_EQ(written.size(), 2180u + 8 + 8 + 1 + 4 + 4 + 1);

  // The globals are reset and a new host is used, so the values checked next can come from nowhere
  // but the file.
  ResetSystemData();
  SeenEventPictures.clear();
  GameScriptStateGroup next;
  ReadGlobalSave(next);
  EXPECT_EQ(g_global_save.last_saved_slot, 12);
  EXPECT_STREQ(g_global_save.family_name, SJIS(u8"山田"));
  EXPECT_STREQ(g_global_save.given_name, SJIS(u8"花子"));
  EXPECT_EQ(IsPageRead(0) + IsPageRead(9) + IsPageRead(16383), 3);
  // Pages next to the marked ones, in the same bytes, show that a mark does not spill over to its
  // neighbours.
  EXPECT_EQ(IsPageRead(1) + IsPageRead(8) + IsPageRead(16382), 0);
  EXPECT_EQ(next.sfs_names, (std::vector<std::string>{"ROUTE_A", "ROUTE_B"}));
  EXPECT_EQ(SeenEventPictures, (std::vector<std::string>{"ABC", "XYZ"}));
  EXPECT_EQ(Read("save00.dat"), written);  // reading writes nothing
}

TEST_F(SaveFiles, ASystemSaveFileThatCannotBeReadIsNeverReplaced) {
  // A named pipe exists but is not a regular file, and opening one for reading would normally wait
  // for a writer. A read that did not refuse it would hang the test.
  ASSERT_EQ(mkfifo("save00.dat", 0644), 0);
  g_global_save.last_saved_slot = 4;
  GameScriptStateGroup host;
  ReadGlobalSave(host);  // refused at once, not waited on
  // The values in memory stay as they were: a file that cannot be read does not count as a missing
  // one, which would bring back the defaults.
  EXPECT_EQ(g_global_save.last_saved_slot, 4);
  WriteGlobalSave(host);
  struct stat st;
  ASSERT_EQ(stat("save00.dat", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // Once it is gone, the next run writes one again.
  ASSERT_EQ(std::remove("save00.dat"), 0);
  ReadGlobalSave(host);
  EXPECT_TRUE(plat::IsRegularFile("save00.dat"));
}

// Damaged slot files: what a load makes of each.
TEST_F(SaveFiles, DamagedSlotFilesLoadWhatTheyHoldAndNoMore) {
  // Texts and names keep at most 127 bytes. The remaining bytes up to the NUL must still be passed
  // over, or the value after a long name would be read from the middle of it.
  std::string long_name(200, 'N');
  std::string cut_name = std::string(126, 'c') + SJIS(u8"字");  // its character ends at byte 128
  const Bytes full = SlotFile(9, {});
  auto prefix = [&](size_t n) { return Bytes(full.begin(), full.begin() + n); };
  Bytes million;
  million.reserve(2000002);
  // A letter and a NUL per entry, 2000000 bytes together; the letters go round the alphabet so
  // that the entries kept can be recognised later.
  for (int i = 0; i < 1000000; ++i) {
    million.push_back(uint8_t('a' + i % 26));
    million.push_back(0);
  }
  // What a cut file gives depends on the part. A page that is not whole reads as 0, a record that
  // is not whole stays as it was, and the lists hold the entries that were complete. Length 57790,
  // for example, is 57700 + 2 * 32 + 26, so two records are read.
  const struct Case {
    const char* what;
    Bytes file;
    uint32_t page;
    int records_read;  // how many records the file holds whole
    std::vector<std::string> backlog;
    std::vector<std::string> variables;
  } cases[] = {
      {"empty", {}, 0, 0, {}, {}},
      {"inside the header", Bytes(50, 1), 0, 0, {}, {}},
      {"inside the page", Bytes(58, 1), 0, 0, {}, {}},
      {"page, no thumbnail", prefix(60), 9, 0, {}, {}},
      {"inside the first record", prefix(57720), 9, 0, {}, {}},
      {"inside the third record", prefix(57790), 9, 2, {}, {}},
      {"no lists", full, 9, 5, {}, {}},
      {"a text without its NUL", SlotFile(9, Text("cut", false)), 9, 5, {}, {}},
      {"no variables list", SlotFile(9, Text("one") + Bytes{0}), 9, 5, {"one"}, {}},
      {"over-long texts and names",
       SlotFile(9, Text(long_name) + Text(cut_name) + Bytes{0} + Text(long_name) + Value(5) + Bytes{0}),
       9,
       5,
       {std::string(127, 'N'), std::string(126, 'c')},
       {std::string(127, 'N') + "=5"}},
      {"names with no whole character",
       SlotFile(9, Text("\x88") + Text("ok") + Bytes{0} + Text("\x88") + Value(1) + Text("C") + Value(2) + Bytes{0}),
       9,
       5,
       {"ok"},
       {"C=2"}},
      {"a variable's value cut",
       SlotFile(9, Bytes{0} + Text("A") + Value(1) + Text("B") + Bytes{2, 0}),
       9,
       5,
       {},
       {"A=1"}},
      {"a variable's name cut", SlotFile(9, Bytes{0} + Text("A") + Value(1) + Text("BC", false)), 9, 5, {}, {"A=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(Slot(20), c.file);
    // Mode 9 and "KEPT" appear in none of the files, so a record that was not loaded is easy to
    // tell from one that was.
    for (SceneRecord& r : g_scene_records) Record(r, 9, "KEPT");
    BacklogList = {"old"};
    g_script_variables.Set("OLD", 1);
    LoadSaveFile(20);
    EXPECT_EQ(StartPage, int32_t(c.page));
    for (int r = 0; r < kSceneRecordCount; ++r) {
      bool read = r < c.records_read;
      EXPECT_EQ(g_scene_records[r].mode, read ? r + 1 : 9) << r;
      EXPECT_STREQ(g_scene_records[r].name, read ? ("FILE" + std::to_string(r)).c_str() : "KEPT") << r;
    }
    EXPECT_EQ(std::vector<std::string>(BacklogList.begin(), BacklogList.end()), c.backlog);
    // A lone lead byte is half a character, so "\x88" is cut to nothing and skipped. Its value has
    // to be consumed with it, or those four bytes would be taken for the next name and "C=2" would
    // be lost.
    EXPECT_EQ(Names(g_script_variables), c.variables);
    EXPECT_EQ(Names(g_variable_snapshot), c.variables);
  }

  // A million texts: the 60 newest are kept, and the variables after them are still read.
  Write(Slot(20), SlotFile(1, million + Bytes{0} + Text("AFTER") + Value(2) + Bytes{0}));
  LoadSaveFile(20);
  ASSERT_EQ(BacklogList.size(), 60u);
  // Entry 999940 is the oldest one kept, and 999940 % 26 = 6 gives "g". The newest, 999999 % 26 =
  // 13, gives "n".
  EXPECT_EQ(BacklogList.front(), std::string(1, char('a' + (1000000 - 60) % 26)));
  EXPECT_EQ(BacklogList.back(), std::string(1, char('a' + 999999 % 26)));
  EXPECT_EQ(Names(g_script_variables), (std::vector<std::string>{"AFTER=2"}));

  // Record names are forced to end inside their field, at a character.
  Bytes names = SlotFile(9, {});
  // Fills the whole 31-byte name field, so no NUL is left in it. A load has to put one into the
  // last byte, which leaves 30 letters.
  std::memset(&names[kSceneRecordsOffset + 1], 'r', 31);
  std::memset(&names[kSceneRecordsOffset + 33], 's', 31);
  // Index 29 is the last byte in front of the forced NUL at index 30. The two-byte character that
  // starts there loses its second half, so the name is cut back to 29 letters.
  names[kSceneRecordsOffset + 33 + 29] = char(SJIS(u8"字")[0]);  // a lead byte where the NUL must go
  Write(Slot(20), names);
  LoadSaveFile(20);
  EXPECT_EQ(std::string(g_scene_records[0].name), std::string(30, 'r'));
  EXPECT_EQ(std::string(g_scene_records[1].name), std::string(29, 's'));
}

TEST_F(SaveFiles, DamagedHeadersKeepTheFieldsTheyLack) {
  // The file ends right after the day of the week at 44 and 45, so the fields from the day on are
  // missing.
  Bytes bytes(46, 0);
  std::memset(&bytes[4], 'k', 36);  // no NUL in the comment field
  bytes[40] = 0xD3;                 // year 2003
  bytes[41] = 0x07;
  bytes[42] = 5;  // month
  bytes[44] = 3;  // day of week, whole
  bytes[45] = 0;
  Write(Slot(30), bytes);
  Write(Slot(31), Bytes(39, 'x'));  // the comment field is not whole
  SaveHeader h;
  // The ones mark fields that were not read: whatever the file does not reach must still be 1
  // afterwards.
  h.saved = {1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_EQ(ReadSaveHeader(30, &h), 1);
  EXPECT_EQ(std::string(h.comment), std::string(35, 'k'));
  EXPECT_EQ(h.saved.year, 2003);
  EXPECT_EQ(h.saved.month, 5);
  EXPECT_EQ(h.saved.day_of_week, 3);
  EXPECT_EQ(h.saved.day, 1);  // past the end: kept
  EXPECT_EQ(h.saved.milliseconds, 1);
  SaveHeader short_header;
  std::strcpy(short_header.comment, "before");
  // The read succeeds although nothing in this file is whole; 0 is the answer for file 32, which
  // does not exist.
  ASSERT_EQ(ReadSaveHeader(31, &short_header), 1);
  EXPECT_EQ(std::string(short_header.comment), "before");
  EXPECT_EQ(ReadSaveHeader(32, &short_header), 0);
}

// Damaged system save files: what stays of the defaults.
TEST_F(SaveFiles, DamagedSystemSaveFilesReadWhatTheyHold) {
  // Builds the fixed 2180 bytes without list ends. At most 64 bytes of the family name are copied,
  // so a name of 64 fills its field and leaves no room for a NUL.
  auto block = [](int32_t slot, const std::string& family) {
    Bytes b = Value(slot);
    b.resize(2180, 0);
    std::memcpy(&b[4], family.data(), std::min<size_t>(family.size(), 64));
    std::memcpy(&b[68], "given", 5);
    return b;
  };
  const Bytes family3 = block(3, "fam");
  Bytes many_names;
  for (int i = 0; i < 5000; ++i) {
    Bytes name = Text("N" + std::to_string(i));
    many_names.insert(many_names.end(), name.begin(), name.end());
  }
  // Values in memory give way only to fields the file holds whole. At 100 bytes it stops inside
  // the given name (68 to 131), so that default stays. Slots outside 0 to 98 turn into -1,
  // repeated list names are kept once, names are cut to 31 bytes, and a last name without its NUL
  // is dropped.
  const struct Case {
    const char* what;
    Bytes file;
    int32_t slot;
    std::string family, given;
    std::vector<std::string> sfs, seen;
  } cases[] = {
      {"empty", {}, -1, SJIS(u8"小野寺"), SJIS(u8"直樹"), {}, {}},
      {"slot only", Value(7), 7, SJIS(u8"小野寺"), SJIS(u8"直樹"), {}, {}},
      {"inside the given name", Bytes(family3.begin(), family3.begin() + 100), 3, "fam", SJIS(u8"直樹"), {}, {}},
      {"slot past the last", block(99, "a"), -1, "a", "given", {}, {}},
      {"slot below none", block(-2, "a"), -1, "a", "given", {}, {}},
      {"the last slot", block(98, "a"), 98, "a", "given", {}, {}},
      {"family without NUL", block(0, std::string(64, 'f')), 0, std::string(63, 'f'), "given", {}, {}},
      {"lists",
       block(0, "a") + Text("S1") + Text("S1") + Text("S2") + Bytes{0} + Text("abc") + Text("ABC") + Bytes{0},
       0,
       "a",
       "given",
       {"S1", "S2"},
       {"abc"}},
      {"over-long names",
       block(0, "a") + Text(std::string(40, 'L')) + Bytes{0} + Text(std::string(40, 'e')) + Bytes{0},
       0,
       "a",
       "given",
       {std::string(31, 'L')},
       {std::string(31, 'e')}},
      {"second list cut",
       block(0, "a") + Text("S") + Bytes{0} + Text("one") + Text("tw", false),
       0,
       "a",
       "given",
       {"S"},
       {"one"}},
      {"first list never ended", block(0, "a") + Text("S") + Text("T", false), 0, "a", "given", {"S"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("save00.dat", c.file);
    // Reading keeps what the file lacks, so without this reset a short file would show the values
    // of the case before it.
    ResetSystemData();
    SeenEventPictures.clear();
    GameScriptStateGroup host;
    ReadGlobalSave(host);
    EXPECT_EQ(g_global_save.last_saved_slot, c.slot);
    EXPECT_EQ(std::string(g_global_save.family_name), c.family);
    EXPECT_EQ(std::string(g_global_save.given_name), c.given);
    EXPECT_EQ(host.sfs_names, c.sfs);
    EXPECT_EQ(SeenEventPictures, c.seen);
  }
  Write("save00.dat", block(0, "a") + many_names + Bytes{0} + Bytes{0});
  GameScriptStateGroup host;
  ReadGlobalSave(host);
  // The file holds 5000 different names, so the list is stopped by its limit and not by the end of
  // the data.
  EXPECT_EQ(host.sfs_names.size(), kGlobalListLimit);
}

}  // namespace
