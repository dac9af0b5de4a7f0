// The command line: its tokens (response files "@name" included), the program folder taken
// from its first token that is no option, and the options.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reads the tokens of a command line, one at a time; "@name" tokens are replaced by the
// tokens of that response file (whose own tokens are never response file names).
class ArgReader {
 public:
  enum State { kFinished = 0, kCommandLine = 1, kResponseFile = 2 };

  explicit ArgReader(std::string_view command_line) : line_(command_line) {}

  // The next token, or null when everything is read. The text lives in the reader and is
  // overwritten by the next call. A response file that cannot be read shows "File not found"
  // and ends the process with exit code 1 (through the exit seam below).
  const char* Next();

  State state() const { return state_; }

 private:
  bool NextLineToken();
  bool NextFileToken();

  std::string line_;  // a copy: the reader may outlive the text it was given
  size_t line_pos_ = 0;
  bool line_finished_ = false;
  State state_ = kCommandLine;
  std::vector<uint8_t> file_;  // the open response file
  size_t file_pos_ = 0;
  std::string token_;
};

// How the process ends when a response file is missing: std::exit by default. Tests set a
// function that records the code; when it returns, reading goes on as if the file were empty.
using ExitFunction = void (*)(int code);
void SetExitFunction(ExitFunction exit_function);

// The program folder (drive and folder, with its closing separator) and the settings file
// beside the program.
extern std::string g_program_folder;
std::string SettingsFilePath();

// The reader's input on a system without a single command line: each argument quoted so that
// the tokenizer gives it back unchanged.
std::string BuildCommandLine(int argc, const char* const* argv);

// Reads every token; the first that does not begin with '-' sets the program folder. When it
// has no folder part (the program was found through PATH) the executable's own folder is used.
void ParseProgramPath(std::string_view command_line);

// Sets the debug level to 0, then applies every option ("--SELDRIVER", A, D, D2, E, I, M,
// O..., S, W; others are ignored); the first other token sets the program folder as above.
void ParseOptions(std::string_view command_line);
