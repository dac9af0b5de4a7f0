// Script variables and their snapshot.
#include "script/variables.h"

#include <strings.h>

// Keeps script integers in linked lists searched from the head without regard to case. New names
// are appended, so table order is creation order. The snapshot is a second list of cloned entries,
// so later changes to live values leave it untouched.
ScriptVariableTable g_script_variables;
ScriptVariableTable g_variable_snapshot;

namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool StartsWithDigit(std::string_view text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

}  // namespace

ScriptVariable* ScriptVariableTable::Find(std::string_view name) const {
  for (ScriptVariable* v = first(); v; v = v->next_variable()) {
    if (v->type == 0 && SameName(v->name, name)) return v;
  }
  return nullptr;
}

ScriptVariable* ScriptVariableTable::Set(std::string_view name, int32_t value) {
  if (ScriptVariable* v = Find(name)) {
    v->value = value;
    return v;
  }
  auto* v = new ScriptVariable(0, name, value);
  Append(v);
  return v;
}

// Ends only because deleting an entry unlinks it, which moves head() on.
void ScriptVariableTable::RemoveAll() {
  while (head()) delete head();
}

void DefineVariable(std::string_view name, int32_t value) {
  // Testing first matters: Set would overwrite the value of an existing variable.
  if (StartsWithDigit(name) || g_script_variables.Find(name)) return;
  g_script_variables.Set(name, value);
}

int32_t VariableValue(std::string_view text, int32_t default_value) {
  if (StartsWithDigit(text)) return DecimalToInt(text);
  if (ScriptVariable* v = g_script_variables.Find(text)) return v->value;
  return default_value;
}

int32_t DecimalToInt(std::string_view text) {
  uint32_t value = 0;
  for (char c : text) {
    if (c == '\0') break;
    // For "7 " the space adds 32 - 48, so 70 - 16 gives 54.
    value = value * 10u + (uint32_t(uint8_t(c)) - 48u);
  }
  return int32_t(value);
}

void SnapshotVariables() {
  g_variable_snapshot.RemoveAll();
  for (ScriptVariable* v = g_script_variables.first(); v; v = v->next_variable())
    g_variable_snapshot.Append(v->Clone());
}

void ClearVariableSnapshot() { g_variable_snapshot.RemoveAll(); }
