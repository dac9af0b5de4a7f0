// The pieces the entry brings up that live in other layers and are reached through this
// table: the display device, the restorable-surface registry, the 16-bit screen, the window
// object, the game and the font enumeration. The wiring (wiring.h) fills the entries with the
// real pieces before WinMain, and the entry tests with logging stand-ins; an empty entry leaves
// its piece out and the program runs without it (no display device, no screen, no window
// object, no game: frames pass until the player quits). The game's entries stay empty until
// the game layer exists.
#pragma once

#include <cstdint>

#include "shell/app_state.h"

class Source;

// The display device as the entry needs it, on top of what the main window uses.
class DisplayDevicePart : public DisplayLink {
 public:
  // 0 on success, else the failing result (after the device's own boxes).
  virtual int32_t Init(plat::Window* window, int32_t width, int32_t height, int32_t bits, int32_t full_screen,
                       int32_t select_driver, int32_t refresh_rate) = 0;
  virtual void ClearBackBuffer(uint32_t color) = 0;
  // Puts the desktop's display mode back.
  virtual void RestoreDisplayMode() = 0;
};

// What the font enumeration reports of one family.
struct FontFamilyEntry {
  const char* full_name = "";  // Shift-JIS
  uint8_t char_set = 0;
  uint8_t pitch_and_family = 0;
};
using FontEnumProc = int (*)(const FontFamilyEntry& font, uint32_t font_type, intptr_t user);

struct EngineParts {
  // The display side.
  uint32_t (*get_dx_version)() = nullptr;  // empty: a DirectX 7 installation (0x700)
  void (*clear_surface_registry)() = nullptr;
  DisplayDevicePart* (*create_display_device)(int32_t table_count) = nullptr;  // null: creating failed
  ScreenPart* (*create_screen)() = nullptr;                                    // without a software cursor
  WindowObjectPart* (*create_window_object)() = nullptr;

  // The game.
  void (*apply_bgm_enable)(int32_t on) = nullptr;
  void (*apply_voice_enable)(int32_t on) = nullptr;
  void (*apply_se_enable)(int32_t on) = nullptr;
  // LoadImage of "SYSTEM" from the system source: must exist, not marked as seen, no information.
  void (*load_system_picture)(Source* system) = nullptr;
  // The system data's defaults, before the first run reads "save00.dat".
  void (*reset_system_data)() = nullptr;
  void (*brand_screen)() = nullptr;
  // The remembered 0-based load slot (a load request from the brand screen loads it).
  int32_t (*get_load_slot)() = nullptr;
  // 0 quit, 1 back to the title, 2 + n load save slot n.
  int32_t (*run_game)(const char* script, int32_t mode) = nullptr;
  void (*release_variable_snapshot)() = nullptr;

  // Every family of the character set on the window's context; stops when proc returns 0.
  void (*enumerate_fonts)(plat::Window* window, uint8_t char_set, FontEnumProc proc, intptr_t user) = nullptr;
};

extern EngineParts g_engine_parts;
