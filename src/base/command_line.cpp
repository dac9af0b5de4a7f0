// The command-line reader and its two tokenizers, the program folder and the options.
#include "base/command_line.h"

#include <cstdlib>

#include "base/runtime.h"
#include "base/settings.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/message_box.h"

// Cuts a command line into tokens and draws the program folder and the options from them. The two
// parsing functions each run a fresh ArgReader over the whole text; its Next takes tokens from the
// line and, at an "@name" token, from that file until it is used up. The results go into
// g_program_folder, g_options and g_game_settings, which outlive the reader. BuildCommandLine
// works the other way and quotes separate arguments into one such line.
std::string g_program_folder;

namespace {

// A response file is a short list of options; anything larger is not one.
constexpr uint64_t kMaxResponseFileSize = 16u << 20;

void DefaultExit(int code) { std::exit(code); }
ExitFunction g_exit = DefaultExit;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToUpper(a[i]) != ToUpper(b[i])) return false;
  }
  return true;
}

// The program folder from the program's path: its drive and folder, or the executable's own
// folder when the path has none (never the root, which would put the settings at "/").
void SetProgramFolder(std::string_view program_path) {
  std::string folder = MergePath(program_path, nullptr, nullptr, "", "");
  g_program_folder = folder.empty() ? plat::ExecutableFolder() : folder;
}

}  // namespace

void SetExitFunction(ExitFunction exit_function) { g_exit = exit_function ? exit_function : DefaultExit; }

// Joined without a separator, so g_program_folder has to end in one; while it is still empty the
// name is relative to the current directory.
std::string SettingsFilePath() { return g_program_folder + "quoral.ini"; }

// Quotes may open and close inside a token: a"b c"d gives ab cd, and "" gives an empty token,
// which still returns true.
bool ArgReader::NextLineToken() {
  if (line_finished_) return false;
  while (line_pos_ < line_.size() && IsBlank(line_[line_pos_])) ++line_pos_;
  if (line_pos_ == line_.size()) {
    line_finished_ = true;
    return false;
  }
  token_.clear();
  while (line_pos_ < line_.size() && !IsBlank(line_[line_pos_])) {
    char c = line_[line_pos_++];
    if (c == '\\') {
      // Only \" is an escape: C:\dir keeps its backslash, and inside quotes a backslash is plain
      // text, so "C:\my dir\" ends at its last quote.
      if (line_pos_ < line_.size() && line_[line_pos_] == '"') {
        token_.push_back('"');
        ++line_pos_;
      } else {
        token_.push_back('\\');
      }
    } else if (c == '"') {
      while (line_pos_ < line_.size() && line_[line_pos_] != '"') token_.push_back(line_[line_pos_++]);
      if (line_pos_ < line_.size()) ++line_pos_;  // the closing quote
    } else {
      token_.push_back(c);
    }
  }
  if (line_pos_ == line_.size()) line_finished_ = true;
  return true;
}

bool ArgReader::NextFileToken() {
  // The reader is rebuilt on each call, so file_pos_ carries the place from one token to the next.
  plat::ByteReader in(file_);
  in.Seek(file_pos_);
  auto peek = [&in]() { return char(in.data()[in.pos()]); };
  auto separates = [](char c) { return IsBlank(c) || IsLineEnd(c); };
  while (!in.at_end() && separates(peek())) in.Skip(1);
  if (in.at_end()) {
    file_pos_ = in.pos();
    return false;
  }
  token_.clear();
  while (!in.at_end() && !separates(peek())) {
    char c = char(in.U8());
    if (c == '\\') {
      if (!in.at_end() && peek() == '"') {
        token_.push_back('"');
        in.Skip(1);
      } else {
        token_.push_back('\\');
      }
    } else if (c == '"') {
      while (!in.at_end() && peek() != '"' && !IsLineEnd(peek())) token_.push_back(char(in.U8()));
      // An unclosed quote stops at the line end, which is left unread and ends the token: "ab, a
      // line break and cd give ab and cd.
      if (!in.at_end() && peek() == '"') in.Skip(1);
    } else {
      token_.push_back(c);
    }
  }
  file_pos_ = in.pos();
  return true;
}

const char* ArgReader::Next() {
  // Goes round again only when the input changes, so an empty response file gives no token and
  // reading resumes in the line after its name.
  for (;;) {
    switch (state_) {
      case kFinished: return nullptr;
      case kCommandLine:
        if (!NextLineToken()) {
          state_ = kFinished;
          return nullptr;
        }
        if (token_[0] != '@') return token_.c_str();
        file_.clear();
        file_pos_ = 0;
        if (!plat::ReadWholeFile(token_.substr(1), file_, kMaxResponseFileSize)) {
          // Built here, never formatted from the name: the name is outside text.
          plat::ShowMessageBox(nullptr, "File not found '" + token_.substr(1) + "'", "Error", plat::kMbIconWarning);
          g_exit(1);
          file_.clear();
        }
        state_ = kResponseFile;
        break;
      case kResponseFile:
        if (NextFileToken()) return token_.c_str();
        file_.clear();
        file_pos_ = 0;
        state_ = line_finished_ ? kFinished : kCommandLine;
        break;
    }
  }
}

std::string BuildCommandLine(int argc, const char* const* argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) line.push_back(' ');
    std::string_view arg(argv[i]);
    // Without the quotes an empty argument would vanish among the blanks.
    if (arg.empty()) line += "\"\"";
    for (char c : arg) {
      // Blanks and backslashes go inside a quoted part, where nothing is special; a quote
      // outside one is escaped.
      if (c == ' ' || c == '\t' || c == '\\') {
        // Example: a b becomes a" "b. A bare backslash before a quoted blank would form \" and be
        // read as an escaped quote.
        line.push_back('"');
        line.push_back(c);
        line.push_back('"');
      } else if (c == '"') {
        line += "\\\"";
      } else {
        line.push_back(c);
      }
    }
  }
  return line;
}

void ParseProgramPath(std::string_view command_line) {
  ArgReader reader(command_line);
  bool found = false;
  while (const char* token = reader.Next()) {
    if (!found && token[0] != '-') {
      SetProgramFolder(token);
      found = true;
    }
  }
  if (!found) g_program_folder = plat::ExecutableFolder();
}

// Only the debug level is reset; the other options keep what an earlier call set.
void ParseOptions(std::string_view command_line) {
  g_options.debug_level = 0;
  ArgReader reader(command_line);
  bool found = false;
  while (const char* token = reader.Next()) {
    if (token[0] != '-') {
      if (!found) SetProgramFolder(token);
      found = true;
      continue;
    }
    if (token[1] == '-') {
      if (EqualsNoCase(token + 2, "SELDRIVER")) g_options.select_driver = true;
      continue;
    }
    // Only the first letter counts, so -window acts as -W; a lone "-" gives the terminating zero
    // and falls to default.
    switch (ToUpper(token[1])) {
      case 'A': g_options.archives_only = true; break;
      // token[2] is at worst the terminating zero: -D2 gives 2, while -D and -D3 give 1.
      case 'D': g_options.debug_level = token[2] == '2' ? 2 : 1; break;
      case 'I': g_options.mouse_mode = 1; break;
      case 'M': g_options.no_mmx = true; break;
      case 'S': g_options.sound_enabled = false; break;
      case 'W': g_game_settings.FullScreen = 0; break;
      default: break;  // E and O are accepted and do nothing; other letters are ignored
    }
  }
}
