// Script error records: the two kinds a compile or a run raises, and their message table.
#pragma once

#include <cstdint>

#include "base/exception.h"

namespace TextScript {

// An error given by a code into the message table.
struct ScriptError {
  int32_t line = 0;
  int32_t code = 0;
};

// An error with its own message (at most 1023 bytes).
struct ScriptError2 {
  int32_t line = 0;
  char message[1024] = {};
};

}  // namespace TextScript

// Stores the line and the formatted message (cut at a character boundary when too long)
// and returns the record.
TextScript::ScriptError2& FormatScriptError2(TextScript::ScriptError2& record, int32_t line, const char* format, ...)
    QUORAL_PRINTF(3, 4);

// Builds the record and throws it.
[[noreturn]] void ThrowScriptError2(int32_t line, const char* format, ...) QUORAL_PRINTF(2, 3);

// The text of a TextScript::ScriptError code; codes outside the table give the text of 0.
const char* ScriptErrorText(int32_t code);
