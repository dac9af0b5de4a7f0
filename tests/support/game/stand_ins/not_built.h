// The stand-ins' way of refusing a command whose module is not built yet.
#pragma once

#include "script/script_error.h"
#include "script/script_state.h"

[[noreturn]] inline void ThrowNotBuilt(const ScriptState* node) {
  ThrowScriptError2(node->line, "not built: command type %d", node->type);
}
