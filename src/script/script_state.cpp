// The compiled form: construction, allocation and destruction of groups, nodes, arguments
// and expressions.
#include "script/script_state.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/sjis.h"
#include "script/script_error.h"

namespace {

// Builds and frees nodes, arguments and expressions from two kinds of memory that must not be
// mixed. NewState, AddParsedArg and CopyToken take theirs from the group's arena, which is
// released as a whole; MakeExp and AddArg use malloc, and the node's destructor frees those pieces
// one by one. Each node records which of its parts are in the arena, so that free is not called on
// them.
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

// The children are linked only after both allocations succeed. On failure the text copy is freed
// and the children still belong to the caller.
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

// Siblings are walked in a loop and children by recursion. Only heap expressions may come here, as
// the text and the node both go to free.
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

ScriptState::ScriptState(ScriptStateGroup* group)
    : line(group->lex.line), in_arena_(group->arena.Holds(this)), group_(group) {}

ScriptState::~ScriptState() {
  // Arena arguments form the front of the list and are stepped over. With arena_args_ 2 and three
  // arguments, only the third is freed.
  for (int skip = arena_args_; args && skip > 0; --skip) args = args->next;
  while (args) {
    ScriptArg* arg = args;
    args = arg->next;
    std::free(arg->text);
    ReleaseExp(arg->exp);
    ReleaseExp(arg->exp2);
    std::free(arg);
  }
}

void ScriptState::operator delete(ScriptState* node, std::destroying_delete_t) {
  // The block's start and the arena flag are read before the destructor runs, because the node may
  // not be read afterwards. The cast finds the start of the complete object, even for a derived
  // node.
  void* block = dynamic_cast<void*>(node);
  const bool in_arena = node->in_arena_;
  node->~ScriptState();
  if (!in_arena) ::operator delete(block);
}

void ScriptState::AddArg(const char* text, ScriptExp* exp) {
  char* copy = nullptr;
  ScriptArg* arg;
  try {
    if (text) copy = CopyText(text, ScriptArg::Alloc);
    arg = new (ScriptArg::Alloc(sizeof(ScriptArg))) ScriptArg;
  } catch (...) {
    std::free(copy);
    // The expression is taken over even when the call fails, so the caller must not release it
    // again.
    ReleaseExp(exp);
    throw;
  }
  arg->text = copy;
  arg->exp = exp;
  ScriptArg** end = &args;
  while (*end) end = &(*end)->next;
  *end = arg;
}

void ScriptState::AddParsedArg(char* text) {
  // If the second request fails, the first block simply stays in the arena until the group goes.
  ScriptArena& arena = group_->arena;
  void* exp_block = arena.Take(sizeof(ScriptExp), alignof(ScriptExp));
  if (!exp_block) ThrowScriptError2(0, "%s", SJIS(u8"ScriptExp::Alloc : メモリが足りません。"));
  void* arg_block = arena.Take(sizeof(ScriptArg), alignof(ScriptArg));
  if (!arg_block) ThrowScriptError2(0, "%s", SJIS(u8"ScriptArg::Alloc : メモリが足りません。"));
  ScriptExp* exp = new (exp_block) ScriptExp;
  exp->kind = 1;
  exp->text = text;
  ScriptArg* arg = new (arg_block) ScriptArg;
  arg->exp = exp;
  ScriptArg** end = &args;
  while (*end) end = &(*end)->next;
  *end = arg;
  // The count marks a prefix of the list, which is why arena arguments must all come before heap
  // ones.
  ++arena_args_;
}

const char* ScriptState::ArgText(int index) const {
  const ScriptArg* arg = args;
  // An index past the end runs into null: index 2 on a node with two arguments gives null.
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

// Deleting a node takes it off its list, so head() moves on to the next. The arena is a member and
// outlives this body, so nodes placed in it are still valid here.
ScriptStateGroup::~ScriptStateGroup() {
  while (head()) delete head();
  while (branch_defaults.head()) delete branch_defaults.head();
  while (branch_records.head()) delete branch_records.head();
}

ScriptState* ScriptStateGroup::NewState() { return new (Alloc(sizeof(ScriptState))) ScriptState(this); }

intptr_t ScriptStateGroup::OnMessage(int32_t, intptr_t, intptr_t) { return 0; }

void* ScriptStateGroup::Alloc(size_t size) {
  // The strictest standard alignment suits a node as well as other records.
  void* block = arena.Take(size, alignof(std::max_align_t));
  if (!block) ThrowScriptError2(lex.line, "%s", SJIS(u8"ScriptStateGroup::Alloc : メモリが足りません。"));
  return block;
}

char* ScriptStateGroup::CopyToken(std::string_view text) {
  char* copy = arena.CopyText(text.data(), text.size());
  if (!copy) ThrowScriptError2(lex.line, "%s", SJIS(u8"ScriptStateGroup::Alloc : メモリが足りません。"));
  return copy;
}
