// The application's process-wide objects.
#include "shell/app_state.h"

// Defines the shared globals; the pointers start null, so the frame step tests root node, window
// object and screen before use.
plat::Window* g_main_window = nullptr;
plat::Menu* g_main_menu = nullptr;
const plat::AcceleratorTable* g_accelerators = nullptr;
Node* g_root_node = nullptr;
ScreenPart* g_screen = nullptr;
WindowObjectPart* g_window_object = nullptr;
ResourceSources g_sources;
std::vector<std::string> g_font_names;
