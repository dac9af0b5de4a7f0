// The application's run: the start sequence that brings up the window, the devices and the
// scene, the game, and the stop sequence that takes them down again.
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "base/act.h"
#include "base/command_line.h"
#include "base/exception.h"
#include "base/input.h"
#include "base/runtime.h"
#include "base/settings.h"
#include "blit16/blit_tables.h"
#include "entry/win_main.h"
#include "platform/menu.h"
#include "platform/sjis.h"
#include "resources/resources.h"
#include "scene/transform_node.h"
#include "shell/app.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "shell/shell_hooks.h"
#include "sound/sound_device.h"

namespace {

DisplayDevicePart* g_display = nullptr;

// Every path that gives the device up restores the display mode first.
void DeleteDisplayDevice() {
  if (!g_display) return;
  g_display->RestoreDisplayMode();
  delete g_display;
  g_display = nullptr;
}

void DestroyRootNode() {
  if (!g_root_node) return;
  g_root_node->Destroy();
  g_root_node = nullptr;
}

void ErrorBox(plat::Window* owner, const char* text_cp932) { MessageBoxF(owner, SJIS(u8"エラー"), "%s", text_cp932); }

uint32_t SampleRate(int32_t sound_freq) {
  switch (sound_freq) {
    case 1: return 22050;
    case 2: return 11025;
    default: return 44100;
  }
}

uint32_t DrawSpeedItem(int32_t skip_frame) {
  switch (skip_frame) {
    case 0: return res::kCommandDrawSpeedAuto;
    case 2: return res::kCommandDrawSpeed2x;
    case 4: return res::kCommandDrawSpeed4x;
    case 8: return res::kCommandDrawSpeed8x;
    case 16: return res::kCommandDrawSpeed16x;
    default: return res::kCommandDrawSpeedNormal;
  }
}

constexpr uint32_t kMessageWaitItems[] = {res::kCommandMessageWaitFastest, res::kCommandMessageWaitFast,
                                          res::kCommandMessageWaitNormal, res::kCommandMessageWaitSlow};
constexpr uint32_t kMessageSkipItems[] = {res::kCommandMessageSkipOff, res::kCommandMessageSkipFastest,
                                          res::kCommandMessageSkipFast, res::kCommandMessageSkipNormal,
                                          res::kCommandMessageSkipSlow};

void CheckRadio(plat::Menu* menu, uint32_t first, uint32_t last, uint32_t item) {
  if (menu) plat::CheckMenuRadioItem(menu, first, last, item);
}

void Apply(void (*setter)(int32_t), int32_t value) {
  if (setter) setter(value);
}

// The current directory becomes the program folder at start: a relative settings path must
// name the same file at the stop that it named when it was read.
std::string FromStartDirectory(const std::string& path) {
  std::error_code failed;
  std::filesystem::path start = std::filesystem::current_path(failed);
  if (failed || std::filesystem::path(path).is_absolute()) return path;
  return (start / path).string();
}

}  // namespace

bool DisplayInFullScreen() { return g_display ? !g_display->IsWindowed() : g_game_settings.FullScreen != 0; }

int32_t App::Run(const char*, int32_t) {
  EngineParts& parts = g_engine_parts;

  // 1, 2: the command line, the settings file, the options.
  std::string command_line = ProcessCommandLine();
  ParseProgramPath(command_line);
  const std::string settings_path = FromStartDirectory(SettingsFilePath());
  ReadSettingsFile(settings_path, command_line);
  ParseOptions(command_line);

  // 3: accelerators, menu (without the debug popup unless asked for).
  g_accelerators = &res::MainAccelerators();
  plat::Menu* menu = plat::LoadMenu(res::MainMenu());
  if (g_options.debug_level == 0) plat::DeleteMenuAt(menu, 2);
  g_main_menu = menu;

  // 4: the main window.
  plat::Window* window = CreateMainWindow(menu);
  if (!window) return 1;
  plat::UpdateWindow(window);
  g_main_window = window;

  // 5
  std::error_code ignored;
  std::filesystem::current_path(g_program_folder.empty() ? "." : g_program_folder, ignored);
  InitACT();

  // 6
  uint32_t dx_version = parts.get_dx_version ? parts.get_dx_version() : 0x700;
  DebugPrintf("DirectX=%X\n", dx_version);
  if (dx_version < 0x700) {
    ErrorBox(window,
             SJIS(u8"このゲームをプレイするには DirectX7か、それ以上のバーションをインストールする必要があります。"));
    return 1;
  }

  // 7: the display device (this platform counts as the NT family: the refresh rate is used).
  if (parts.create_display_device) {
    g_display = parts.create_display_device(16);
    int32_t result = g_display ? g_display->Init(window, 800, 600, 24, g_game_settings.FullScreen,
                                                 g_options.select_driver ? 1 : 0, g_settings.RefreshRate)
                               : -1;
    if (result != 0) {
      DeleteDisplayDevice();
      ErrorBox(window, SJIS(u8"ディスプレイの初期化に失敗しました。"));
      return 1;
    }
  }

  // 8
  if (g_display && !g_display->IsWindowed()) {
    plat::SetMenu(window, nullptr);
    plat::DrawMenuBar(window);
  }
  if (g_display) g_display->ClearBackBuffer(0);
  InitBlitTablesEntry();
  if (g_options.no_mmx) SetUseMmx(0);

  // 9
  TransformGroup* root = new TransformGroup;
  root->SetPosition(0.0f, 0.0f);
  g_root_node = root;

  // 10: sound (the sound device shows its own box when it fails).
  SoundConfig sound;
  sound.enable = g_options.sound_enabled ? 1 : 0;
  sound.sample_rate = SampleRate(g_settings.SoundFreq);
  sound.channels = 2;
  sound.bits_per_sample = 16;
  sound.cooperative_level = 2;
  sound.high_priority = g_settings.SoundPriority > 0 ? 1 : 0;
  sound.music_performance = 0;
  SetSoundStreamSize(StreamSizeForUse());
  if (InitSound(window, sound) != 0) {
    DeleteDisplayDevice();
    DestroyRootNode();
    return 1;
  }

  // 11: input (it shows its own box when it fails).
  InputConfig input;
  input.instance = ProgramInstance();
  input.window = window;
  input.game_keys = kGameKeyTable;
  input.mouse_mode = g_options.mouse_mode == 1 ? 1 : 0;
  input.width = 800;
  input.height = 600;
  input.repeat_delay = 15;
  if (InitInput(input) == 0) {
    DeleteDisplayDevice();
    ShutdownSound();
    DestroyRootNode();
    return 1;
  }

  // 12: the saved settings to the game.
  Apply(parts.apply_bgm_enable, g_game_settings.EnableBgm);
  Apply(parts.apply_voice_enable, g_game_settings.EnableVoice);
  Apply(parts.apply_se_enable, g_game_settings.EnableSe);
  CheckRadio(menu, res::kCommandMessageWaitSlow, res::kCommandMessageWaitFastest,
             kMessageWaitItems[MessageWaitForUse()]);
  Apply(g_shell_hooks.set_message_wait, MessageWaitForUse());
  CheckRadio(menu, res::kCommandMessageSkipOff, res::kCommandMessageSkipFastest,
             kMessageSkipItems[MessageSkipForUse()]);
  Apply(g_shell_hooks.set_message_skip, MessageSkipForUse());

  std::optional<ExceptionHandle> error;
  std::exception_ptr stray;
  try {
    // 13: the 16-bit screen, without a software cursor.
    if (parts.create_screen) {
      g_screen = parts.create_screen();
      if (g_screen) g_screen->CreateBackSurface(800, 600, 16);
    }
    SetCursorPreset(0);

    // 14: the draw speed.
    CheckRadio(menu, res::kCommandDrawSpeedNormal, res::kCommandDrawSpeedAuto, DrawSpeedItem(g_settings.SkipFrame));
    int32_t skip = g_settings.SkipFrame != 0 ? g_settings.SkipFrame - 1 : 1;
    if (g_screen) g_screen->SetSkip(skip, skip);
    SkipCounter = SkipReload = skip;

    // 15
    if (g_screen) root->Adopt(g_screen->AsNode());
    set_display(g_display);
    set_screen(g_screen);

    // 16: the window object, everything visible hangs below it.
    if (parts.create_window_object) {
      g_window_object = parts.create_window_object();
      if (g_window_object) {
        g_window_object->Attach(window);
        g_window_object->SetBackgroundColor(0xFF000000u);
      }
    }

    // 17
    GameMain();
  } catch (const ExceptionHandle& e) {
    error = e;
    if (e.type != 1) {
      DebugPrintf("Exception Error:\n");
      DebugPrintf("    Type: %d\n", e.type);
      DebugPrintf("  Source: %s\n", e.source);
      DebugPrintf("    Line: %d\n", e.line);
      DebugPrintf("     Ptr: %s\n", PointerText(e.ptr).c_str());
      DebugPrintf(" Message: %s\n", e.message);
    }
  } catch (...) {
    stray = std::current_exception();
  }

  // The stop sequence; each step copes with what was never made.
  set_screen(nullptr);
  if (g_screen) {
    g_screen->Release();
    g_screen = nullptr;
  }
  FreeAllACTLayers();
  DestroyRootNode();
  if (!WriteSettingsFile(settings_path)) {
    // A file over the size cap, a folder in its place, a value with a line break: the player's
    // changes are lost, and the player is told so.
    DebugPrintf("WriteSettingsFile: cannot write '%s'.\n", settings_path.c_str());
    if (SettingsChangedSinceRead())
      ErrorBox(nullptr, SJIS(u8"設定ファイルに書き込めませんでした。変更した設定は保存されません。"));
  }
  set_display(nullptr);
  DeleteDisplayDevice();
  ShutdownSound();

  if (error) throw *error;
  if (stray) std::rethrow_exception(stray);
  return 0;
}
