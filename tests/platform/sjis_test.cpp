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

TEST(Sjis, CuttingNeverSplitsACharacter) {
  std::string text = std::string("ab") + SJIS(u8"表示");  // a b [95 5C] [8E A6]
  EXPECT_EQ(plat::SjisPrefixLength(text, 3), 2u);
  EXPECT_EQ(plat::SjisPrefixLength(text, 4), 4u);
  EXPECT_EQ(plat::SjisPrefixLength(text, 100), text.size());
  char out[6];
  plat::CopySjisTruncated(out, sizeof out, text);  // room for 5 bytes
  EXPECT_EQ(std::string(out), text.substr(0, 4));
  // A lone lead byte at the very end counts as one character.
  EXPECT_EQ(plat::SjisPrefixLength("a\x81", 2), 2u);
}

}  // namespace
