// The program's settings: the record read from "quoral.ini" and changed by the menu and the
// dialogs, the separate process-wide settings, and the values the command-line options set.
#pragma once

#include <cstdint>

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
