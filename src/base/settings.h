// The program's settings: the record read from "quoral.ini" and changed by the menu and the
// dialogs, the separate process-wide settings, and the values the command-line options set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct GameSettings {
  uint8_t FullScreen = 0;
  uint8_t DisplaySpeed = 0;
  uint8_t TextSkip1 = 1;
  uint8_t TextSkip2 = 1;
  uint8_t BaseColor[4] = {64, 64, 240, 160};  // red, green, blue, alpha of the message window
  char FontName[32] = {};                     // Shift-JIS face name, NUL-terminated
  uint8_t EnableVoice = 1, EnableBgm = 1, EnableSe = 1;
  uint8_t MainVolume = 50, BgmVolume = 50, VoiceVolume = 50, SeVolume = 50;
};

// The settings kept apart from the record.
struct ProcessSettings {
  int32_t SkipFrame = 1;  // 0 automatic, n: present every n-th frame
  int32_t RefreshRate = 0;
  int32_t SoundFreq = 0;
  int32_t SoundPriority = 0;
  int32_t StreamSize = 4;
  int32_t MessageWait = 2;
  int32_t MessageSkip = 3;
};

// What the command-line options set.
struct ProgramOptions {
  int32_t debug_level = 0;     // D: 1, D2: 2
  bool select_driver = false;  // --SELDRIVER
  bool archives_only = false;  // A
  int32_t mouse_mode = 0;      // I: 1
  bool no_mmx = false;         // M
  bool sound_enabled = true;   // S turns it off
};

extern GameSettings g_game_settings;
extern ProcessSettings g_settings;
extern ProgramOptions g_options;

// Values the write-back takes from higher layers, filled by the program's wiring at start. An
// empty entry writes the stored value instead.
struct SettingsProviders {
  bool (*display_full_screen)() = nullptr;    // the display device is in full screen now
  int32_t (*message_wait_index)() = nullptr;  // GetMessageWaitIndex
  int32_t (*message_skip_index)() = nullptr;  // GetMessageSkipIndex
};
extern SettingsProviders g_settings_providers;

// Reads the keys of section "QUORAL" of the settings file into g_game_settings and
// g_settings (a missing file or key, or an empty value, gives the default) and appends a
// blank and the "Options" text to command_line when that text is not empty.
void ReadSettingsFile(std::string_view path, std::string& command_line);

// Writes every key except "Options" back, in order, in one atomic replacement of the file;
// false when the file could not be written.
bool WriteSettingsFile(std::string_view path);
// Whether the write-back would now write anything other than what the last read gave: the
// player has changed a setting since.
bool SettingsChangedSinceRead();

// atoi as a classic run-time library does it: leading white space, an optional sign, then
// digits accumulated modulo 2^32 (an overflowing number wraps, never undefined behaviour).
int32_t ClassicAtoi(std::string_view text);

// The stored values as their users may take them. The settings file may hold any number;
// the message-speed tables have four and five entries, and the stream length must keep the
// sound buffers' unsigned 32-bit sizes (rate x block align x seconds) from wrapping.
constexpr int32_t kMaxStreamSeconds = 1000;
int32_t MessageWaitForUse();  // 0..3
int32_t MessageSkipForUse();  // 0..4
int32_t StreamSizeForUse();   // at most kMaxStreamSeconds
