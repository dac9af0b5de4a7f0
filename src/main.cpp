// The program entry: hands the process's command line to WinMain, after filling the tables
// through which the lower layers reach the higher ones (app/engine_parts.h,
// app/shell/shell_hooks.h) with the pieces that exist.
#include "app/base/command_line.h"
#include "app/engine_parts.h"
#include "app/shell/shell_hooks.h"
#include "app/win_main.h"
#include "platform/text.h"
#include "script/debug_window.h"
#include "script/variables.h"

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

}  // namespace

int main(int argc, char** argv) {
  g_shell_hooks.show_variable_window = ShowVariableWindow;
  g_engine_parts.release_variable_snapshot = ClearVariableSnapshot;
  g_engine_parts.enumerate_fonts = EnumerateFonts;
  SetProcessCommandLine(BuildCommandLine(argc, argv));
  return WinMain(nullptr, nullptr, ProcessCommandLine().c_str(), 1);
}
