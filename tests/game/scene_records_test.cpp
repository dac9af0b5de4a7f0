// The scene records: names bounded to 30 bytes at a character boundary and always ended, the
// clearing of the modes, and the check of names read back from a save file.
#include "game/scene_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sjis.h"

namespace {

TEST(SceneRecords, NamesAreCutToThirtyBytesAtACharacterBoundary) {
  const std::string kanji = plat::Utf8ToCp932(u8"漢");  // two bytes
  // Each stored value doubles as the expected length: the bytes from its end to the end of the
  // field must all be zero.
  struct Case {
    std::string name;
    std::string stored;
  } cases[] = {
      {"EV10000", "EV10000"},
      {std::string(30, 'A'), std::string(30, 'A')},
      {std::string(31, 'B'), std::string(30, 'B')},
      {std::string(200, 'C'), std::string(30, 'C')},
      {std::string(29, 'D') + kanji, std::string(29, 'D')},  // the character would end past 30
      {std::string(28, 'E') + kanji, std::string(28, 'E') + kanji},
      {"", ""},
  };
  for (const Case& c : cases) {
    SceneRecord record;
    // Filling the field with 'x' first makes stale bytes visible. After "EV10000" is stored, bytes
    // 7 onward must be zero, not 'x', so a write that added just one terminator would fail.
    std::memset(record.name, 'x', sizeof record.name);
    SetSceneRecord(record, 2, c.name);
    EXPECT_EQ(record.mode, 2);
    EXPECT_EQ(std::string(record.name), c.stored);
    for (size_t i = c.stored.size(); i < sizeof record.name; ++i) EXPECT_EQ(record.name[i], '\0') << i;
  }
}

TEST(SceneRecords, ClearingSetsEveryModeToZeroAndKeepsTheNames) {
  // Modes start at 1, so no record is already zero when the clearing runs.
  for (int i = 0; i < kSceneRecordCount; ++i) SetSceneRecord(g_scene_records[i], uint8_t(i + 1), "NAME");
  ClearSceneRecords();
  for (const SceneRecord& record : g_scene_records) {
    EXPECT_EQ(record.mode, 0);
    EXPECT_STREQ(record.name, "NAME");
  }
}

TEST(SceneRecords, OnlyScriptWordsMayReachAPath) {
  for (const char* word : {"EV10000", "a000101", "BGM_01", "@V1", "9"}) EXPECT_TRUE(IsScriptWord(word)) << word;
  // Separators, dots, a drive colon, a space, the empty name and bytes outside ASCII are all
  // refused. "a.ogg" shows that a name may not carry its own extension either.
  for (const char* other : {"", "..", "../x", "bgm/x", "a\\b", "C:x", "/x", "a b", "a.ogg", "\x88\x9f"})
    EXPECT_FALSE(IsScriptWord(other)) << other;
}

// The mode decides whether the name matters. Picture modes 0 and 1 leave "../x" alone, while
// picture modes 2 and 3 need a fit name and drop to mode 0 without one.
TEST(SceneRecords, ARestoredRecordWithAnUnfitNameIsCleared) {
  struct Case {
    SceneRecordIndex index;
    uint8_t mode;
    const char* name;
    uint8_t mode_after;
  } cases[] = {
      {kPictureRecord, 0, "../x", 0},   {kPictureRecord, 1, "../x", 1},  // black and white name nothing
      {kPictureRecord, 2, "../x", 0},   {kPictureRecord, 3, "A0101/", 0}, {kPictureRecord, 2, "EV10000", 2},
      {kPictureRecord, 1, "", 1},       {kLeftCharacterRecord, 1, "", 0}, {kLeftCharacterRecord, 1, "A000101", 1},
      {kMusicRecord, 1, "bgm/../x", 0}, {kMusicRecord, 1, "BGM01", 1},    {kEffect1Record, 1, "..", 0},
      {kEffect2Record, 2, "SE\\01", 0}, {kEffect2Record, 2, "SE01", 2},   {kEffect1Record, 0, "../x", 0},
  };
  // The records are global and keep the values of earlier cases, so each case looks just at the
  // record it has set.
  for (const Case& c : cases) {
    SceneRecord& record = g_scene_records[c.index];
    std::memset(record.name, 0, sizeof record.name);
    std::strcpy(record.name, c.name);
    record.mode = c.mode;
    CheckRestoredSceneRecords();
    EXPECT_EQ(record.mode, c.mode_after) << c.index << " " << c.name;
  }
  // An unterminated name ends inside its field.
  std::memset(g_scene_records[kMusicRecord].name, 'A', sizeof g_scene_records[kMusicRecord].name);
  // Thirty letters 'A' are a fit word once the name is ended, so the record keeps mode 1 and loses
  // only the excess bytes.
  g_scene_records[kMusicRecord].mode = 1;
  CheckRestoredSceneRecords();
  EXPECT_EQ(std::strlen(g_scene_records[kMusicRecord].name), 30u);
  EXPECT_EQ(g_scene_records[kMusicRecord].mode, 1);
  ClearSceneRecords();
}

}  // namespace
