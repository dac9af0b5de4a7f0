// What the main window and its menu commands reach in the layers above the shell (the display's
// restorable surfaces, the drawing tree bound to the window, the script's variable window, the
// game's dialogs and setters): a table of functions the program's wiring fills at start
// (entry/wiring.h). An empty entry makes its command do nothing.
#pragma once

#include <cstdint>

struct ShellHooks {
  // The display's restorable surfaces, and the drawing tree bound to the window: invalidate
  // all of it and present it at once.
  void (*restore_lost_surfaces)() = nullptr;
  void (*repaint_window_object)() = nullptr;
  // The script's debug variable window.
  void (*show_variable_window)(int32_t show) = nullptr;
  // The game's dialogs and setters.
  int32_t (*save_load_dialog)(int32_t mode) = nullptr;  // the slot, or -1
  void (*set_load_slot)(int32_t slot) = nullptr;
  void (*flag_dialog)() = nullptr;
  void (*sound_settings_dialog)() = nullptr;
  void (*system_settings_dialog)() = nullptr;
  void (*player_name_dialog)() = nullptr;
  void (*set_message_wait)(int32_t wait) = nullptr;
  void (*set_message_skip)(int32_t skip) = nullptr;
};

extern ShellHooks g_shell_hooks;
