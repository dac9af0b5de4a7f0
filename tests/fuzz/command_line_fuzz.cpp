// The command line: both tokenizers, the options, and arguments quoted for the tokenizer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "fuzz/fuzz_support.h"

namespace {

void KeepRunning(int) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DrainLogsAfterInput drain;
  SetExitFunction(KeepRunning);
  std::string input(reinterpret_cast<const char*>(data), size);

  // As a command line; '@' is taken out so that no file of the machine is read.
  std::string line = input;
  std::replace(line.begin(), line.end(), '@', '#');
  ParseOptions(line);
  for (ArgReader reader(line); reader.Next();) {
  }

  // As a response file.
  static const std::string path = fuzz::ScratchPath("response.txt");
  if (fuzz::WriteScratchFile(path, {data, size})) {
    ArgReader reader("prog @" + path + " tail");
    const char* last = nullptr;
    while (const char* t = reader.Next()) last = t;
    if (!last || std::string(last) != "tail") __builtin_trap();
    std::remove(path.c_str());
  }

  // As process arguments split at NUL: each must come back as one token, unchanged.
  std::vector<std::string> args;
  size_t start = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '\0') {
      args.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  ArgReader reader(BuildCommandLine(int(argv.size()), argv.data()));
  for (const std::string& a : args) {
    const char* t = reader.Next();
    if (!t || a != t) __builtin_trap();
  }
  if (reader.Next()) __builtin_trap();
  return 0;
}
