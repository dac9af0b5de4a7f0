// The branch table: reading "iv.txt" into the group and choosing a branch's label from the
// script variables.
#include <cctype>

#include "base/exception.h"
#include "base/runtime.h"
#include "platform/sjis.h"
#include "script/script_error.h"
#include "script/script_state.h"
#include "script/variables.h"

namespace {

constexpr int kDefaultLines = 20;

std::string Upper(std::string word) {
  // The cast matters because toupper is undefined for negative values, which a signed char can
  // hold.
  for (char& c : word) c = char(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

// The operator after `=` is whatever one character follows; `<` and `>` need their pair.
uint8_t OperatorOf(int first, int second) {
  if (first == '=') return '=';
  // The pairs are `<>` for not equal, `<<` for less and `<=` for less or equal. Any other pair
  // gives 0, which Holds treats as false.
  if (first == '<') return second == '>' ? '!' : second == '<' ? '<' : second == '=' ? '[' : 0;
  if (first == '>') return second == '>' ? '>' : second == '=' ? ']' : 0;
  return 0;
}

bool Holds(const BranchRecord::Condition& c) {
  int32_t a = VariableValue(c.variable, 0), b = VariableValue(c.value, 0);
  switch (c.op) {
    case '=': return a == b;
    case '!': return a != b;
    case '<': return a < b;
    case '>': return a > b;
    case '[': return a <= b;
    case ']': return a >= b;
    default: return false;
  }
}

}  // namespace

int32_t ScriptStateGroup::ReadBranchTable(std::string_view text, const char* table_name) {
  try {
    BeginText(text);
    std::string word;
    for (int i = 0; i < kDefaultLines; ++i) {
      auto* entry = new BranchDefault;
      // SkipBlanks stops at a line end, unlike SkipWhite, so an empty line yields an empty label
      // and still takes its place in the numbering. A text that ends early fills the remaining
      // entries with empty labels.
      SkipBlanks();
      ReadWord(word);
      entry->label = Upper(word);
      SkipBlanks();
      int c;
      do c = GetCharSkipComments();
      while (c != '\n' && c != 0);
      branch_defaults.Append(entry);
    }
    for (;;) {
      SkipWhite();
      // A comment reads as a line end, so this passes over comment lines ahead of the `#`.
      int c = GetCharSkipComments();
      while (c == '\n') c = GetCharSkipComments();
      if (c == 0) return 0;
      if (c != '#') ThrowScriptError2(lex.line, "%s", SJIS(u8"書式が違います"));
      auto* record = new BranchRecord;
      branch_records.Append(record);
      // The digits must follow the `#` directly, as no blanks are skipped here.
      ReadDigits(word);
      record->number = DecimalToInt(word);
      SkipLine();
      SkipWhite();
      ReadWord(word);
      record->label = Upper(word);
      SkipLine();
      for (;;) {
        SkipWhite();
        int next = GetCharSkipComments();
        // Only a look ahead: a `#` must stay unread for the outer loop, and a word's first
        // character for ReadWord.
        UngetChar(next);
        if (next == '\n') {
          GetChar();
          continue;
        }
        if (next == '#' || next == 0) break;
        BranchRecord::Condition condition;
        ReadWord(word);
        condition.variable = Upper(word);
        SkipWhite();
        int first = GetCharSkipComments(), second = 0;
        if (first == '=' || first == '<' || first == '>') second = GetCharSkipComments();
        // For example, `A >= 3` reads '>' and '=' and stores ']'.
        condition.op = OperatorOf(first, second);
        SkipWhite();
        ReadWord(word);
        condition.value = Upper(word);
        SkipLine();
        record->conditions.push_back(std::move(condition));
      }
    }
  } catch (const TextScript::ScriptError2& e) {
    // Reader errors leave as an exception carrying the table's name and line; other exception
    // types pass through untouched.
    DebugPrintf("%s(%d): Compile Error: %s\n", table_name, e.line, e.message);
    ThrowException(table_name, e.line, 0, "%s", e.message);
  }
}

ScriptState* ScriptStateGroup::SelectBranch(int32_t n) {
  auto find = [this](const std::string& label) {
    ScriptState* target = FindLabel(label);
    // Both ways out of SelectBranch go through this check, so a missing label throws instead of
    // returning null.
    if (!target) ThrowScriptError2(0, "%s[%s]", SJIS(u8"ラベルが見つかりません。"), label.c_str());
    return target;
  };
  for (OwnedListNode* r = branch_records.head(); r; r = r->next()) {
    const auto* record = static_cast<const BranchRecord*>(r);
    if (record->number != n) continue;
    // Records are tried in table order and the first match wins. One without conditions always
    // holds, so it hides later records of the same number.
    bool all = true;
    for (const BranchRecord::Condition& c : record->conditions) all = all && Holds(c);
    if (all) return find(record->label);
  }
  // The default of number n; a negative n counts from the end (-1 is the twentieth). A number
  // outside -20..19 has no default and reports the missing (empty) label.
  OwnedListNode* entry = branch_defaults.At(n);
  return find(entry ? static_cast<const BranchDefault*>(entry)->label : std::string());
}
