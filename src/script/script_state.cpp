// The compiled form: construction, allocation and destruction of groups, nodes, arguments
// and expressions.
#include "script/script_state.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/sjis.h"
#include "script/script_error.h"

namespace {

char* CopyText(const char* text, void* (*alloc)(size_t)) {
  size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(alloc(size));
  std::memcpy(copy, text, size);
  return copy;
}

}  // namespace

// ---- expressions and arguments ----

void* ScriptExp::Alloc(size_t size) {
  void* block = std::malloc(size);
  if (!block) ThrowScriptError2(0, "%s", SJIS(u8"ScriptExp::Alloc : メモリが足りません。"));
  return block;
}

void* ScriptArg::Alloc(size_t size) {
  void* block = std::malloc(size);
  if (!block) ThrowScriptError2(0, "%s", SJIS(u8"ScriptArg::Alloc : メモリが足りません。"));
  return block;
}

ScriptExp* MakeExp(ScriptStateGroup*, int32_t kind, const char* text, ScriptExp* child1, ScriptExp* child2) {
  char* copy = text ? CopyText(text, ScriptExp::Alloc) : nullptr;
  void* block;
  try {
    block = ScriptExp::Alloc(sizeof(ScriptExp));
  } catch (...) {
    std::free(copy);
    throw;
  }
  ScriptExp* exp = new (block) ScriptExp;
  exp->kind = kind;
  exp->text = copy;
  exp->child1 = child1;
  exp->child2 = child2;
  if (child1) child1->parent = exp;
  if (child2) child2->parent = exp;
  return exp;
}

void ReleaseExp(ScriptExp* exp) {
  while (exp) {
    ScriptExp* sibling = exp->next;
    for (ScriptExp* child : {exp->child1, exp->child2}) {
      if (!child) continue;
      child->parent = nullptr;
      ReleaseExp(child);
    }
    std::free(exp->text);
    std::free(exp);
    exp = sibling;
  }
}

// ---- nodes ----

ScriptState::ScriptState(ScriptStateGroup* group) : line(group->lex.line), group_(group) {}

ScriptState::~ScriptState() {
  while (args) {
    ScriptArg* arg = args;
    args = arg->next;
    std::free(arg->text);
    ReleaseExp(arg->exp);
    ReleaseExp(arg->exp2);
    std::free(arg);
  }
}

void* ScriptState::operator new(size_t size) {
  void* block = std::malloc(size);
  if (!block) throw std::bad_alloc();
  return block;
}

void ScriptState::operator delete(void* block) { std::free(block); }

void ScriptState::AddArg(const char* text, ScriptExp* exp) {
  char* copy = nullptr;
  ScriptArg* arg;
  try {
    if (text) copy = CopyText(text, ScriptArg::Alloc);
    arg = new (ScriptArg::Alloc(sizeof(ScriptArg))) ScriptArg;
  } catch (...) {
    std::free(copy);
    ReleaseExp(exp);
    throw;
  }
  arg->text = copy;
  arg->exp = exp;
  ScriptArg** end = &args;
  while (*end) end = &(*end)->next;
  *end = arg;
}

const char* ScriptState::ArgText(int index) const {
  const ScriptArg* arg = args;
  for (int i = 0; arg && i < index; ++i) arg = arg->next;
  if (!arg) return nullptr;
  return arg->exp ? arg->exp->text : arg->text;
}

int ScriptState::ArgCount() const {
  int count = 0;
  for (const ScriptArg* arg = args; arg; arg = arg->next) ++count;
  return count;
}

// ---- the group ----

ScriptStateGroup::ScriptStateGroup() = default;

ScriptStateGroup::~ScriptStateGroup() {
  while (head()) delete head();
  while (branch_defaults.head()) delete branch_defaults.head();
  while (branch_records.head()) delete branch_records.head();
  FreeLiveTokens();
  std::free(name);
}

ScriptState* ScriptStateGroup::NewState() { return new (Alloc(sizeof(ScriptState))) ScriptState(this); }

intptr_t ScriptStateGroup::OnMessage(int32_t, intptr_t, intptr_t) { return 0; }

void* ScriptStateGroup::Alloc(size_t size) {
  void* block = std::malloc(size);
  if (!block) ThrowScriptError2(lex.line, "%s", SJIS(u8"ScriptStateGroup::Alloc : メモリが足りません。"));
  return block;
}

char* ScriptStateGroup::CopyToken(std::string_view text) {
  lex.live_tokens.reserve(lex.live_tokens.size() + 1);
  char* copy = static_cast<char*>(Alloc(text.size() + 1));
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  lex.live_tokens.push_back(copy);
  return copy;
}

void ScriptStateGroup::FreeToken(char* token) {
  auto& live = lex.live_tokens;
  for (size_t i = live.size(); i-- > 0;) {
    if (live[i] == token) {
      live[i] = live.back();
      live.pop_back();
      std::free(token);
      return;
    }
  }
}

void ScriptStateGroup::FreeLiveTokens() {
  for (char* token : lex.live_tokens) std::free(token);
  lex.live_tokens.clear();
}
