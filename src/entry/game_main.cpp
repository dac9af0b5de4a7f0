// The game's outer loop: the resource sources, the system sounds, the quit key, the system
// picture, the font list, the brand screen and the game's runs one after another.
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>

#include "archive/source.h"
#include "archive/source_choice.h"
#include "base/act.h"
#include "base/exception.h"
#include "base/runtime.h"
#include "base/settings.h"
#include "entry/win_main.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/sjis.h"
#include "resources/resource_ids.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "sound/sound_device.h"
#include "sound/volume.h"
#include "sound/wave_slots.h"

namespace {

constexpr uint8_t kShiftJisCharset = 128;
constexpr uint8_t kFixedPitch = 1;
constexpr uint32_t kTrueTypeFontType = 4;

void GreyItems(std::initializer_list<uint32_t> ids, bool grey) {
  if (!g_main_menu) return;
  for (uint32_t id : ids) plat::EnableMenuItem(g_main_menu, id, grey ? plat::kMfGrayed : plat::kMfEnabled);
}

void GreyRunItems() {
  if (!g_main_menu) return;
  GreyItems({res::kCommandBackToTitle, res::kCommandSave, res::kCommandLoad, res::kCommandRewind}, true);
  plat::DrawMenuBar(g_main_window);
}

// Without a game, frames pass until the player quits; a request only starts the run again.
int32_t RunWithoutGame() {
  for (;;) {
    try {
      PumpFrame();
    } catch (const ScriptException&) {
      return 1;
    }
  }
}

// A missing archive names the path it last tried; the second line names the program folder
// that was searched, so the player knows where the archives belong.
ResourceSources OpenSourcesNamingTheFolder() {
  try {
    return OpenResourceSources("");
  } catch (ExceptionHandle& e) {
    if (std::strncmp(e.message, "ArchiveOpen: ", 13) == 0) {
      std::error_code failed;
      std::string folder = std::filesystem::current_path(failed).string();
      std::string message = e.message;
      e.Set(e, e.type, e.ptr, "%s\r\nProgram folder: %s", message.c_str(), plat::Utf8ToCp932(folder).c_str());
    }
    throw;
  }
}

void EndSteps() {
  if (g_engine_parts.release_variable_snapshot) g_engine_parts.release_variable_snapshot();
  StopAllSoundChannels();
  SourceCloseAndRelease(g_sources.system);
  SourceCloseAndRelease(g_sources.script);
  SourceCloseAndRelease(g_sources.sound);
  g_sources = ResourceSources{};
}

}  // namespace

void LoadSystemSounds() {
  if (!IsSoundEnabled()) return;
  static constexpr const char* kNames[] = {"SUBMIT.WAV", "CANCEL.WAV"};
  for (int32_t i = 0; i < 2; ++i) {
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data(SourceLoadFile(g_sources.system, kNames[i], {}, &size));
    LoadWaveSlot(i, data.get(), size);
  }
}

void StopAllSoundChannels() {
  for (int32_t channel = 0; channel < 4; ++channel) StopSoundChannel(channel);
}

int32_t CalcAttenuation(int32_t volume) { return VolumeToAttenuation(volume); }

int EnumFontsCallback(const FontFamilyEntry& font, uint32_t font_type, intptr_t) {
  // Fixed-pitch Japanese TrueType fonts, without the vertical ("@") variants.
  if (font_type == kTrueTypeFontType && font.char_set == kShiftJisCharset &&
      (font.pitch_and_family & 3) == kFixedPitch && font.full_name[0] != '@')
    g_font_names.emplace_back(font.full_name);
  return 1;
}

void GameMain() {
  EngineParts& parts = g_engine_parts;
  try {
    g_sources = OpenSourcesNamingTheFolder();
    if (!g_sources.script || !g_sources.sound) {
      // The orderly end keeps its exit code, but the player learns why.
      MessageBoxF(g_main_window, SJIS(u8"エラー"), "%s", SJIS(u8"データがありません。"));
      ThrowException("main.cpp", __LINE__, 1, "%s", SJIS(u8"データがありません。"));
    }
    LoadSystemSounds();
    AddACTToLayer(0, MakeACT(QuitKeyAct, 0));
    if (parts.load_system_picture) parts.load_system_picture(g_sources.system);

    g_font_names.clear();
    if (parts.enumerate_fonts) parts.enumerate_fonts(g_main_window, kShiftJisCharset, EnumFontsCallback, 0);

    SetMasterVolume(CalcAttenuation(g_game_settings.MainVolume * 255 / 100));
    plat::MakeDirectory("save");  // usually there already
    if (parts.reset_system_data) parts.reset_system_data();

    GreyRunItems();
    GreyItems({res::kCommandSoundSettings, res::kCommandSystemSettings, res::kCommandPlayerName}, true);
    int32_t mode = 0;
    try {
      if (parts.brand_screen) parts.brand_screen();
    } catch (const ScriptException& e) {
      // A request during the brand screen has no run to end: a load starts with that load,
      // anything else with the title.
      if (e.code == 1 && parts.get_load_slot) mode = 2 + parts.get_load_slot();
    }
    GreyItems({res::kCommandSoundSettings, res::kCommandSystemSettings, res::kCommandPlayerName}, false);

    do {
      GreyRunItems();
      if (mode == 0)
        DebugPrintf("Initial Start\n");
      else if (mode == 1)
        DebugPrintf("Reset Start\n");
      else
        DebugPrintf("Load Start (number=%d)\n", mode - 2);
      mode = parts.run_game ? parts.run_game("_start.txt", mode) : RunWithoutGame();
      StopAllSoundChannels();
    } while (mode != 0);
  } catch (...) {
    EndSteps();
    throw;
  }
  EndSteps();
}
