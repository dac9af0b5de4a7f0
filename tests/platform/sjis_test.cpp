// Shift-JIS conversion and cutting at character boundaries.
#include "platform/sjis.h"

#include <gtest/gtest.h>

namespace {

TEST(Sjis, EngineTextsRoundTripThroughCp932) {
  for (const char8_t* text :
       {u8"翠風物語 Exception Error", u8"データがありません。", u8"ディスプレイの初期化に失敗しました。", u8"小野寺",
        u8"直樹", u8"ＭＳ ゴシック", u8"＃", u8"表示"}) {
    std::string utf8(reinterpret_cast<const char*>(text));
    std::string cp932 = plat::Utf8ToCp932(std::u8string_view(text));
    EXPECT_NE(cp932, utf8);
    EXPECT_EQ(plat::Cp932ToUtf8(cp932), utf8);
  }
}

TEST(Sjis, KnownBytes) {
  EXPECT_EQ(std::string(SJIS(u8"＃")), "\x81\x94");
  EXPECT_EQ(std::string(SJIS(u8"表")), "\x95\x5C");  // trail byte 0x5C, the backslash
}

TEST(Sjis, DamagedBytesBecomeQuestionMarks) {
  EXPECT_EQ(plat::Cp932ToUtf8("a\x81"), "a?");
  EXPECT_EQ(plat::Cp932ToUtf8("\xFF"
                              "b"),
            "?b");
}

TEST(Sjis, CharacterLengthsOfNamesAndOfText) {
  // Names pair a lead byte only with a byte that can follow it; text pairs it with any byte
  // but the NUL. Neither reads past the end.
  struct Case {
    std::string_view text;
    size_t pos, name_length, text_length;
  } cases[] = {
      {"\x95\x5C", 0, 2, 2},                     // 表: a 0x5C second byte belongs to its character
      {"\x81\x40", 0, 2, 2},                     // the full-width space
      {"\xE0\xFC", 0, 2, 2},                     // the last second byte
      {"\x95/..", 0, 1, 2},                      // '/' is never a second byte
      {"\x95.", 0, 1, 2},                        // nor '.'
      {"\x95\x7F", 0, 1, 2},                     // nor 0x7F
      {"\x95\xFD", 0, 1, 2},                     // nor 0xFD
      {std::string_view("\x95\0", 2), 0, 1, 1},  // and the NUL never
      {"\x95", 0, 1, 1},                         // a lead byte at the end stands alone
      {"\xA1\x40", 0, 1, 1},                     // half-width katakana are single bytes
      {"ab", 1, 1, 1},
      {"ab", 2, 0, 0},  // the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::SjisCharLength(c.text, c.pos), c.name_length) << testing::PrintToString(c.text);
    EXPECT_EQ(plat::SjisTextCharLength(c.text, c.pos), c.text_length) << testing::PrintToString(c.text);
  }
}

TEST(Sjis, CuttingNeverSplitsACharacter) {
  std::string text = std::string("ab") + SJIS(u8"表示");  // a b [95 5C] [8E A6]
  EXPECT_EQ(plat::SjisPrefixLength(text, 3), 2u);
  EXPECT_EQ(plat::SjisPrefixLength(text, 4), 4u);
  EXPECT_EQ(plat::SjisPrefixLength(text, 100), text.size());
  char out[6];
  plat::CopySjisTruncated(out, sizeof out, text);  // room for 5 bytes
  EXPECT_EQ(std::string(out), text.substr(0, 4));
  // A lone lead byte at the very end counts as one character, and so does one before a NUL.
  EXPECT_EQ(plat::SjisPrefixLength("a\x81", 2), 2u);
  EXPECT_EQ(plat::SjisPrefixLength(std::string_view("a\x81\0b", 4), 2), 2u);
}

}  // namespace
