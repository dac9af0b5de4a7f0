// The character reader and the lexer, which take runs of plain bytes at once, against a
// reference that reads one byte at a time: the same tokens, values, lines and push-back
// state for the fuzz corpus, the demo script and random texts of awkward pieces; and the
// page numbers given as the parser appends, against a walk of the finished list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/exception.h"
#include "script/lexer.h"
#include "script/script_error.h"
#include "script/script_state.h"
#include "script/variables.h"
#include "script_test_util.h"

namespace {

using script_test::Sjis;

// The reference reader: the character reader's rules, one byte per step.
struct ReferenceReader {
  // A view, not a copy: the string behind it must outlive the reader.
  std::string_view text;
  size_t pos = 0;
  int32_t line = 1;
  // A stack of pushed-back bytes; the one returned next is held[count - 1], and count stays within
  // 0 to 4.
  uint8_t held[4] = {};
  int32_t count = 0;

  // A text starting with 0 loses its first 128 bytes as a header. A shorter one is skipped to its
  // end: 5 bytes give pos 5, and the first Get returns 0.
  explicit ReferenceReader(std::string_view t) : text(t) {
    if (!t.empty() && t[0] == '\0') pos = std::min<size_t>(t.size(), 128);
  }
  // Held bytes come before the text. A pushed-back line end raises the line again, matching the
  // decrement in Unget. At the end or at a 0 byte pos does not move, so further calls keep
  // returning 0.
  int Get() {
    if (count > 0) {
      const int c = held[--count];
      if (c == '\n') ++line;
      return c;
    }
    if (pos >= text.size() || text[pos] == '\0') return 0;
    uint8_t c = uint8_t(text[pos++]);
    if (c == '\r') {
      // CR LF is taken as one line end and a lone CR as another, so callers see '\n' for both and
      // the line rises once.
      if (pos < text.size() && text[pos] == '\n') ++pos;
      c = '\n';
    }
    if (c == '\n') ++line;
    return c;
  }
  // A fifth byte is dropped before the line is touched, so the count does not fall for a line end
  // that is not held. An Unget straight after a Get has room: Get either freed a slot or found the
  // stack empty.
  void Unget(int c) {
    if (count >= 4) return;
    held[count++] = uint8_t(c);
    if (c == '\n') --line;
  }
  static bool Digit(int c) { return c >= '0' && c <= '9'; }
  static bool Word(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || Digit(c) || c == '_' || c == '@';
  }
  // The byte that stops the run is pushed back, even the 0 at the end of input. keep must reject
  // 0, or the loop would not end.
  std::string Run(bool (*keep)(int)) {
    std::string out;
    int c;
    while (keep(c = Get())) out.push_back(char(c));
    Unget(c);
    return out;
  }
  // Appends to out and consumes the line end. The returned '\n' or 0 lets the caller push it back
  // when the line end must still give a token.
  int ToLineEnd(std::string* out) {
    int c;
    while ((c = Get()) != '\n' && c != 0) out->push_back(char(c));
    return c;
  }
};

// CP932 lead bytes. The gap from 0xA0 to 0xDF holds the single-byte half-width katakana, so 0xB1
// does not start a message.
bool IsLead(int c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The reference lexer over the reference reader; tokens as "NAME(value)@line", an unknown
// keyword as "ERROR@line", which ends the dump.
std::string ReferenceTokens(std::string_view text) {
  ReferenceReader r(text);
  std::string out;
  // The line is read after the token's bytes are taken and its push-backs are done, which is the
  // moment at which LexerTokens reads it too.
  auto emit = [&](const std::string& token) { out += token + "@" + std::to_string(r.line) + " "; };
  for (;;) {
    int c;
    do c = r.Get();
    while (c == ' ' || c == '\t');
    if (c == 0) return out;
    bool done = false;
    // Leaves with done set once a token is out. Leaving with done unset hands c to the keyword,
    // number and word rules below; a skipped comment fetches a new c and goes round again.
    while (!done) {
      // 0x81 0x94 is the full-width ＃, which opens a comment. With another second byte, that byte
      // goes back and 0x81 is treated as the lead byte of a message.
      if (c == 0x81) {
        const int n = r.Get();
        if (n == 0x94) {
          std::string rest;
          // The line end goes back before emit, so the comment carries its own line and the next
          // round gives NL.
          r.Unget(r.ToLineEnd(&rest));
          emit("CMT1(" + rest + ")");
          done = true;
          break;
        }
        r.Unget(n);
      }
      if (IsLead(c)) {
        std::string message;
        // The lead byte goes back so that ToLineEnd collects the line from its first byte.
        r.Unget(c);
        for (;;) {
          r.ToLineEnd(&message);
          c = r.Get();
          // Only the first byte of the next line decides whether the message goes on, so a line
          // starting with ＃ joins the message instead of becoming a comment.
          if (!IsLead(c)) break;
          r.Unget(c);
          message.push_back('\n');
        }
        // The last one in is read first, so the line end must go back after c. It is pushed even
        // if the text ended without one: "あ" alone gives MESSAGE(あ)@0, then NL@1.
        r.Unget(c);
        r.Unget('\n');
        emit("MESSAGE(" + message + ")");
        done = true;
      } else if (c == '\n') {
        emit("NL");
        done = true;
      } else if (c == '@') {
        emit("VOI2");
        done = true;
      } else if (c != '/') {
        break;
      } else {
        int n = r.Get();
        if (n != '/') {
          r.Unget(n);
          emit("#47");
          done = true;
          break;
        }
        // Four slashes make a CMT2 token; two or three start a comment that is skipped.
        n = r.Get();
        if (n == '/') {
          n = r.Get();
          if (n == '/') {
            std::string rest;
            r.Unget(r.ToLineEnd(&rest));
            emit("CMT2(" + rest + ")");
            done = true;
            break;
          }
        }
        // n may itself be the line end, as in "//\n". Without this push-back ToLineEnd would run
        // on and swallow the following line.
        r.Unget(n);
        std::string skipped;
        // The line end is kept for the next round, where it gives NL. A comment closed by the end
        // of the text gives no token at all.
        r.Unget(r.ToLineEnd(&skipped));
        do c = r.Get();
        while (c == ' ' || c == '\t');
        if (c == 0) return out;
      }
    }
    if (done) continue;
    if (c == '.') {
      const int n = r.Get();
      if ((n >= 'A' && n <= 'Z') || (n >= 'a' && n <= 'z') || n == '_') {
        r.Unget(n);
        std::string word = r.Run(ReferenceReader::Word);
        for (char& ch : word) ch = char(std::toupper(uint8_t(ch)));
        const Keyword* k = KeywordTable;
        while (k->name && strcasecmp(k->name, word.c_str()) != 0) ++k;
        if (!k->name) {
          emit("ERROR");
          return out;
        }
        // Keywords and plain characters are both written by number, as in the default case of
        // LexerTokens, so the two dumps can be compared as strings.
        emit("#" + std::to_string(k->token));
        continue;
      }
      // The dot is lost and its follower skips the message and comment rules above: ".あ" (0x82
      // 0xA0) gives #130, then #160.
      c = n;
    }
    if (ReferenceReader::Digit(c)) {
      r.Unget(c);
      emit("IDENTIFIER(" + r.Run(ReferenceReader::Digit) + ")");
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      r.Unget(c);
      std::string word = r.Run(ReferenceReader::Word);
      for (char& ch : word) ch = char(std::toupper(uint8_t(ch)));
      emit("IDENTIFIER(" + word + ")");
    } else if (c == 0) {
      return out;  // a dot at the very end: the character 0 is the end of input
    } else {
      emit("#" + std::to_string(c));
    }
  }
}

// The same dump from the lexer.
std::string LexerTokens(std::string_view text) {
  ScriptStateGroup group;
  group.BeginText(text);
  std::string out;
  auto emit = [&](const std::string& token) { out += token + "@" + std::to_string(group.lex.line) + " "; };
  for (;;) {
    YYSTYPE value{};
    int token;
    try {
      token = yylex(&value, &group);
    } catch (const TextScript::ScriptError2& error) {
      // The line comes from the exception, not from the reader. The dump ends here, just as the
      // reference stops at an unknown keyword.
      out += "ERROR@" + std::to_string(error.line) + " ";
      return out;
    }
    switch (token) {
      case 0: return out;
      case IDENTIFIER: emit("IDENTIFIER(" + std::string(value.text) + ")"); break;
      case MESSAGE: emit("MESSAGE(" + std::string(value.text) + ")"); break;
      case CMT1: emit("CMT1(" + std::string(value.text) + ")"); break;
      case CMT2: emit("CMT2(" + std::string(value.text) + ")"); break;
      case NL: emit("NL"); break;
      case VOI2: emit("VOI2"); break;
      default: emit("#" + std::to_string(token)); break;
    }
  }
}

std::string FileText(const std::filesystem::path& path) {
  // Binary mode keeps CR bytes, which text mode may translate on Windows. A file that cannot be
  // opened gives an empty text.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The corpus scripts, the demo's script and branch table in Shift-JIS, and random texts
// made of the pieces the lexer treats specially.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  const std::filesystem::path root = QUORAL_SOURCE_DIR;
  // Corpus files are used byte for byte, while the demo files below are converted from UTF-8
  // first.
  for (const auto& entry : std::filesystem::directory_iterator(root / "tests/fuzz/corpus/script_compile"))
    texts.push_back(FileText(entry.path()));
  texts.push_back(Sjis(FileText(root / "demo/script/_start.txt")));
  texts.push_back(Sjis(FileText(root / "demo/script/iv.txt")));
  // The 0 byte is built with a count because the literal "\0" would turn into an empty string.
  const std::string pieces[] = {"\n",   "\r\n",     "\r",   " ",          "\t",       ".",        ".grp ",
                                ".GRP", ".GRPX",    ".s1a", ".PST A + 1", "//",       "/",        "////",
                                "@",    "\x81\x94", "\x81", "\x81\x40",   "\x82\xA0", "\xB1",     std::string(1, '\0'),
                                "123",  "abc",      "_x",   "A@B",        "=",        "\xFC\xFC", "\xE0",
                                "\x7F", "a\rb",     ". \n"};
  // With a fixed seed and plain remainders in place of library distributions, each run gets the
  // same sequence of numbers, so a failing text can be produced again.
  std::mt19937 random(20240613);
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    // Up to 199 zeros. With 50 of them the header also swallows the first 78 bytes of pieces; with
    // 150, 22 zeros remain behind the header and the text reads as empty.
    if (i % 7 == 0) text.assign(size_t(random() % 200), '\0');  // a header, at times longer than the text
    const int n = int(random() % 40);
    for (int k = 0; k < n; ++k) {
      if (random() % 8 == 0)
        text.push_back(char(random() % 256));
      else
        text += pieces[random() % std::size(pieces)];
    }
    texts.push_back(text);
  }
  return texts;
}

TEST(ReaderReference, LexerGivesTheTokensOfTheByteByByteReader) {
  for (const std::string& text : Texts())
    ASSERT_EQ(LexerTokens(text), ReferenceTokens(text)) << testing::PrintToString(text);
}

// Random calls of every reader operation, with the same results, lines and held characters.
TEST(ReaderReference, EveryReaderOperationMatchesTheByteByByteReader) {
  std::mt19937 random(7);
  for (const std::string& text : Texts()) {
    ScriptStateGroup group;
    group.BeginText(text);
    ReferenceReader r(text);
    // Kept across steps: an operation that returns no string leaves both as they were, still equal
    // from the step before.
    std::string got, want;
    for (int step = 0; step < 60; ++step) {
      const int op = int(random() % 9);
      // Operations without a result leave both at -1, so the comparison below holds for them.
      int a = -1, b = -1;
      switch (op) {
        case 0: a = group.GetChar(), b = r.Get(); break;
        case 1: {
          // Seven characters, the 0 among them; the remainder leaves out the literal's own
          // terminator. Pushing back line ends that were never read can take the line below 1, and
          // both readers must agree on that too.
          const int c = "\n\r\0a/ 1"[random() % 7];
          group.UngetChar(c), r.Unget(c);
          break;
        }
        case 2: {
          group.SkipBlanks();
          int c;
          do c = r.Get();
          while (c == ' ' || c == '\t');
          r.Unget(c);
          break;
        }
        case 3: {
          group.SkipWhite();
          int c;
          do c = r.Get();
          while (c == ' ' || c == '\t' || c == '\n');
          r.Unget(c);
          break;
        }
        case 4: {
          group.SkipLine();
          std::string skipped;
          // The line end is consumed, but the 0 at the end of the text is put back, which shows in
          // the push-back count.
          if (r.ToLineEnd(&skipped) == 0) r.Unget(0);
          break;
        }
        case 5: group.ReadDigits(got), want = r.Run(ReferenceReader::Digit); break;
        case 6: group.ReadWord(got), want = r.Run(ReferenceReader::Word); break;
        case 7: {
          a = group.GetCharSkipComments();
          b = r.Get();
          if (b == '/') {
            const int n = r.Get();
            if (n != '/') {
              r.Unget(n);
            } else {
              std::string skipped;
              // A comment is replaced by what ends it: the result is the line end or 0, not the
              // slash.
              b = r.ToLineEnd(&skipped);
            }
          }
          break;
        }
        case 8: {
          // ToLineEnd appends, so both strings start empty here.
          got.clear(), want.clear();
          a = group.ReadToLineEnd(&got), b = r.ToLineEnd(&want);
          break;
        }
      }
      ASSERT_EQ(a, b) << "op " << op << " in " << testing::PrintToString(text);
      ASSERT_EQ(got, want) << "op " << op << " in " << testing::PrintToString(text);
      ASSERT_EQ(group.lex.line, r.line) << "op " << op << " in " << testing::PrintToString(text);
      ASSERT_EQ(group.lex.pushback_count, r.count);
      // Compares just the bytes in use; slots from count upwards may hold leftovers.
      ASSERT_EQ(std::memcmp(group.lex.pushback, r.held, size_t(r.count)), 0);
    }
  }
}

// The page numbers of a list, as one walk from its first node gives them.
std::vector<int32_t> WalkedPages(const ScriptStateGroup& group) {
  std::vector<int32_t> pages;
  int32_t page = 0;
  for (const ScriptState* node = group.first_state(); node; node = node->next_state())
    pages.push_back(node->type == kNodePageBreak ? ++page : 0);
  return pages;
}

std::vector<int32_t> StoredPages(const ScriptStateGroup& group) {
  std::vector<int32_t> pages;
  for (const ScriptState* node = group.first_state(); node; node = node->next_state()) pages.push_back(node->page);
  return pages;
}

TEST(ReaderReference, PageNumbersMatchAWalkOfTheList) {
  int compiled = 0, failed = 0;
  for (const std::string& text : Texts()) {
    ScriptStateGroup group;
    try {
      group.Compile(text, "walk.txt");
    } catch (const ExceptionHandle&) {
      // The nodes of a failed compile stay unnumbered.
      ++failed;
      EXPECT_EQ(StoredPages(group), std::vector<int32_t>(size_t(group.count()), 0)) << testing::PrintToString(text);
      continue;
    }
    // Outside the try block, so a text that compiled once must compile again. If the first pass
    // made 2 page breaks, the second pass starts at 3.
    group.Compile(text, "walk.txt");  // a second script after the first, numbered on from it
    ++compiled;
    EXPECT_EQ(StoredPages(group), WalkedPages(group)) << testing::PrintToString(text);
  }
  // Guards against a run in which nearly all texts take the same branch and the other check proves
  // nothing.
  EXPECT_GT(compiled, 100);
  EXPECT_GT(failed, 100);
  // The table is global and outlives the groups, so it is emptied for the tests that follow.
  g_script_variables.RemoveAll();
}

}  // namespace
