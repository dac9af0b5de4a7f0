// Text cells: the conversion of Shift-JIS text with the player's names into cells, its bounds,
// the same expansion into bytes, and the release of the blocks cells own.
#include "game/text_cells.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "platform/sjis.h"

namespace {

// Checks how Shift-JIS text becomes an array of cells or a run of bytes, with #1 and #2 replaced
// by the player's family and given name. Tests write the names into the global save through
// SetNames, and the data is reset before and after each test so that names do not leak into the
// next one. Convert runs TextToCells on a prefilled array, checks the closing end cell and hands
// back only the character values. The last tests call ExpandNames and ReleaseCells directly.
class TextCellsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSystemData(); }
  void TearDown() override { ResetSystemData(); }

  static void SetNames(const std::string& family, const std::string& given) {
    // strncpy fills the rest of the field with zeros, so a short name fully replaces a longer one
    // from the previous case. The last byte is not written here and has to be zero already.
    std::strncpy(g_global_save.family_name, family.c_str(), sizeof g_global_save.family_name - 1);
    std::strncpy(g_global_save.given_name, given.c_str(), sizeof g_global_save.given_name - 1);
  }

  // The character values of the cells before the end cell; fails when the array is not
  // closed by exactly the end cell at the returned count.
  static std::vector<uint32_t> Convert(const std::string& text, size_t capacity = kTextCellCapacity,
                                       NameExpansion names = NameExpansion::kExpand) {
    // The value 99 marks cells that have not been written, so the check after the end cell can
    // tell whether the conversion went too far.
    std::vector<TextCell> cells(capacity, TextCell{99, 99});
    const size_t n = TextToCells(cells, text.c_str(), names);
    std::vector<uint32_t> values;
    EXPECT_GE(n, 1u);
    // EXPECT does not leave the function, and n - 1 below would wrap around for a count of 0.
    if (n == 0) return values;
    // The count includes the end cell: "ab1" gives n = 4, with characters in cells 0 to 2 and the
    // end in cell 3.
    for (size_t i = 0; i + 1 < n; ++i) {
      EXPECT_EQ(cells[i].kind, kCellChar) << i;
      values.push_back(uint32_t(cells[i].value));
    }
    EXPECT_EQ(cells[n - 1].kind, kCellEnd);
    EXPECT_EQ(cells[n - 1].value, 0u);
    if (n < capacity) {
      EXPECT_EQ(cells[n].kind, 99u) << "written past the end cell";
    }
    return values;
  }
};

std::vector<uint32_t> Bytes(const std::string& s) {
  std::vector<uint32_t> out;
  // Without the cast, a signed char such as 0x82 would widen to 0xFFFFFF82.
  for (char c : s) out.push_back(uint8_t(c));
  return out;
}

std::vector<uint32_t> operator+(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(TextCellsTest, ConvertsCharactersAndNames) {
  SetNames("Ono", "Nao");
  // A pair takes one cell, with the lead byte in the high half: 0x82 and 0xA0 give 0x82A0.
  const uint32_t a = 0x82A0;  // "あ"
  // A # counts as a mark only when 1 or 2 follows directly. In "##1" the first # is followed by
  // another #, so it stays, and the second one becomes the name.
  struct Case {
    const char* what;
    std::string text;
    std::vector<uint32_t> cells;
  } cases[] = {
      {"empty", "", {}},
      {"single bytes", "ab1", Bytes("ab1")},
      {"double byte", SJIS(u8"あ"), {a}},
      {"0x5C as a trail byte stays in its pair", SJIS(u8"ソ"), {0x835C}},
      {"family name", "#1!", Bytes("Ono!")},
      {"given name", "x#2", Bytes("xNao")},
      {"# before another byte", "#a#", Bytes("#a#")},
      {"## before 1", "##1", Bytes("#Ono")},
      {"#3 is not a name", "#3", Bytes("#3")},
      {"a lone lead byte ends the text", std::string("ab\x82"), Bytes("ab")},
      {"a name after a double byte", std::string(SJIS(u8"あ")) + "#2", std::vector<uint32_t>{a} + Bytes("Nao")},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.text), c.cells) << c.what;
}

TEST_F(TextCellsTest, NamesAreInsertedAsTheyStand) {
  // Inserted names are not searched for marks again; otherwise "#1" as a family name would expand
  // without end. A lead byte at the end of a name must not pair with the text behind it: 0x82
  // before "c" would otherwise read as one character.
  struct Case {
    const char* what;
    std::string family, given, text;
    std::vector<uint32_t> cells;
  } cases[] = {
      {"a name naming itself", "#1", "g", "#1", Bytes("#1")},
      {"names naming each other", "#2x", "#1y", "#1#2", Bytes("#2x#1y")},
      {"a double-byte name", SJIS(u8"小野"), "g", "#1", {0x8FAC, 0x96EC}},
      {"a name ending in a lead byte loses it", "ab\x82", "g", "#1c", Bytes("abc")},
      {"an empty name", "", "g", "[#1]", Bytes("[]")},
  };
  for (const Case& c : cases) {
    SetNames(c.family, c.given);
    EXPECT_EQ(Convert(c.text), c.cells) << c.what;
  }
}

TEST_F(TextCellsTest, VerbatimLeavesTheMarksAlone) {
  // Both names are set, so an expansion by mistake would show up as "OnoNao".
  SetNames("Ono", "Nao");
  EXPECT_EQ(Convert("#1#2", kTextCellCapacity, NameExpansion::kVerbatim), Bytes("#1#2"));
}

TEST_F(TextCellsTest, ArraysAreNeverOverrun) {
  // The 30 marks below overfill the array only if at least 35 bytes of this name are kept: 30 x 34
  // is 1020, still under 1023.
  const std::string long_name(60, 'n');
  SetNames(long_name, long_name);
  struct Case {
    const char* what;
    std::string text;
    size_t capacity;
    // One cell is reserved for the end cell, so an array of 4 holds 3 characters and an array of 1
    // holds none. Cells count characters, not bytes: 1500 pairs are cut to 1023 pairs.
    size_t characters;
  } cases[] = {
      {"an over-long text", std::string(2000, 'a'), kTextCellCapacity, 1023},
      {"exactly full", std::string(1023, 'a'), kTextCellCapacity, 1023},
      {"names pushing past the end",
       [] {
         std::string s;
         for (int i = 0; i < 30; ++i) s += "#1";
         return s;
       }(),
       kTextCellCapacity, 1023},
      {"double bytes",
       [] {
         std::string s;
         for (int i = 0; i < 1500; ++i) s += SJIS(u8"あ");
         return s;
       }(),
       kTextCellCapacity, 1023},
      {"a small array", "abcdef", 4, 3},
      {"room for the end cell only", "abc", 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.text, c.capacity).size(), c.characters) << c.what;
  // An empty array has no room even for the end cell. This is the one count of 0, which Convert
  // would report as a failure.
  EXPECT_EQ(TextToCells({}, "abc"), 0u);
}

TEST_F(TextCellsTest, ExpandNamesCutsAtACharacterBoundary) {
  SetNames(SJIS(u8"小野寺"), "Nao");
  struct Case {
    const char* what;
    std::string text;
    // In bytes, with the last one kept for the terminator, so 1024 leaves 1023 for text. After
    // 1021 bytes a pair ends at 1023 and fits; after 1022 it is dropped whole. After 1018, two of
    // the name's three pairs fit and the result is 1022 long.
    size_t capacity;
    std::string expanded;
  } cases[] = {
      {"names", "#1 #2", 1024, std::string(SJIS(u8"小野寺")) + " Nao"},
      {"a pair that would reach the last byte is cut", std::string(1022, 'a') + SJIS(u8"あ"), 1024,
       std::string(1022, 'a')},
      {"a pair that fits", std::string(1021, 'a') + SJIS(u8"あ"), 1024, std::string(1021, 'a') + SJIS(u8"あ")},
      {"a name cut inside", std::string(1018, 'a') + "#1", 1024, std::string(1018, 'a') + std::string(SJIS(u8"小野"))},
      {"a lone lead byte", "a\x82", 1024, "a"},
  };
  for (const Case& c : cases) {
    // Filled with '?' rather than zeros, so the terminator has to come from ExpandNames.
    std::vector<char> buffer(c.capacity, '?');
    const size_t n = ExpandNames(buffer, c.text.c_str());
    EXPECT_EQ(n, c.expanded.size()) << c.what;
    EXPECT_EQ(std::string(buffer.data()), c.expanded) << c.what;
  }
}

TEST_F(TextCellsTest, ReleaseFreesBlocksUpToTheEndCell) {
  // This block passes to ReleaseCells and is not freed by the test; the one beyond the end cell
  // stays with the test, which frees it last.
  void* owned = std::malloc(16);
  void* beyond = std::malloc(16);
  TextCell cells[] = {{kCellChar, 'a'},
                      {kCellBlock, reinterpret_cast<uintptr_t>(owned)},
                      {kCellEnd, 0},
                      {kCellBlock, reinterpret_cast<uintptr_t>(beyond)}};
  ReleaseCells(cells);
  EXPECT_EQ(cells[1].kind, kCellBlock);
  // The kind stays but the value becomes 0, which is how the second release below knows that
  // nothing is left to free.
  EXPECT_EQ(cells[1].value, 0u);
  EXPECT_EQ(cells[3].value, reinterpret_cast<uintptr_t>(beyond));
  ReleaseCells(cells);  // a second release frees nothing twice
  std::free(beyond);
}

}  // namespace
