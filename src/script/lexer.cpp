// The script lexer. Lines starting with a Shift-JIS lead byte are message text (joined with
// the lines after them that also start with one), "＃" and "////" lines are kept comments,
// "//" comments vanish, ".WORD" is a command keyword, "@" starts a voice line, and words and
// numbers are identifiers.
#include "script/lexer.h"

#include "platform/sjis.h"
#include "script/script_error.h"

const Keyword KeywordTable[34] = {
    {"GRP", GRP}, {"CHR", CHR}, {"CHL", CHL}, {"LAB", LAB}, {"WAV", WAV}, {"PST", PST}, {"SEL", SEL},
    {"RMS", RMS}, {"CLM", CLM}, {"LGR", LGR}, {"VOI", VOI}, {"FLS", FLS}, {"JMP", JMP}, {"RJP", RJP},
    {"PJP", PJP}, {"RSP", RSP}, {"RST", RST}, {"RSX", RSX}, {"SFS", SFS}, {"DON", DON}, {"DOF", DOF},
    {"TOF", TOF}, {"IVG", IVG}, {"SSL", SSL}, {"END", END}, {"SED", SED}, {"DGR", DGR}, {"S1A", S1A},
    {"S1B", S1B}, {"S1M", S1M}, {"S2A", S2A}, {"S2B", S2B}, {"S2M", S2M}, {nullptr, 0},
};

int FindKeyword(const char* word) {
  // Every keyword has three characters; comparing them upper-cased is the case-blind search.
  char upper[3];
  for (int i = 0; i < 3; ++i) {
    if (word[i] == '\0') return 0;
    upper[i] = word[i] >= 'a' && word[i] <= 'z' ? char(word[i] - 'a' + 'A') : word[i];
  }
  if (word[3] != '\0') return 0;
  for (const Keyword* k = KeywordTable; k->name; ++k) {
    if (k->name[0] == upper[0] && k->name[1] == upper[1] && k->name[2] == upper[2]) return k->token;
  }
  return 0;
}

namespace {

constexpr int kSharpLead = 0x81;  // "＃" is 0x81 0x94
constexpr int kSharpTrail = 0x94;

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsLead(int c) { return plat::IsSjisLead(uint8_t(c)); }

void UpperCase(std::string& text) {
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  }
}

// The rest of the line into the token buffer; the line end (or the end) stays unread.
void ReadRestOfLine(ScriptStateGroup* g) {
  std::string& token = g->lex.token;
  token.clear();
  g->UngetChar(g->ReadToLineEnd(&token));
}

void SkipRestOfLine(ScriptStateGroup* g) { g->UngetChar(g->ReadToLineEnd(nullptr)); }

// A group of lines that each start with a lead byte, joined by '\n'.
char* ReadMessage(ScriptStateGroup* g, int c) {
  std::string& token = g->lex.token;
  token.clear();
  g->UngetChar(c);
  for (;;) {
    g->ReadToLineEnd(&token);
    c = g->GetChar();
    if (!IsLead(c)) break;
    g->UngetChar(c);
    token.push_back('\n');
  }
  g->UngetChar(c);
  g->UngetChar('\n');
  return g->CopyToken(token);
}

}  // namespace

int yylex(YYSTYPE* value, ScriptStateGroup* g) {
  // Skipping the blanks and reading the character after them, without pushing it back between.
  int c;
  do c = g->GetChar();
  while (c == ' ' || c == '\t');
  if (c == 0) return 0;
  for (;;) {
    if (c == kSharpLead) {
      int n = g->GetChar();
      if (n == kSharpTrail) {
        ReadRestOfLine(g);
        value->text = g->lex.token.data();
        return CMT1;
      }
      g->UngetChar(n);
    }
    if (IsLead(c)) {
      value->text = ReadMessage(g, c);
      return MESSAGE;
    }
    if (c == '\n') return NL;
    if (c == '@') return VOI2;
    if (c != '/') break;
    int n = g->GetChar();
    if (n != '/') {
      g->UngetChar(n);
      return '/';
    }
    n = g->GetChar();
    if (n == '/') {
      n = g->GetChar();
      if (n == '/') {
        ReadRestOfLine(g);
        value->text = g->lex.token.data();
        return CMT2;
      }
    }
    g->UngetChar(n);
    SkipRestOfLine(g);
    g->SkipBlanks();
    c = g->GetChar();
    if (c == 0) return 0;
  }
  if (c == '.') {
    int n = g->GetChar();
    if (IsLetter(n) || n == '_') {
      g->UngetChar(n);
      g->ReadWord(g->lex.token);
      UpperCase(g->lex.token);
      int keyword = FindKeyword(g->lex.token.c_str());
      if (keyword == 0) ThrowScriptError2(g->lex.line, "%s", SJIS(u8"コマンド名が違います。"));
      return keyword;
    }
    c = n;
  }
  if (IsDigit(c)) {
    g->UngetChar(c);
    g->ReadDigits(g->lex.token);
    value->text = g->CopyToken(g->lex.token);
    return IDENTIFIER;
  }
  if (IsLetter(c)) {
    g->UngetChar(c);
    g->ReadWord(g->lex.token);
    UpperCase(g->lex.token);
    value->text = g->CopyToken(g->lex.token);
    return IDENTIFIER;
  }
  return c;
}
