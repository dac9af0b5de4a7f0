// What the generated parser's actions and error report call.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "script/script_state.h"

// A new node of the type and operator with one argument per operand, in order; the first
// `defines` operands are defined as variables. Frees the operands' token copies.
ScriptState* MakeCommand(ScriptStateGroup* group, uint8_t type, uint8_t op, std::initializer_list<char*> operands,
                         int defines = 0);

// The operand of RST and RSX must be exactly one character; otherwise a parse error.
void CheckOneLetter(ScriptStateGroup* group, const char* operand);
