// The character reader of the script lexer and the branch-table reader: one byte at a time
// with a small push-back stack, counting lines as line ends are read and pushed back.
#include <cstdint>

#include "script/script_state.h"

namespace {

constexpr size_t kHeaderSize = 128;

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsWordChar(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_' || c == '@';
}

// The counter wraps instead of overflowing on absurdly long texts.
void AddLine(int32_t& line, int32_t delta) { line = int32_t(uint32_t(line) + uint32_t(delta)); }

}  // namespace

void ScriptStateGroup::BeginText(std::string_view text) {
  lex.text = plat::ByteReader(text.data(), text.size());
  if (!text.empty() && text[0] == '\0') lex.text.Seek(text.size() < kHeaderSize ? text.size() : kHeaderSize);
  lex.pushback_count = 0;
  lex.line = 1;
  lex.token.clear();
}

int ScriptStateGroup::GetChar() {
  if (lex.pushback_count > 0) {
    int c = lex.pushback[--lex.pushback_count];
    if (c == '\n') AddLine(lex.line, 1);
    return c;
  }
  plat::ByteReader& r = lex.text;
  if (!r.Has(1)) return 0;
  uint8_t c = r.data()[r.pos()];
  if (c == 0) return 0;  // the cursor stays on the NUL
  r.Skip(1);
  if (c == '\r') {
    if (r.Has(1) && r.data()[r.pos()] == '\n') r.Skip(1);
    c = '\n';
  }
  if (c == '\n') AddLine(lex.line, 1);
  return c;
}

void ScriptStateGroup::UngetChar(int c) {
  if (lex.pushback_count >= int32_t(sizeof lex.pushback)) return;
  lex.pushback[lex.pushback_count++] = uint8_t(c);
  if (c == '\n') AddLine(lex.line, -1);
}

void ScriptStateGroup::SkipBlanks() {
  int c;
  do c = GetChar();
  while (IsBlank(c));
  UngetChar(c);
}

void ScriptStateGroup::SkipWhite() {
  int c;
  do c = GetChar();
  while (IsBlank(c) || c == '\n');
  UngetChar(c);
}

void ScriptStateGroup::SkipLine() {
  int c;
  do c = GetChar();
  while (c != '\n' && c != 0);
  if (c == 0) UngetChar(0);
}

void ScriptStateGroup::ReadDigits(std::string& buffer) {
  buffer.clear();
  int c;
  while (IsDigit(c = GetChar())) buffer.push_back(char(c));
  UngetChar(c);
}

void ScriptStateGroup::ReadWord(std::string& buffer) {
  buffer.clear();
  int c;
  while (IsWordChar(c = GetChar())) buffer.push_back(char(c));
  UngetChar(c);
}

int ScriptStateGroup::GetCharSkipComments() {
  int c = GetChar();
  if (c != '/') return c;
  int n = GetChar();
  if (n != '/') {
    UngetChar(n);
    return '/';
  }
  do c = GetChar();
  while (c != '\n' && c != 0);
  return c;
}
