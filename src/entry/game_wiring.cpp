// The game's bindings.
#include "entry/game_wiring.h"

#include "base/settings.h"
#include "entry/engine_parts.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/presets.h"
#include "game/save_load_dialog.h"
#include "game/screens.h"
#include "game/settings_dialogs.h"
#include "shell/shell_hooks.h"

// Stores plain function pointers in the entry's table, the shell hooks and the settings providers,
// and calls none of them. It must run before App::Run, which skips an empty setter without a
// message, so saved settings would not reach the game.
void WireGame() {
  EngineParts& parts = g_engine_parts;
  parts.apply_bgm_enable = ApplyBgmEnable;
  parts.apply_voice_enable = ApplyVoiceEnable;
  parts.apply_se_enable = ApplySeEnable;
  parts.load_system_picture = LoadSystemPicture;
  parts.reset_system_data = ResetSystemData;
  parts.brand_screen = BrandScreen;
  // GameMain adds 2 to this slot after a load request from the brand screen: slot 3 becomes mode
  // 5.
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
