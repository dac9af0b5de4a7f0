// The lexer and its character reader: tokens, values and lines for small texts, with every
// kind of line end.
#include "script/lexer.h"

#include <gtest/gtest.h>

#include <string>

#include "script/script_error.h"
#include "script_test_util.h"

namespace {

using script_test::LexDump;
using script_test::Sjis;

// Works on CP932 bytes, after the conversion from UTF-8. A 0x0A byte there is a line end and never
// half of a character, because CP932 trail bytes start at 0x40.
std::string WithLineEnds(const std::string& text, const std::string& line_end) {
  std::string out;
  for (char c : text) {
    out += c == '\n' ? line_end : std::string(1, c);
  }
  return out;
}

struct LexCase {
  const char* text;  // UTF-8, LF line ends
  const char* tokens;
};

// Comments begun with two or three slashes give no token, but their line end still gives NL. A dot
// not followed by a letter or underscore is dropped and the next character is read plainly: ".5"
// gives IDENTIFIER(5), and the line end in ".\n" gives #10 instead of NL. A message runs on over a
// line end while the next line begins with a double-byte character; a blank, a dot or the
// half-width ｱ (byte 177) ends it.
const LexCase kLexCases[] = {
    {".grp bg01\n", "GRP@1 IDENTIFIER(BG01)@1 NL@2"},
    {".GRP BG01\n", "GRP@1 IDENTIFIER(BG01)@1 NL@2"},
    {"  .S1A x \n", "S1A@1 IDENTIFIER(X)@1 NL@2"},
    {"123abc\n", "IDENTIFIER(123)@1 IDENTIFIER(ABC)@1 NL@2"},
    {"_a\n", "'_'@1 IDENTIFIER(A)@1 NL@2"},
    {".5\n", "IDENTIFIER(5)@1 NL@2"},
    {".\n.GRP", "#10@2 GRP@2"},
    {". x\n", "#32@1 IDENTIFIER(X)@1 NL@2"},
    {"..\n", "'.'@1 NL@2"},
    {"//\n///\n// note\n", "NL@2 NL@3 NL@4"},
    {"//// note\n", "CMT2( note)@1 NL@2"},
    {"///x\n", "NL@2"},
    {"/x\n", "'/'@1 IDENTIFIER(X)@1 NL@2"},
    {".JMP L1 // note\n", "JMP@1 IDENTIFIER(L1)@1 NL@2"},
    {"＃ コメント\n", "CMT1( コメント)@1 NL@2"},
    {"@v01\n", "VOI2@1 IDENTIFIER(V01)@1 NL@2"},
    {"あいう\nえお\n", "MESSAGE(あいう\\nえお)@2 NL@3"},
    {"あ\n＃c\n", "MESSAGE(あ\\n＃c)@2 NL@3"},
    {"あ\n　い\n", "MESSAGE(あ\\n　い)@2 NL@3"},
    // A message cut off by the end of the text: its pushed-back line end counts one line back.
    {"あ //.@\n\nい", "MESSAGE(あ //.@)@1 NL@2 NL@3 MESSAGE(い)@2 NL@3"},
    {"あ\n い\n", "MESSAGE(あ)@1 NL@2 MESSAGE(い)@2 NL@3"},
    {"あ\nｱ\n", "MESSAGE(あ)@1 NL@2 #177@2 NL@3"},
    {"あ\n.END\n", "MESSAGE(あ)@1 NL@2 END@2 NL@3"},
    {"＃x", "CMT1(x)@1"},
    {"////", "CMT2()@1"},
    {"// x", ""},
    {".PJP a<b l\n", "PJP@1 IDENTIFIER(A)@1 '<'@1 IDENTIFIER(B)@1 IDENTIFIER(L)@1 NL@2"},
    {".PST x+1\n", "PST@1 IDENTIFIER(X)@1 '+'@1 IDENTIFIER(1)@1 NL@2"},
    {"a*\t=\n", "IDENTIFIER(A)@1 '*'@1 '='@1 NL@2"},
};

class LexTable : public ::testing::TestWithParam<const char*> {};

// One expected string serves all three parameters: "\r\n" has to count as a single line end, and
// so does a lone "\r".
TEST_P(LexTable, TokensAndLinesAreTheSameForEveryLineEnd) {
  for (const LexCase& c : kLexCases) {
    std::string text = WithLineEnds(Sjis(std::string(c.text)), GetParam());
    EXPECT_EQ(LexDump(text), c.tokens) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(LineEnds, LexTable, ::testing::Values("\n", "\r\n", "\r"));

TEST(Lexer, EveryKeywordInAnyCaseGivesItsToken) {
  int rows = 0;
  for (const Keyword* k = KeywordTable; k->name; ++k, ++rows) {
    std::string lower = k->name;
    for (char& ch : lower) ch = char(std::tolower(uint8_t(ch)));
    // LexDump prints the first table name that has the token's number, so this also fails if two
    // keywords share a token.
    EXPECT_EQ(LexDump("." + lower), std::string(k->name) + "@1");
  }
  // The count and the numbers below are fixed values: a change to the keyword table that shifts
  // them fails here. 0 stands for no such keyword.
  EXPECT_EQ(rows, 33);
  EXPECT_EQ(FindKeyword("GRP"), 264);
  EXPECT_EQ(FindKeyword("LAB"), 286);
  EXPECT_EQ(FindKeyword("FLS"), 290);
  EXPECT_EQ(FindKeyword("S2M"), 296);
  EXPECT_EQ(FindKeyword("GRPX"), 0);
}

TEST(Lexer, UnknownKeywordRaisesWithItsLine) {
  ScriptStateGroup group;
  std::string text = "\n\n.GRPX bg\n";
  group.BeginText(text);
  YYSTYPE value{};
  EXPECT_EQ(yylex(&value, &group), NL);
  EXPECT_EQ(yylex(&value, &group), NL);
  try {
    yylex(&value, &group);
    FAIL() << "no error";
  } catch (const TextScript::ScriptError2& error) {
    EXPECT_EQ(error.line, 3);
    EXPECT_EQ(std::string(error.message), Sjis("コマンド名が違います。"));
  }
}

TEST(Lexer, HeaderOfATextStartingWithZeroIsSkipped) {
  std::string text(128, 'x');
  text[0] = '\0';
  text += ".END\n";
  EXPECT_EQ(LexDump(text), "END@1 NL@2");
  // A short text starting with 0 is empty, never read past its end.
  EXPECT_EQ(LexDump(std::string("\0.END", 5)), "");
  EXPECT_EQ(LexDump(std::string(1, '\0')), "");
}

// The explicit length 11 carries the bytes behind the 0 into the string; a plain literal would end
// at the 0 and .SED would not reach the lexer.
TEST(Lexer, ReadingStopsAtTheFirstNul) { EXPECT_EQ(LexDump(std::string(".END\n\0.SED\n", 11)), "END@1 NL@2"); }

TEST(Lexer, LongTokensGrowTheBuffer) {
  std::string message_utf8;
  for (int i = 0; i < 3000; ++i) message_utf8 += "あ";
  std::string dump = LexDump(std::string(5000, 'x') + "\n" + Sjis(message_utf8) + "\n");
  EXPECT_EQ(dump, "IDENTIFIER(" + std::string(5000, 'X') + ")@1 NL@2 MESSAGE(" + message_utf8 + ")@2 NL@3");
}

TEST(CharReader, PushBackCountsLinesAndIsBounded) {
  ScriptStateGroup group;
  group.BeginText("a\r\nb\rc");
  EXPECT_EQ(group.GetChar(), 'a');
  EXPECT_EQ(group.GetChar(), '\n');
  EXPECT_EQ(group.lex.line, 2);
  // Pushing a line end back undoes its count, so reading it again does not count it twice.
  group.UngetChar('\n');
  EXPECT_EQ(group.lex.line, 1);
  EXPECT_EQ(group.GetChar(), '\n');
  EXPECT_EQ(group.lex.line, 2);
  EXPECT_EQ(group.GetChar(), 'b');
  EXPECT_EQ(group.GetChar(), '\n');
  EXPECT_EQ(group.GetChar(), 'c');
  EXPECT_EQ(group.lex.line, 3);
  EXPECT_EQ(group.GetChar(), 0);
  EXPECT_EQ(group.GetChar(), 0);
  for (int c : {'1', '2', '3', '4', '5'}) group.UngetChar(c);  // the fifth is dropped
  EXPECT_EQ(group.lex.pushback_count, 4);
  EXPECT_EQ(group.GetChar(), '4');
  EXPECT_EQ(group.GetChar(), '3');
  EXPECT_EQ(group.GetChar(), '2');
  EXPECT_EQ(group.GetChar(), '1');
  EXPECT_EQ(group.GetChar(), 0);
}

TEST(CharReader, BlankWordDigitAndLineReaders) {
  ScriptStateGroup group;
  group.BeginText(" \t 12a_b@9 z\n\n  \t\nnext\nlast");
  // The old content shows that the readers replace the buffer and do not append to it.
  std::string buffer = "old";
  group.SkipBlanks();
  group.ReadDigits(buffer);
  EXPECT_EQ(buffer, "12");
  group.ReadWord(buffer);
  EXPECT_EQ(buffer, "a_b@9");
  group.ReadWord(buffer);
  EXPECT_EQ(buffer, "");  // a blank is no word character
  group.SkipLine();
  EXPECT_EQ(group.lex.line, 2);
  group.SkipWhite();
  EXPECT_EQ(group.lex.line, 4);
  group.ReadWord(buffer);
  EXPECT_EQ(buffer, "next");
  group.SkipLine();
  group.SkipLine();  // at the end the 0 is pushed back
  EXPECT_EQ(group.lex.pushback_count, 1);
  EXPECT_EQ(group.GetChar(), 0);
  EXPECT_EQ(group.lex.line, 5);
}

TEST(CharReader, CommentSkippingReader) {
  ScriptStateGroup group;
  group.BeginText("a/b//x y\r\nc// end");
  std::string read;
  // A lone slash comes through. At "//" the call returns the line end behind the comment, or 0 if
  // the text ends there, which stops the loop.
  for (int c; (c = group.GetCharSkipComments()) != 0;) read += char(c);
  EXPECT_EQ(read, "a/b\nc");
  EXPECT_EQ(group.lex.line, 2);
}

}  // namespace
