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
#include "script/debug_window.h"
#include "script/variables.h"
#include "shell/driver_select.h"
#include "shell/shell_hooks.h"

namespace {

struct RequiredBinding {
  const char* name;
  bool (*is_set)();
};

// Every binding the shipped program needs. The game's entries (its dialogs and setters in the
// main window's hooks, its entries of the entry's table, the message-speed providers of the
// settings write-back) join this list with the game layer; until then they stay empty.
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
    {"engine parts: release_variable_snapshot", [] { return g_engine_parts.release_variable_snapshot != nullptr; }},
};

}  // namespace

void WireLayers() {
  WireLowerLayers();
  WireEntryParts();
}

void WireLowerLayers() {
  g_shell_hooks.show_variable_window = ShowVariableWindow;
  g_shell_hooks.repaint_window_object = RepaintWindowObject;
  g_shell_hooks.restore_lost_surfaces = RestoreLostSurfaces;
  g_driver_chooser = ShowDriverSelectDialog;
  g_settings_providers.display_full_screen = DisplayInFullScreen;
}

void WireEntryParts() {
  FillDisplayParts(g_engine_parts);
  FillWindowParts(g_engine_parts);
  g_engine_parts.release_variable_snapshot = ClearVariableSnapshot;
}

std::vector<std::string> MissingBindings() {
  std::vector<std::string> missing;
  for (const RequiredBinding& binding : kRequiredBindings)
    if (!binding.is_set()) missing.emplace_back(binding.name);
  return missing;
}

void CheckBindings() {
#ifndef NDEBUG
  const std::vector<std::string> missing = MissingBindings();
  if (missing.empty()) return;
  for (const std::string& name : missing) std::fprintf(stderr, "quoral: binding not set: %s\n", name.c_str());
  std::abort();
#endif
}
