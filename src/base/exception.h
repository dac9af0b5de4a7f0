// The error object that carries every fatal error, and the orderly quit, to the entry point.
// It is a plain record, thrown and caught by value.
#pragma once

#include <cstdarg>
#include <cstdint>

#define QUORAL_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

struct ExceptionHandle {
  // The source file that throws, as the original build named it ("main.cpp",
  // "script\\scr_gui.cpp", ...), or for a script error the script's file name.
  char source[256] = {};
  int32_t line = 0;     // line of the throw, or the script line
  void* ptr = nullptr;  // shown in the error box; every throw passes null
  char message[256] = {};
  int32_t type = 0;  // 1 = orderly quit (never shown), 0 = error

  ExceptionHandle() = default;
  ExceptionHandle(const char* source, int line);

  // Sets type and ptr, formats the message (cut at a character boundary when too long),
  // copies the whole record to out and returns out.
  ExceptionHandle& Set(ExceptionHandle& out, int type, void* ptr, const char* format, ...) QUORAL_PRINTF(5, 6);

  // Set's work on this record, for other variadic builders.
  void SetV(int type, void* ptr, const char* format, va_list args) QUORAL_PRINTF(4, 0);

  // Empties source and message.
  void Clear();
};

// Control flow across nested waits, thrown by value: 0 back to the title, 1 load the chosen
// slot, 2 rewind request, 3 message font changed.
struct ScriptException {
  int32_t code = 0;
};

// Builds the record the way a throw site does and throws it.
[[noreturn]] void ThrowException(const char* source, int line, int type, const char* format, ...) QUORAL_PRINTF(4, 5);
