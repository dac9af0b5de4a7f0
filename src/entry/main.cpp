// The program entry: hands the process's command line to WinMain, after filling the tables
// through which the lower layers reach the higher ones (entry/engine_parts.h,
// shell/shell_hooks.h) with the pieces that exist.
#include "base/command_line.h"
#include "base/input.h"
#include "draw/screen_objects.h"
#include "entry/display_parts.h"
#include "entry/engine_parts.h"
#include "entry/win_main.h"
#include "platform/text.h"
#include "scene/hover_tracker.h"
#include "script/debug_window.h"
#include "script/variables.h"
#include "shell/shell_hooks.h"

namespace {

struct FontEnumContext {
  FontEnumProc proc;
  intptr_t user;
};

// The platform's font enumeration as the entry's callback sees it.
void EnumerateFonts(plat::Window*, uint8_t char_set, FontEnumProc proc, intptr_t user) {
  plat::LogFont filter;
  filter.char_set = char_set;
  FontEnumContext context{proc, user};
  plat::EnumFontFamiliesEx(
      filter,
      [](const plat::EnumLogFont* font, const plat::TextMetrics*, uint32_t font_type, intptr_t data) {
        auto* c = reinterpret_cast<FontEnumContext*>(data);
        FontFamilyEntry entry{font->full_name, font->log_font.char_set, font->log_font.pitch_and_family};
        return c->proc(entry, font_type, c->user);
      },
      reinterpret_cast<intptr_t>(&context));
}

// The window object as the entry and the frame step reach it.
class WindowObjectAdapter : public WindowObjectPart {
 public:
  void Attach(plat::Window* window) override { object_.Attach(window); }
  void SetBackgroundColor(uint32_t argb) override { object_.SetBackgroundColor(argb); }
  void Present() override { object_.Present(nullptr, 0); }
  // The window's paint: everything again, at once.
  void Repaint() {
    object_.Invalidate(nullptr);
    object_.Present(nullptr, 1);
  }

 private:
  WindowObject object_;
};

WindowObjectAdapter* g_window_object_adapter = nullptr;  // lives until the process ends

WindowObjectPart* CreateWindowObject() {
  if (!g_window_object_adapter) g_window_object_adapter = new WindowObjectAdapter;
  return g_window_object_adapter;
}

void RepaintWindowObject() {
  if (g_window_object_adapter) g_window_object_adapter->Repaint();
}

}  // namespace

int main(int argc, char** argv) {
  g_shell_hooks.show_variable_window = ShowVariableWindow;
  g_engine_parts.release_variable_snapshot = ClearVariableSnapshot;
  g_engine_parts.enumerate_fonts = EnumerateFonts;
  g_engine_parts.create_window_object = CreateWindowObject;
  g_shell_hooks.repaint_window_object = RepaintWindowObject;
  FillDisplayParts(g_engine_parts);
  SetHoverMouseMovedQuery([] { return g_input.moved != 0; });
  SetProcessCommandLine(BuildCommandLine(argc, argv));
  return WinMain(nullptr, nullptr, ProcessCommandLine().c_str(), 1);
}
