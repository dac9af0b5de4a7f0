// Stand-ins for the pieces the entry reaches through its table (the display device, the
// 16-bit screen, the window object, the game, the font list) until their layers are built:
// each call is recorded in the call log ("display: init ...", "game: run ...").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace support {

struct StandInFont {
  std::string full_name;  // Shift-JIS
  uint8_t char_set = 128;
  uint8_t pitch_and_family = 1;
  uint32_t font_type = 4;
};

struct EntryStandIns {
  uint32_t dx_version = 0x700;
  bool display_create_fails = false;
  int32_t display_init_result = 0;
  bool display_honours_full_screen = true;  // false: falls back to a window
  uint32_t present_ms = 0;                  // virtual milliseconds each presentation takes
  std::function<void()> on_present;
  std::function<void()> brand_screen;                     // empty: returns at once
  int32_t load_slot = 0;                                  // the game's remembered load slot
  std::function<int32_t(const char*, int32_t)> run_game;  // empty: returns 0
  std::vector<StandInFont> fonts;
};

// Wires the lower layers as the program does (WireLowerLayers, entry/wiring.h), then fills the
// entry's table (and the game setters of the main window's hooks) with stand-ins driven by the
// returned settings. Every call goes to the call log.
EntryStandIns& InstallEntryStandIns();
// Empties every table the wiring fills and forgets the stand-ins' state.
void RemoveEntryStandIns();

// The call-log lines of the stand-ins and of the platform pieces named, in order.
std::vector<std::string> CallLogOf(const std::vector<std::string>& log, const std::vector<std::string>& pieces);

}  // namespace support
