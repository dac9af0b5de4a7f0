// Inside the platform layer: the records behind window, menu and dialog handles, and the
// table each backend fills for showing them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/window.h"

namespace plat {

struct Window {
  std::string class_name;
  std::string caption;  // Shift-JIS
  uint32_t style = 0;
  WindowProc proc = nullptr;
  Window* parent = nullptr;
  Menu* menu = nullptr;  // the attached bar
  bool is_main = false;
  bool paint_due = false;
  std::map<std::string, void*, std::less<>> props;
  std::vector<uint32_t> pixels;  // the client framebuffer (main window only)
  // What changed in it since the backend last took the pixels over: all, or a rectangle.
  bool upload_all = true;
  WindowRect upload;
};

struct MenuEntry {
  uint32_t flags = 0;
  uint32_t id = 0;
  std::string text;  // Shift-JIS
  Menu* popup = nullptr;
};

struct Menu {
  bool is_bar = false;
  std::vector<MenuEntry> entries;
  Window* window = nullptr;  // attached to
};

struct Control {
  ControlKind kind{};
  int32_t id = 0;
  uint32_t style = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;  // pixels inside the dialog
  std::string text;                             // Shift-JIS
  bool enabled = true, removed = false, checked = false;
  std::vector<std::string> items;
  int32_t selection = -1;
  int32_t shown_selection = -1;  // list box: the selection the view last brought into sight
  int32_t limit = 30000;
  int32_t min = 0, max = 100, page = 20, pos = 0;
  int32_t buddy = 0;
  std::vector<uint32_t> pixels;  // frames
  FontHandle* font = nullptr;    // null: the dialog's font
};

struct Dialog {
  const DialogTemplate* tmpl = nullptr;
  Window* owner = nullptr;
  DialogProc proc = nullptr;
  std::string caption;  // Shift-JIS
  std::vector<Control> controls;
  int32_t x = 0, y = 0, width = 0, height = 0;  // pixels, relative to the owner's client area
  int32_t focus = 0;
  bool ended = false, paint_due = true;
  intptr_t result = 0;
  void* user_data = nullptr;
};

Control* FindControl(Dialog* dialog, int32_t id);
// Sends a message to the dialog procedure (nothing once the dialog has ended).
intptr_t SendToDialog(Dialog* dialog, uint32_t message, WParam wparam, LParam lparam);
Menu* MenuOfWindow(Window* window);

struct WindowOps {
  void (*create_main)(Window* window);  // show the main window
  void (*destroy_main)(Window* window);
  void (*pump)();                      // the backend's events into the queue
  bool (*wait)();                      // waits for an event; false when none can come
  void (*present)(Window* window);     // framebuffer or bar changed
  void (*run_dialog)(Dialog* dialog);  // until dialog->ended
  WindowRect (*desktop)();
  void (*show_cursor)(bool show);
};

extern const WindowOps kSdlWindowOps;
extern const WindowOps kHeadlessWindowOps;
inline const WindowOps& WindowBackend() { return IsHeadless() ? kHeadlessWindowOps : kSdlWindowOps; }

}  // namespace plat
