// The wiring of the layers: every table filled with the real pieces, and the start check that
// names whatever the program needs and lacks.
#include "entry/wiring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "display/display_device.h"
#include "display/restorable_surface.h"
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
#include "support/harness.h"

namespace {

using Names = std::vector<std::string>;

// Checks that the layers are connected to each other through four process-wide tables of function
// pointers, and that the start check reports what is not. The fixture empties the tables around
// every test, so a binding can only come from the wiring call under test. The tests then wire
// everything, or one group at a time, and compare the names from MissingBindings with the lists
// below. The lists must keep the order in which the check goes through its bindings, as whole
// vectors are compared.
void EmptyEveryTable() {
  g_shell_hooks = ShellHooks{};
  g_driver_chooser = nullptr;
  g_settings_providers = SettingsProviders{};
  g_engine_parts = EngineParts{};
}

// What is still missing once the lower layers and the game are wired; WireEntryParts supplies
// these. A new binding of this kind has to be added at its place in the check's order.
const Names kEntryParts = {"engine parts: get_dx_version",        "engine parts: clear_surface_registry",
                           "engine parts: create_display_device", "engine parts: create_screen",
                           "engine parts: create_window_object",  "engine parts: enumerate_fonts"};
// Everything WireGame supplies. It reaches across three tables, which is why each name carries its
// table as a prefix.
const Names kGameParts = {"engine parts: apply_bgm_enable",
                          "engine parts: apply_voice_enable",
                          "engine parts: apply_se_enable",
                          "engine parts: load_system_picture",
                          "engine parts: reset_system_data",
                          "engine parts: brand_screen",
                          "engine parts: get_load_slot",
                          "engine parts: run_game",
                          "engine parts: release_variable_snapshot",
                          "shell hooks: save_load_dialog",
                          "shell hooks: set_load_slot",
                          "shell hooks: flag_dialog",
                          "shell hooks: sound_settings_dialog",
                          "shell hooks: system_settings_dialog",
                          "shell hooks: player_name_dialog",
                          "shell hooks: set_message_wait",
                          "shell hooks: set_message_skip",
                          "settings providers: message_wait_index",
                          "settings providers: message_skip_index"};

class Wiring : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    EmptyEveryTable();
  }
  void TearDown() override {
    // The tables outlive the test, and real functions left in them would reach later tests in the
    // same process.
    EmptyEveryTable();
    EngineTest::TearDown();
  }
};

TEST_F(Wiring, FillsEveryTableWithTheRealPieces) {
  WireLayers();
  EXPECT_EQ(MissingBindings(), Names{});
  // An empty list of missing names only proves that something is bound; these comparisons show
  // that it is the right function.
  EXPECT_EQ(g_shell_hooks.show_variable_window, ShowVariableWindow);
  EXPECT_EQ(g_shell_hooks.repaint_window_object, RepaintWindowObject);
  EXPECT_EQ(g_shell_hooks.restore_lost_surfaces, RestoreLostSurfaces);
  EXPECT_EQ(g_driver_chooser, ShowDriverSelectDialog);
  EXPECT_EQ(g_settings_providers.display_full_screen, DisplayInFullScreen);
  EXPECT_EQ(g_engine_parts.clear_surface_registry, ClearSurfaceRegistry);
  // This one is called instead of compared, so the check covers the answer and not which function
  // gives it.
  EXPECT_EQ(g_engine_parts.get_dx_version(), 0x700u);
  EXPECT_EQ(g_engine_parts.release_variable_snapshot, ReleaseVariableSnapshot);
  EXPECT_EQ(g_engine_parts.run_game, RunGame);
  EXPECT_EQ(g_engine_parts.brand_screen, BrandScreen);
  EXPECT_EQ(g_shell_hooks.save_load_dialog, SaveLoadDialog);
  EXPECT_EQ(g_shell_hooks.set_message_wait, SetMessageWait);
  EXPECT_EQ(g_settings_providers.message_wait_index, GetMessageWaitIndex);
}

TEST_F(Wiring, TheCheckNamesEachEmptyBindingInTheOrderOfItsList) {
  Names all = {"shell hooks: show_variable_window", "shell hooks: repaint_window_object",
               "shell hooks: restore_lost_surfaces", "display: driver chooser",
               "settings providers: display_full_screen"};
  all.insert(all.end(), kEntryParts.begin(), kEntryParts.end());
  all.insert(all.end(), kGameParts.begin(), kGameParts.end());
  // With all tables empty the check has to name every binding it knows, which pins down both its
  // contents and its order.
  EXPECT_EQ(MissingBindings(), all);

  WireLowerLayers();  // what the entry tests wire before their stand-ins
  Names entry_and_game = kEntryParts;
  entry_and_game.insert(entry_and_game.end(), kGameParts.begin(), kGameParts.end());
  // The five names at the head of the list are gone, and nothing of the entry's or the game's has
  // been filled by the way.
  EXPECT_EQ(MissingBindings(), entry_and_game);

  WireGame();
  EXPECT_EQ(MissingBindings(), kEntryParts);

  WireEntryParts();
  // Two gaps in an otherwise complete wiring, made in the reverse of the order in which they are
  // reported: the result follows the check's list and not the order of events.
  g_engine_parts.create_screen = nullptr;
  g_driver_chooser = nullptr;
  // The extra parentheses keep the comma inside the braces from being read as another macro
  // argument.
  EXPECT_EQ(MissingBindings(), (Names{"display: driver chooser", "engine parts: create_screen"}));
}

#ifndef NDEBUG
TEST_F(Wiring, ADebugBuildStopsAtStartOnAMissingBinding) {
  // In this style the death test runs the test binary anew for its child process instead of going
  // on from a bare fork, which suits a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  WireLayers();
  // Called first with everything bound, so that the later death can only be due to the one pointer
  // removed.
  CheckBindings();  // all there: nothing happens
  g_shell_hooks.restore_lost_surfaces = nullptr;
  // The statement runs in a child process, so this process lives on to its TearDown; the text is
  // matched against what the child wrote to standard error.
  EXPECT_DEATH(CheckBindings(), "binding not set: shell hooks: restore_lost_surfaces");
}
#endif

}  // namespace
