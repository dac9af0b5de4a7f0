// The game's script host: one run of the game from the scripts' compilation through the title
// or a load to the interpreter's run inside the game screen, the routing of the game's
// commands, and the small services the commands share.
#include "game/game_host.h"

#include <strings.h>

#include <cctype>

#include "archive/source.h"
#include "base/exception.h"
#include "base/settings.h"
#include "draw/screen_objects.h"
#include "game/choice_commands.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/message_commands.h"
#include "game/message_window.h"
#include "game/picture_commands.h"
#include "game/picture_loader.h"
#include "game/save_files.h"
#include "game/scene_records.h"
#include "game/screens.h"
#include "game/sound_commands.h"
#include "pixel/dib_surface.h"
#include "platform/menu.h"
#include "platform/sjis.h"
#include "resources/resource_ids.h"
#include "script/debug_window.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr int32_t kReplayPage = 16383;  // marked read when a run ends with "REPR" set

std::string_view TextOf(const std::unique_ptr<uint8_t[]>& text, uint32_t size) {
  // The size counts the NUL the loader put after the data.
  return std::string_view(reinterpret_cast<const char*>(text.get()), size ? size - 1 : 0);
}

void EnableRunItems() {
  if (!g_main_menu) return;
  plat::EnableMenuItem(g_main_menu, res::kCommandBackToTitle, plat::kMfEnabled);
  plat::EnableMenuItem(g_main_menu, res::kCommandLoad, plat::kMfEnabled);
}

// What a run's request asks of the game's outer loop: 0 end, 1 the title, 2 + slot a load.
int32_t RequestResult(int32_t code) {
  if (code == 0) return 1;
  if (code == 1) return 2 + GetLoadSlot();
  return 0;
}

// The state one RunGame call keeps, freed on every way out of it.
struct RunStateRelease {
  GameScriptStateGroup& group;
  ~RunStateRelease() {
    group.sfs_names.clear();
    ClearSceneRecords();
    BacklogList.clear();
    SeenEventPictures.clear();
  }
};

}  // namespace

// ---- the host group and its nodes ----

GameScriptStateGroup::~GameScriptStateGroup() = default;

ScriptState* GameScriptStateGroup::NewState() { return new (Alloc(sizeof(GameScriptState))) GameScriptState(this); }

int32_t GameScriptStateGroup::Run(int32_t page) {
  SkipMode = 0;
  AutoMode = 0;
  MessageShown = 0;
  int32_t result = 0;
  {
    GameScreen screen;
    RestoreSavedScene();
    const int32_t r = ScriptStateGroup::Run(page);
    result = r == 0 ? 0 : RequestResult(r - 1);
  }
  DestroyDebugWindow();
  StopSoundChannels();
  try {
    PumpFrame();  // the emptied screen
  } catch (const ScriptException& e) {
    result = RequestResult(e.code);
  }
  return result;
}

intptr_t GameScriptStateGroup::OnMessage(int32_t message, intptr_t a, intptr_t) {
  if (message == 0x5000) {
    if (g_message_window) {
      const uint32_t style = g_message_window->style;
      g_message_window->style = kOpenAtOnce;
      g_message_window->CloseModal();
      g_message_window->style = style;
    }
    ResetSoundChannels();
    return 1;
  }
  if (message == 0x5001)
    return reinterpret_cast<intptr_t>(LoadScriptText(reinterpret_cast<const char*>(a), nullptr).release());
  return 0;
}

void GameScriptStateGroup::AddSfsName(std::string_view name) {
  for (const std::string& known : sfs_names)
    if (known.size() == name.size() && strncasecmp(known.data(), name.data(), name.size()) == 0) return;
  std::string upper(name);
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  sfs_names.push_back(std::move(upper));
}

ScriptState* GameScriptState::Execute() {
  try {
    switch (type) {
      case kNodeMessage:
      case kNodeTof:
      case kNodePageBreak: return ExecuteMessageCommand(this);
      case kNodeGrp:
      case kNodeChr:
      case kNodeChl:
      case kNodeEnd:
      case kNodeSed:
      case kNodeFls: return ExecutePictureCommand(this);
      case kNodeWav:
      case kNodeVoi:
      case kNodeS1a:
      case kNodeS1b:
      case kNodeS1m:
      case kNodeS2a:
      case kNodeS2b:
      case kNodeS2m: return ExecuteSoundCommand(this);
      case kNodeSel:
      case kNodeSfs:
      case kNodeSsl: return ExecuteChoiceCommand(this);
      default: return ScriptState::Execute();
    }
  } catch (TextScript::ScriptError2& e) {
    e.line = line;
    throw;
  } catch (TextScript::ScriptError& e) {
    e.line = line;
    throw;
  }
}

// ---- one run of the game ----

int32_t RunGame(const char* script, int32_t mode) {
  GameScriptStateGroup group;
  {
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> table = LoadScriptText("iv.txt", &size);
    group.ReadBranchTable(TextOf(table, size), "iv.txt");
  }
  uint32_t size = 0;
  std::unique_ptr<uint8_t[]> text = LoadScriptText(script, &size);
  group.Compile(TextOf(text, size), script);

  group.sfs_names.clear();
  g_script_variables.RemoveAll();  // what the compiler defined does not survive into the run
  ClearSceneRecords();
  BacklogList.clear();
  SeenEventPictures.clear();
  RunStateRelease release{group};

  ReadGlobalSave(group);
  auto play = [&]() -> int32_t {
    EnableRunItems();
    if (mode < 2) {
      const int32_t title = TitleScreen();
      if (title == -1) return 1;
      mode = title >= 2 ? title : 0;
    }
    ClearSceneRecords();
    EnableRunItems();
    if (mode >= 2)
      LoadSaveFile(mode - 1);
    else
      StartPage = -1;
    SceneReplayMode = 0;
    const int32_t result = group.Run(StartPage);
    if (VariableValue("REPR", 0) != 0) SetPageRead(kReplayPage);
    return result;
  };

  int32_t result = 0;
  try {
    result = play();
  } catch (const ExceptionHandle&) {
    WriteGlobalSave(group);  // the quit and the fatal errors keep what the player has seen
    throw;
  }
  WriteGlobalSave(group);
  return result;
}

// ---- shared services ----

void FontChangedCheck(uint32_t) {
  if (SettingsChanged & kChangedFont) throw ScriptException{3};
}

int32_t ResolveDataPath(Source* source, std::string_view name, std::string* out) {
  if (SourceExists(source, name)) {
    if (out) *out = name;
    return 1;
  }
  // A name with a folder in it is handed on as it is, found or not.
  for (size_t i = 0, n; (n = plat::SjisCharLength(name, i)) != 0; i += n) {
    if (n == 1 && (name[i] == '/' || name[i] == '\\')) {
      if (out) *out = name;
      break;
    }
  }
  return 0;
}

std::unique_ptr<uint8_t[]> LoadScriptText(std::string_view name, uint32_t* size_out) {
  const std::string shown(name);
  if (!ResolveDataPath(g_sources.script, name, nullptr))
    ThrowException(kGameErrorSource, 2625, 0, "Script: file not found '%s'", shown.c_str());
  return std::unique_ptr<uint8_t[]>(SourceLoadTextFile(g_sources.script, name, {}, size_out));
}

void ReleaseVariableSnapshot() { ClearVariableSnapshot(); }

void ApplyMessageWindowColor(const GameSettings& settings) {
  if (!g_message_window) return;
  CanvasObject* frame = g_message_window->frame;
  frame->FillRect(nullptr, kOpaqueBlack);
  const Rect part{0, 40, 800, 240};
  DrawParams copy;
  copy.flags = kDrawChannelMask;
  copy.channel_mask = 0xFF000000u | uint32_t(settings.BaseColor[0]) << 16 | uint32_t(settings.BaseColor[1]) << 8 |
                      uint32_t(settings.BaseColor[2]);
  frame->DrawAt(0, 0, g_system_picture, &part, &copy);
  DrawParams shown;
  shown.flags = kDrawPerPixelWeight | kDrawOpacity;
  shown.opacity = settings.BaseColor[3];
  frame->SetDrawParams(&shown, 1);
}

void LoadSystemPicture(Source* system) {
  delete g_system_picture;
  g_system_picture = LoadImage(system, "SYSTEM", 0, 0, nullptr).release();
}
