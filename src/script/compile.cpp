// The compile driver and the parser's actions: nodes made from command forms, page
// numbering, and compile errors turned into ExceptionHandle.
#include <cstring>

#include "base/runtime.h"
#include "platform/sjis.h"
#include "script/grammar.h"
#include "script/parse_support.h"
#include "script/script_error.h"
#include "script/variables.h"

namespace {

constexpr size_t kNameBlockSize = 80;

[[noreturn]] void ThrowCompileError(const char* name, int32_t line, const char* message) {
  DebugPrintf("%s(%d): Compile Error: %s\n", name, line, message);
  ThrowException(name, line, 0, "%s", message);
}

}  // namespace

ScriptState* MakeCommand(ScriptStateGroup* group, uint8_t type, uint8_t op, std::initializer_list<char*> operands,
                         int defines) {
  ScriptState* node = group->NewState();
  node->type = type;
  node->op = op;
  try {
    int index = 0;
    for (char* operand : operands) {
      node->AddParsedArg(operand);
      if (index++ < defines) DefineVariable(operand, 0);
    }
  } catch (...) {
    delete node;
    throw;
  }
  return node;
}

void CheckOneLetter(ScriptStateGroup* group, const char* operand) {
  if (std::strlen(operand) != 1) yyerror(group, SJIS(u8"変数名は１文字にして下さい"));
}

void yyerror(ScriptStateGroup* group, const char* message) {
  DebugPrintf("%s(%d): %s\n", group->script_name(), -1, message);
  ThrowException(group->script_name(), group->lex.line, 0, "%s", message);
}

int ScriptStateGroup::Compile(std::string_view text, const char* script) {
  name = static_cast<char*>(Alloc(kNameBlockSize));
  plat::CopySjisTruncated(name, kNameBlockSize, script ? script : "");
  BeginText(text);
  // Page breaks are numbered as the parser appends them, after those already in the list; a
  // failed compile leaves the new ones unnumbered.
  ScriptState* const last_before = static_cast<ScriptState*>(tail());
  pages_ = 0;
  for (ScriptState* node = first_state(); node; node = node->next_state()) pages_ += node->type == kNodePageBreak;
  const auto unnumber_new = [&] {
    for (ScriptState* node = last_before ? last_before->next_state() : first_state(); node; node = node->next_state())
      node->page = 0;
  };
  try {
    yyparse(this);
  } catch (const TextScript::ScriptError2& error) {
    unnumber_new();
    ThrowCompileError(name, error.line, error.message);
  } catch (const TextScript::ScriptError& error) {
    unnumber_new();
    ThrowCompileError(name, error.line, ScriptErrorText(error.code));
  } catch (...) {
    unnumber_new();
    throw;
  }
  ScriptState* end = NewState();
  end->type = kNodeReturn;
  Append(end);
  // Those already in the list are numbered again from 1, as one walk of the whole list would.
  int32_t page = 0;
  for (ScriptState* node = last_before ? first_state() : nullptr; node; node = node->next_state()) {
    if (node->type == kNodePageBreak) node->page = ++page;
    if (node == last_before) break;
  }
  return 0;
}
