// The wiring of the layers and the list of bindings the shipped program needs.
#include "entry/wiring.h"

#include <cstdio>
#include <cstdlib>

#include "base/settings.h"
#include "display/display_device.h"
#include "display/restorable_surface.h"
#include "entry/display_parts.h"
#include "entry/engine_parts.h"
#include "entry/win_main.h"
#include "entry/window_parts.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/presets.h"
#include "game/save_load_dialog.h"
#include "game/screens.h"
#include "game/settings_dialogs.h"
#include "script/debug_window.h"
#include "shell/driver_select.h"
#include "shell/shell_hooks.h"

namespace {

// Pairs a printable name with a test for one binding. The list holds no pointer values, only tests
// that read the global tables when called, so it can be a compile-time constant and still report
// what the wiring functions have stored by then. A field added to a table goes unchecked until it
// gets an entry in the list.
struct RequiredBinding {
  const char* name;
  // A plain function pointer, so the lambdas in the list must stay without captures; they reach
  // the tables as globals.
  bool (*is_set)();
};

// Every binding the shipped program needs.
constexpr RequiredBinding kRequiredBindings[] = {
    {"shell hooks: show_variable_window", [] { return g_shell_hooks.show_variable_window != nullptr; }},
    {"shell hooks: repaint_window_object", [] { return g_shell_hooks.repaint_window_object != nullptr; }},
    {"shell hooks: restore_lost_surfaces", [] { return g_shell_hooks.restore_lost_surfaces != nullptr; }},
    {"display: driver chooser", [] { return g_driver_chooser != nullptr; }},
    {"settings providers: display_full_screen", [] { return g_settings_providers.display_full_screen != nullptr; }},
    {"engine parts: get_dx_version", [] { return g_engine_parts.get_dx_version != nullptr; }},
    {"engine parts: clear_surface_registry", [] { return g_engine_parts.clear_surface_registry != nullptr; }},
    {"engine parts: create_display_device", [] { return g_engine_parts.create_display_device != nullptr; }},
    {"engine parts: create_screen", [] { return g_engine_parts.create_screen != nullptr; }},
    {"engine parts: create_window_object", [] { return g_engine_parts.create_window_object != nullptr; }},
    {"engine parts: enumerate_fonts", [] { return g_engine_parts.enumerate_fonts != nullptr; }},
    {"engine parts: apply_bgm_enable", [] { return g_engine_parts.apply_bgm_enable != nullptr; }},
    {"engine parts: apply_voice_enable", [] { return g_engine_parts.apply_voice_enable != nullptr; }},
    {"engine parts: apply_se_enable", [] { return g_engine_parts.apply_se_enable != nullptr; }},
    {"engine parts: load_system_picture", [] { return g_engine_parts.load_system_picture != nullptr; }},
    {"engine parts: reset_system_data", [] { return g_engine_parts.reset_system_data != nullptr; }},
    {"engine parts: brand_screen", [] { return g_engine_parts.brand_screen != nullptr; }},
    {"engine parts: get_load_slot", [] { return g_engine_parts.get_load_slot != nullptr; }},
    {"engine parts: run_game", [] { return g_engine_parts.run_game != nullptr; }},
    {"engine parts: release_variable_snapshot", [] { return g_engine_parts.release_variable_snapshot != nullptr; }},
    {"shell hooks: save_load_dialog", [] { return g_shell_hooks.save_load_dialog != nullptr; }},
    {"shell hooks: set_load_slot", [] { return g_shell_hooks.set_load_slot != nullptr; }},
    {"shell hooks: flag_dialog", [] { return g_shell_hooks.flag_dialog != nullptr; }},
    {"shell hooks: sound_settings_dialog", [] { return g_shell_hooks.sound_settings_dialog != nullptr; }},
    {"shell hooks: system_settings_dialog", [] { return g_shell_hooks.system_settings_dialog != nullptr; }},
    {"shell hooks: player_name_dialog", [] { return g_shell_hooks.player_name_dialog != nullptr; }},
    {"shell hooks: set_message_wait", [] { return g_shell_hooks.set_message_wait != nullptr; }},
    {"shell hooks: set_message_skip", [] { return g_shell_hooks.set_message_skip != nullptr; }},
    {"settings providers: message_wait_index", [] { return g_settings_providers.message_wait_index != nullptr; }},
    {"settings providers: message_skip_index", [] { return g_settings_providers.message_skip_index != nullptr; }},
};

}  // namespace

// Only stores function addresses in the steps shown here. The game's step adds to the hooks and
// providers that the first step began to fill, and neither overwrites the other's fields.
void WireLayers() {
  WireLowerLayers();
  WireEntryParts();
  WireGame();
}

void WireLowerLayers() {
  g_shell_hooks.show_variable_window = ShowVariableWindow;
  // Can be bound before the window object exists, because the function returns at once until the
  // object has been created.
  g_shell_hooks.repaint_window_object = RepaintWindowObject;
  g_shell_hooks.restore_lost_surfaces = RestoreLostSurfaces;
  g_driver_chooser = ShowDriverSelectDialog;
  // The function is stored, not called, so the display mode is looked up when the provider is used
  // and not at wiring time.
  g_settings_providers.display_full_screen = DisplayInFullScreen;
}

void WireEntryParts() {
  FillDisplayParts(g_engine_parts);
  // Stores the creator without running it; the window object is built on the first call through
  // the table, and later calls return the same one.
  FillWindowParts(g_engine_parts);
}

void WireGame() {
  // Must be a reference: with a copy, the assignments below would be lost and the global table
  // would stay unfilled.
  EngineParts& parts = g_engine_parts;
  parts.apply_bgm_enable = ApplyBgmEnable;
  parts.apply_voice_enable = ApplyVoiceEnable;
  parts.apply_se_enable = ApplySeEnable;
  parts.load_system_picture = LoadSystemPicture;
  parts.reset_system_data = ResetSystemData;
  parts.brand_screen = BrandScreen;
  parts.get_load_slot = GetLoadSlot;
  parts.run_game = RunGame;
  parts.release_variable_snapshot = ReleaseVariableSnapshot;

  ShellHooks& hooks = g_shell_hooks;
  hooks.save_load_dialog = SaveLoadDialog;
  hooks.set_load_slot = SetLoadSlot;
  hooks.flag_dialog = FlagDialog;
  hooks.sound_settings_dialog = SoundSettingsDialog;
  hooks.system_settings_dialog = SystemSettingsDialog;
  hooks.player_name_dialog = PlayerNameDialog;
  hooks.set_message_wait = SetMessageWait;
  hooks.set_message_skip = SetMessageSkip;

  g_settings_providers.message_wait_index = GetMessageWaitIndex;
  g_settings_providers.message_skip_index = GetMessageSkipIndex;
}

// Asks each entry in turn and changes nothing, so it can be called at any point. If all tables
// start out null and only WireLowerLayers has run, 5 of the 30 entries are set and 25 names come
// back, the first being "engine parts: get_dx_version".
std::vector<std::string> MissingBindings() {
  std::vector<std::string> missing;
  for (const RequiredBinding& binding : kRequiredBindings)
    if (!binding.is_set()) missing.emplace_back(binding.name);
  return missing;
}

// Has to run after the wiring, since a debug build ends here on the first gap.
void CheckBindings() {
#ifndef NDEBUG
  const std::vector<std::string> missing = MissingBindings();
  if (missing.empty()) return;
  // Names all the gaps before stopping, so one run shows the whole list. They go to stderr, which
  // is not fully buffered, because abort need not flush open streams.
  for (const std::string& name : missing) std::fprintf(stderr, "quoral: binding not set: %s\n", name.c_str());
  std::abort();
#endif
}
