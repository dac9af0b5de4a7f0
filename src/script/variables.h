// Script variables: named 32-bit integers in one program-wide table kept in creation order,
// and a snapshot of them taken when the current page began.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/list.h"

struct ScriptVariable : ListNode {
  ScriptVariable(int32_t type, std::string_view name, int32_t value) : type(type), name(name), value(value) {}

  // A new entry with a copy of the name, the same type and value.
  ScriptVariable* Clone() const { return new ScriptVariable(type, name, value); }
  ScriptVariable* next_variable() const { return static_cast<ScriptVariable*>(next()); }

  int32_t type;  // 0 = integer, the only kind made
  std::string name;
  int32_t value;
};

class ScriptVariableTable : public List {
 public:
  // The first integer entry of that name (case ignored), in table order, or null.
  ScriptVariable* Find(std::string_view name) const;
  // Sets an existing entry, or appends a new integer entry; returns it.
  ScriptVariable* Set(std::string_view name, int32_t value);
  // Deletes every entry, from the first to the last.
  void RemoveAll();

  ScriptVariable* first() const { return static_cast<ScriptVariable*>(head()); }
};

// The live variables and the snapshot of the current page's start.
extern ScriptVariableTable g_script_variables;
extern ScriptVariableTable g_variable_snapshot;

// Creates the variable in the main table with value, unless the name starts with a digit
// (a number) or the variable exists.
void DefineVariable(std::string_view name, int32_t value);
// A number when text starts with a digit, else the main-table variable's value, else
// default_value.
int32_t VariableValue(std::string_view text, int32_t default_value);
// Every character taken as a digit, unchecked: "12A" is 137. Wraps in 32 bits.
int32_t DecimalToInt(std::string_view text);

// Replaces the snapshot with a copy of every main-table entry, in order.
void SnapshotVariables();
void ClearVariableSnapshot();
