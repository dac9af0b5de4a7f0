// What the main window and its menu commands reach in the layers above the shell (the game's
// dialogs and setters, the frame step's requests, input, the drawing tree): a table of
// functions those layers fill at start. An empty entry makes its command do nothing.
#pragma once

#include <cstdint>

struct ShellHooks {
  // The frame step (requests read by the next frame, the draw-speed skip state).
  void (*set_quit_requested)() = nullptr;
  void (*set_menu_request)(int32_t request) = nullptr;
  void (*set_app_active)(int32_t active) = nullptr;
  void (*set_skip_counters)(int32_t reload, int32_t counter) = nullptr;
  // Input.
  void (*acquire_input)() = nullptr;
  void (*inject_input)(uintptr_t character, intptr_t lparam) = nullptr;
  // The display's restorable surfaces, and the drawing tree bound to the window: invalidate
  // all of it and present it at once.
  void (*restore_lost_surfaces)() = nullptr;
  void (*repaint_window_object)() = nullptr;
  // The game's dialogs and setters.
  int32_t (*save_load_dialog)(int32_t mode) = nullptr;  // the slot, or -1
  void (*set_load_slot)(int32_t slot) = nullptr;
  void (*show_variable_window)(int32_t show) = nullptr;
  void (*flag_dialog)() = nullptr;
  void (*sound_settings_dialog)() = nullptr;
  void (*system_settings_dialog)() = nullptr;
  void (*player_name_dialog)() = nullptr;
  void (*set_message_wait)(int32_t wait) = nullptr;
  void (*set_message_skip)(int32_t skip) = nullptr;
};

extern ShellHooks g_shell_hooks;
