// The debug variable window on the platform's list window.
#include "script/debug_window.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/list_window.h"
#include "script/variables.h"

namespace {
// Keeps at most one debug list window, held in g_debug_window, where null means closed. Creating
// destroys the old window first, and refreshing rebuilds the whole list from the variable table.
plat::ListWindow* g_debug_window = nullptr;
}

int32_t DestroyDebugWindow() {
  if (g_debug_window) plat::DestroyListWindow(g_debug_window);
  g_debug_window = nullptr;
  return 1;
}

int32_t CreateDebugWindow() {
  DestroyDebugWindow();
  g_debug_window = plat::CreateListWindow("debug", 0, 0, 300, 480);
  return 1;
}

int32_t RefreshDebugWindow() {
  if (!g_debug_window) return 1;
  std::vector<std::string> rows;
  for (ScriptVariable* v = g_script_variables.first(); v; v = v->next_variable()) {
    // The longest value, "=-2147483648", takes 12 characters and the NUL, so 16 bytes hold every
    // int.
    char value[16];
    std::snprintf(value, sizeof value, "=%d", int(v->value));
    rows.push_back(v->name + value);
  }
  plat::SetListRows(g_debug_window, std::move(rows));
  return 1;
}

void ShowVariableWindow(int32_t on) {
  if (on) {
    CreateDebugWindow();
    RefreshDebugWindow();
  } else {
    DestroyDebugWindow();
  }
}

bool DebugWindowOpen() { return g_debug_window != nullptr; }
