// The character reader of the script lexer and the branch-table reader: characters one at a
// time with a small push-back stack, counting lines as line ends are read and pushed back;
// runs of plain bytes (words, the rest of a line) are taken from the text at once.
#include <cstdint>

#include "script/script_state.h"

namespace {

constexpr size_t kHeaderSize = 128;

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsWordChar(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_' || c == '@';
}
// The same tests as objects, so that the run readers inline them.
constexpr auto kDigit = [](int c) { return IsDigit(c); };
constexpr auto kWordChar = [](int c) { return IsWordChar(c); };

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

int ScriptStateGroup::GetCharSlow() {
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

template <typename Keep>
void ScriptStateGroup::ReadRun(std::string* buffer, Keep keep) {
  // Held characters first, one at a time; then the run straight from the text, where a CR
  // is left to GetChar (it reads as a line end).
  while (lex.pushback_count > 0) {
    const int c = GetChar();
    if (!keep(c)) {
      UngetChar(c);
      return;
    }
    if (buffer) buffer->push_back(char(c));
  }
  plat::ByteReader& r = lex.text;
  if (!r.Has(1)) return;
  const uint8_t* begin = r.data() + r.pos();
  const uint8_t* end = r.data() + r.size();
  const uint8_t* p = begin;
  while (p != end && *p != '\r' && keep(*p)) ++p;
  if (buffer) buffer->append(reinterpret_cast<const char*>(begin), size_t(p - begin));
  r.Skip(uint64_t(p - begin));
}

int ScriptStateGroup::ReadToLineEnd(std::string* buffer) {
  ReadRun(buffer, [](int c) { return c != '\n' && c != 0; });
  return GetChar();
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
  if (ReadToLineEnd(nullptr) == 0) UngetChar(0);
}

void ScriptStateGroup::ReadDigits(std::string& buffer) {
  buffer.clear();
  ReadRun(&buffer, kDigit);
  UngetChar(GetChar());
}

void ScriptStateGroup::ReadWord(std::string& buffer) {
  buffer.clear();
  ReadRun(&buffer, kWordChar);
  UngetChar(GetChar());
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
