// Logging stand-ins for the entry's table.
#include "support/entry_stand_ins.h"

#include <cstdio>

#include "base/settings.h"
#include "display/display_device.h"
#include "entry/engine_parts.h"
#include "entry/wiring.h"
#include "platform/call_log.h"
#include "platform/headless/headless.h"
#include "scene/transform_node.h"
#include "shell/shell_hooks.h"

namespace support {
namespace {

EntryStandIns& State() {
  static EntryStandIns state;
  return state;
}

void Log(const char* piece, const std::string& detail) { plat::LogCall(piece, detail); }

class StandInDisplay : public DisplayDevicePart {
 public:
  ~StandInDisplay() override { Log("display", "delete"); }
  int32_t Init(plat::Window*, int32_t width, int32_t height, int32_t bits, int32_t full_screen, int32_t select_driver,
               int32_t refresh_rate) override {
    // Windowed unless full screen is both asked for and honoured: with full_screen 1 and
    // display_honours_full_screen false the device reports a window. This is set whatever result
    // Init returns.
    windowed_ = !(full_screen && State().display_honours_full_screen);
    char line[128];
    std::snprintf(line, sizeof line, "init %dx%dx%d full=%d select=%d refresh=%d -> %d", int(width), int(height),
                  int(bits), int(full_screen), int(select_driver), int(refresh_rate), int(State().display_init_result));
    Log("display", line);
    return State().display_init_result;
  }
  void ClearBackBuffer(uint32_t color) override { Log("display", "clear " + std::to_string(color)); }
  void RestoreDisplayMode() override { Log("display", "restore mode"); }
  bool IsWindowed() override { return windowed_; }
  void SetFullScreen(int32_t full) override {
    Log("display", "set full screen " + std::to_string(full));
    windowed_ = !full;
  }
  void Resume() override { Log("display", "resume"); }
  void Suspend() override { Log("display", "suspend"); }
  bool PrimaryLost() override { return false; }
  void RestorePrimary() override {}

 private:
  bool windowed_ = true;
};

// Both the screen part the entry calls and a real node, so it can take its place in the window's
// tree; AsNode hands out the node side of the same object.
class StandInScreen : public ScreenPart, public TransformGroup {
 public:
  Node* AsNode() override { return this; }
  void CreateBackSurface(int32_t width, int32_t height, int32_t bits) override {
    Log("screen", "back surface " + std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bits));
  }
  void SetCursorPreset(int32_t n) override { Log("screen", "cursor preset " + std::to_string(n)); }
  void Release() override {
    // Logged before Destroy, while parent() can still tell whether another node had adopted the
    // screen.
    Log("screen", std::string("release") + (parent() ? " (adopted)" : ""));
    Destroy();
  }
  bool DrawsSoftwareCursor() override { return false; }
  void SetSkip(int32_t reload, int32_t counter) override {
    Log("screen", "skip " + std::to_string(reload) + " " + std::to_string(counter));
  }
};

class StandInWindowObject : public WindowObjectPart {
 public:
  void Attach(plat::Window* window) override { Log("window object", window ? "attach" : "attach null"); }
  void SetBackgroundColor(uint32_t argb) override {
    char line[32];
    std::snprintf(line, sizeof line, "background %08X", unsigned(argb));
    Log("window object", line);
  }
  void Present() override {
    Log("window object", "present");
    // The clock moves before the callback runs, so on_present sees the time at which the
    // presentation has ended. With present_ms 16, three presentations take 48 virtual
    // milliseconds.
    if (State().present_ms) plat::headless::AdvanceClock(State().present_ms);
    if (State().on_present) State().on_present();
  }
};

StandInWindowObject* g_object = nullptr;

}  // namespace

EntryStandIns& InstallEntryStandIns() {
  State() = EntryStandIns{};
  WireLowerLayers();
  EngineParts& p = g_engine_parts;
  p.get_dx_version = [] {
    Log("display", "dx version");
    return State().dx_version;
  };
  p.clear_surface_registry = [] { Log("surfaces", "clear registry"); };
  // A failed creation is logged too, as "new 1 -> failed" for a count of 1. Nothing here keeps the
  // device: the caller owns it, and its destructor logs the "delete" line.
  p.create_display_device = [](int32_t count) -> DisplayDevicePart* {
    Log("display", "new " + std::to_string(count) + (State().display_create_fails ? " -> failed" : ""));
    return State().display_create_fails ? nullptr : new StandInDisplay;
  };
  p.create_screen = []() -> ScreenPart* {
    Log("screen", "new");
    return new StandInScreen;
  };
  p.create_window_object = []() -> WindowObjectPart* {
    Log("window object", "new");
    delete g_object;  // the program keeps one for its whole run; a test run makes a new one
    g_object = new StandInWindowObject;
    return g_object;
  };
  p.apply_bgm_enable = [](int32_t on) { Log("game", "bgm " + std::to_string(on)); };
  p.apply_voice_enable = [](int32_t on) { Log("game", "voice " + std::to_string(on)); };
  p.apply_se_enable = [](int32_t on) { Log("game", "se " + std::to_string(on)); };
  p.load_system_picture = [](Source* system) { Log("game", system ? "system picture" : "system picture, no source"); };
  p.reset_system_data = [] { Log("game", "reset system data"); };
  p.brand_screen = [] {
    Log("game", "brand screen");
    // Runs after the log line, so whatever the callback logs follows "brand screen".
    if (State().brand_screen) State().brand_screen();
  };
  p.get_load_slot = [] { return State().load_slot; };
  p.run_game = [](const char* script, int32_t mode) -> int32_t {
    Log("game", std::string("run ") + script + " " + std::to_string(mode));
    return State().run_game ? State().run_game(script, mode) : 0;
  };
  p.release_variable_snapshot = [] { Log("game", "release snapshot"); };
  p.enumerate_fonts = [](plat::Window*, uint8_t char_set, FontEnumProc proc, intptr_t user) {
    Log("fonts", "enumerate " + std::to_string(char_set));
    // Each entry's name points into the fonts list, so the callback must copy a name it wants to
    // keep and must not change the list while it is being walked. A zero result from the callback
    // ends the enumeration.
    for (const StandInFont& f : State().fonts) {
      FontFamilyEntry entry;
      entry.full_name = f.full_name.c_str();
      entry.char_set = f.char_set;
      entry.pitch_and_family = f.pitch_and_family;
      if (!proc(entry, f.font_type, user)) break;
    }
  };
  g_shell_hooks.set_message_wait = [](int32_t wait) { Log("game", "message wait " + std::to_string(wait)); };
  g_shell_hooks.set_message_skip = [](int32_t skip) { Log("game", "message skip " + std::to_string(skip)); };
  return State();
}

// Resetting the state also drops the callbacks, which may refer to a test's local variables. The
// window object is deleted here, so call this only once the program no longer uses it.
void RemoveEntryStandIns() {
  g_engine_parts = EngineParts{};
  g_shell_hooks = ShellHooks{};
  g_driver_chooser = nullptr;
  g_settings_providers = SettingsProviders{};
  State() = EntryStandIns{};
  delete g_object;
  g_object = nullptr;
}

// A line belongs to a piece when it starts with the whole name, a colon and a space: "game" takes
// "game: run ..." but not "game data: ...".
std::vector<std::string> CallLogOf(const std::vector<std::string>& log, const std::vector<std::string>& pieces) {
  std::vector<std::string> out;
  for (const std::string& line : log)
    for (const std::string& piece : pieces)
      if (line.compare(0, piece.size() + 2, piece + ": ") == 0) {
        out.push_back(line);
        // One match is enough; without this a piece named twice would put the line in the result
        // twice.
        break;
      }
  return out;
}

}  // namespace support
