// The program entry: hands the process's command line to WinMain. The pieces that the entry
// reaches through g_engine_parts (app/engine_parts.h) are filled in here as their layers land.
#include "app/base/command_line.h"
#include "app/engine_parts.h"
#include "app/shell/shell_hooks.h"
#include "app/win_main.h"
#include "display/parts/display_parts.h"
#include "script/debug_window.h"

int main(int argc, char** argv) {
  g_shell_hooks.show_variable_window = ShowVariableWindow;
  FillDisplayParts(g_engine_parts);
  SetProcessCommandLine(BuildCommandLine(argc, argv));
  return WinMain(nullptr, nullptr, ProcessCommandLine().c_str(), 1);
}
