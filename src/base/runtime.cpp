// Shared run-time services.
#include "base/runtime.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/sjis.h"

void FormatBoundedV(char* dest, size_t capacity, const char* format, va_list args) {
  // With no room even for the terminator, dest is left untouched.
  if (capacity == 0) return;
  char buffer[4096];
  // The text is formatted into a larger scratch buffer first, because vsnprintf cuts at any byte
  // and could split a two-byte character at the end of dest. CopySjisTruncated then makes the cut.
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  // A negative result is a formatting error that leaves the buffer's content unreliable, so the
  // message becomes empty.
  if (n < 0) buffer[0] = '\0';
  plat::CopySjisTruncated(dest, capacity, buffer);
}

int MessageBoxF(plat::Window* owner, const char* caption, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  FormatBoundedV(text, sizeof text, format, args);
  va_end(args);
  return plat::ShowMessageBox(owner, text, caption ? caption : "", plat::kMbOk);
}

void DebugPrintf(const char* format, ...) {
  char line[2048];
  va_list args;
  va_start(args, format);
  FormatBoundedV(line, sizeof line, format, args);
  va_end(args);
  plat::DebugOutput(line);
}

std::string PointerText(const void* ptr) {
  char text[32];
  std::snprintf(text, sizeof text, "%08" PRIXPTR, reinterpret_cast<uintptr_t>(ptr));
  return text;
}

namespace {
uint32_t g_random_seed = 1;
}

int Random() {
  // The unsigned arithmetic wraps modulo 2^32 by definition. From seed 1 the new seed is 2745024,
  // and shifting it right by 16 gives 41 as the first number.
  g_random_seed = g_random_seed * 214013u + 2531011u;
  return int((g_random_seed >> 16) & 0x7FFF);
}

void ResetRandomForTest() { g_random_seed = 1; }

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

struct SplitPath {
  std::string drive, dir, fname, ext;
};

// _splitpath: a drive only when the second character is ':'; the folder runs to the last
// separator (a 0x5C trail byte is no separator); the extension starts at the last '.'.
SplitPath Split(std::string_view path) {
  SplitPath parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  size_t dir_end = 0;  // one past the last separator
  size_t last_dot = std::string_view::npos;
  for (size_t i = 0, n; (n = plat::SjisCharLength(path, i)) != 0; i += n) {
    if (n == 2) continue;
    if (IsSeparator(path[i])) {
      dir_end = i + 1;
      // A dot seen before this separator belonged to a folder name, so it is forgotten: "a.b\c"
      // has no extension.
      last_dot = std::string_view::npos;
    } else if (path[i] == '.') {
      last_dot = i;
    }
  }
  parts.dir = std::string(path.substr(0, dir_end));
  if (last_dot == std::string_view::npos) {
    parts.fname = std::string(path.substr(dir_end));
  } else {
    // The extension keeps its dot and only the last dot counts: "C:\data\voice.tar.ogg" splits
    // into "C:", "\data\", "voice.tar" and ".ogg".
    parts.fname = std::string(path.substr(dir_end, last_dot - dir_end));
    parts.ext = std::string(path.substr(last_dot));
  }
  return parts;
}

bool EndsWithSeparator(std::string_view dir) {
  if (dir.empty()) return false;
  size_t i = 0, last_start = 0;
  // The walk has to start at the front, since the last byte alone does not tell whether it is a
  // character of its own or the second half of one.
  while (size_t n = plat::SjisCharLength(dir, i)) {  // find where the last character starts
    last_start = i;
    i += n;
  }
  return dir.size() - last_start == 1 && IsSeparator(dir[last_start]);
}

// _makepath: a one-letter drive gets its ':', a folder its closing '\', an extension its '.'.
std::string Join(const SplitPath& p) {
  std::string out = p.drive;
  if (out.size() == 1) out.push_back(':');
  out += p.dir;
  if (!p.dir.empty() && !EndsWithSeparator(p.dir)) out.push_back('\\');
  out += p.fname;
  if (!p.ext.empty() && p.ext[0] != '.') out.push_back('.');
  out += p.ext;
  return out;
}

}  // namespace

// A null argument keeps the part, while an empty string removes it. For "a\b.txt", an ext of
// ".bak" or "bak" gives "a\b.bak", and "" gives "a\b".
std::string MergePath(std::string_view path, const char* drive, const char* dir, const char* fname, const char* ext) {
  SplitPath parts = Split(path);
  if (drive) parts.drive = drive;
  if (dir) parts.dir = dir;
  if (fname) parts.fname = fname;
  if (ext) parts.ext = ext;
  return Join(parts);
}

int FileExists(std::string_view path) { return plat::ReadFile::Open(path) ? 1 : 0; }
