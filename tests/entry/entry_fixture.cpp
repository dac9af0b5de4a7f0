// The entry tests' fixture.
#include "entry/entry_fixture.h"

#include <fstream>

#include "base/settings.h"
#include "entry/win_main.h"
#include "platform/headless/audio_control.h"
#include "platform/headless/headless.h"
#include "platform/profile.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "sound/sound_device.h"
#include "support/archive_builder.h"

namespace entry_test {

std::vector<uint8_t> TinyWave() {
  std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 44, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                            ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0x44, 0xAC, 0,   0,   0x44, 0xAC,
                            0,   0,   1,   0,   8,  0, 'd', 'a', 't', 'a',  8,    0,   0,   0};
  for (int i = 0; i < 8; ++i) w.push_back(uint8_t(128 + i));
  return w;
}

void ResetProcessState() {
  QuitRequested = 0;
  MenuRequest = 0;
  AppActive = 1;
  SkipCounter = SkipReload = 0;
  g_game_settings = GameSettings{};
  g_settings = ProcessSettings{};
  g_options = ProgramOptions{};
  g_font_names.clear();
}

void EntryTest::SetUp() {
  EngineTest::SetUp();
  original_directory_ = std::filesystem::current_path();
  ResetProcessState();
  plat::headless::ResetAudio();
  // Switched off for the length of the test and back on in TearDown.
  SetSoundThreadEnabled(false);
  parts = &support::InstallEntryStandIns();
  support::ArchiveBuilder()
      .Add("SUBMIT.WAV", TinyWave())
      .Add("CANCEL.WAV", TinyWave())
      .Add("SYSTEM.png", "x")
      .WriteTo(InFolder("system.saf"));
  support::ArchiveBuilder().Add("_start.txt", "; start\n").WriteTo(InFolder("script.saf"));
  support::ArchiveBuilder().Add("se/a.ogg", "x").WriteTo(InFolder("sound.saf"));
}

void EntryTest::TearDown() {
  support::RemoveEntryStandIns();
  g_window_object = nullptr;
  // The error_code overload reports a failure instead of throwing, so the remaining steps of the
  // tear-down still run.
  std::error_code ignored;
  std::filesystem::current_path(original_directory_, ignored);
  SetSoundThreadEnabled(true);
  plat::headless::ResetAudio();
  EngineTest::TearDown();
}

void EntryTest::WriteSettings(const std::string& lines) {
  // The stream is a temporary that replaces any earlier file and is closed at the end of the
  // statement, so the text is complete before a run reads it.
  std::ofstream(InFolder("quoral.ini"), std::ios::binary) << "[QUORAL]\r\n" << lines;
}

std::string EntryTest::Setting(const std::string& key) {
  return plat::GetProfileString(InFolder("quoral.ini"), "QUORAL", key, "", 255);
}

int EntryTest::RunProgram(const std::string& options) {
  // The program path is quoted so that a folder with spaces stays one argument.
  SetProcessCommandLine("\"" + InFolder("quoral") + "\"" + (options.empty() ? "" : " " + options));
  return WinMain(nullptr, nullptr, ProcessCommandLine().c_str(), 1);
}

std::vector<std::string> EntryTest::DebugLines() {
  std::string text = plat::headless::TakeDebugOutput();
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline is taken up to the end of the text: for "a\nb" the second pass
    // has start 2 and end 2, yields "b" and ends the loop with start 3.
    if (end == std::string::npos) end = text.size() - 1;
    lines.push_back(text.substr(start, end + 1 - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace entry_test
