// The fixture of the entry tests: a program folder with the three archives, the entry's table
// filled with logging stand-ins, and WinMain run on a command line of the test's choosing.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/entry_stand_ins.h"
#include "support/harness.h"

namespace entry_test {

// A small RIFF WAVE image (mono, 8 bits, a few samples).
std::vector<uint8_t> TinyWave();

class EntryTest : public support::EngineTest {
 public:
  support::EntryStandIns* parts = nullptr;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the settings file of the program folder.
  void WriteSettings(const std::string& lines);
  // A key of the settings file as written now ("" when missing).
  std::string Setting(const std::string& key);
  // WinMain with the program in the program folder and these options.
  int RunProgram(const std::string& options = "");
  // The debug output since the last call, as lines.
  std::vector<std::string> DebugLines();

 private:
  std::filesystem::path original_directory_;
};

// The state of the frame step and the settings as a process starts with them.
void ResetProcessState();

}  // namespace entry_test
