// Small services every subsystem shares: formatted message boxes and debug lines, the
// program's random numbers, path merging and the file-existence test.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/exception.h"

namespace plat {
struct Window;
}

// vsnprintf into dest (capacity bytes); text that does not fit is cut at a Shift-JIS
// character boundary. Always NUL-terminates.
void FormatBoundedV(char* dest, size_t capacity, const char* format, va_list args) QUORAL_PRINTF(3, 0);

// Formats up to 1023 bytes and shows them in an OK box; returns the box's answer.
int MessageBoxF(plat::Window* owner, const char* caption, const char* format, ...) QUORAL_PRINTF(3, 4);

// Formats one line (up to 2047 bytes, enough for a whole script error) to the debug output.
// Safe from any thread: the buffer is the caller's own stack.
void DebugPrintf(const char* format, ...) QUORAL_PRINTF(1, 2);

// A pointer as the error box shows it: at least 8 upper-case hex digits, "00000000" for null.
std::string PointerText(const void* ptr);

// The program's generator: seed = seed * 214013 + 2531011; returns (seed >> 16) & 0x7FFF.
// The seed starts at 1 and is never seeded again, so every run draws the same sequence.
int Random();
void ResetRandomForTest();  // back to seed 1

// Splits path into drive, folder, file name and extension, replaces each part given
// (non-null) and joins them again, with the rules of the Windows run-time library.
std::string MergePath(std::string_view path, const char* drive, const char* dir, const char* fname, const char* ext);

// 1 when path names a regular file that opens for reading, else 0 (a folder gives 0).
int FileExists(std::string_view path);
