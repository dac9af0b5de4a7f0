// Windows, classes, the message queue and properties: the part both backends share.
#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "platform/termination.h"
#include "platform/window_internal.h"

namespace plat {
namespace {

// Keeps the live windows, the registered classes and one message queue in a single static state,
// without a lock, and leaves the real window and the input to the backend. Posted messages wait in
// the queue until PeekMessage or GetMessage hands them out and DispatchMessage calls the window's
// procedure; SendMessage calls it directly. Paint requests are a flag on the window, reported only
// when the queue is empty. A window is a raw pointer checked against the list of live ones, since
// a procedure may destroy windows while it runs.
struct WindowState {
  std::map<std::string, WindowClassInfo, std::less<>> classes;
  std::vector<Window*> windows;  // live windows, oldest first
  std::deque<Message> queue;
};

WindowState& W() {
  static WindowState s;
  return s;
}

}  // namespace

bool RegisterWindowClass(const WindowClassInfo& info) {
  if (!info.class_name || !info.proc) return false;
  // emplace does not replace: registering a name again returns false and keeps the first class.
  return W().classes.emplace(info.class_name, info).second;
}

bool UnregisterWindowClass(std::string_view class_name) {
  auto it = W().classes.find(class_name);
  if (it == W().classes.end()) return false;
  for (Window* w : W().windows)
    if (w->class_name == class_name) return false;  // in use
  W().classes.erase(it);
  return true;
}

Window* CreateWindowEx(uint32_t ex_style, std::string_view class_name, std::string_view caption, uint32_t style,
                       int32_t x, int32_t y, int32_t width, int32_t height, Window* parent, Menu* menu,
                       void* create_params) {
  auto cls = W().classes.find(class_name);
  if (cls == W().classes.end()) return nullptr;
  // Compared with the whole mask, so a style with only some of the caption bits does not make a
  // main window.
  bool is_main = !parent && (style & kWsCaption) == kWsCaption;
  if (is_main && MainWindowHandle()) return nullptr;
  auto* w = new Window;
  w->class_name = std::string(class_name);
  w->caption = std::string(caption);
  w->style = style;
  // The procedure is copied from the class, so SetWindowProc later changes this window alone.
  w->proc = cls->second.proc;
  w->parent = parent;
  w->is_main = is_main;
  // Listed before kWmCreate goes out, because SendMessage ignores a window that is not in the
  // list.
  W().windows.push_back(w);
  if (is_main) {
    w->pixels.assign(size_t(kClientWidth) * kClientHeight, 0xFF000000u);
    if (menu && IsMenu(menu)) SetMenu(w, menu);
    WindowBackend().create_main(w);
  }
  // A string_view need not end in a NUL, so CreateInfo points at copies. They last only for this
  // call; a procedure that wants the strings later must copy them.
  std::string caption_copy(caption), class_copy(class_name);
  CreateInfo info{create_params,      menu,    parent, height, width, y, x, style, caption_copy.c_str(),
                  class_copy.c_str(), ex_style};
  if (SendMessage(w, kWmCreate, 0, LParam(&info)) == -1) {
    DestroyWindow(w);
    return nullptr;
  }
  if (is_main) InvalidateWindow(w);
  return w;
}

bool DestroyWindow(Window* window) {
  if (!IsWindow(window)) return false;
  // Sent while the window is still listed, so its procedure can still use the handle and the
  // properties.
  SendMessage(window, kWmDestroy, 0, 0);
  if (!IsWindow(window)) return true;  // destroyed while handling kWmDestroy
  for (Window* w : std::vector<Window*>(W().windows))
    if (w->parent == window) DestroyWindow(w);
  auto& q = W().queue;
  // Messages left behind would carry a dangling pointer, or reach a new window that got the same
  // address.
  q.erase(std::remove_if(q.begin(), q.end(), [&](const Message& m) { return m.window == window; }), q.end());
  if (Menu* menu = window->menu) {
    SetMenu(window, nullptr);
    DestroyMenu(menu);
  }
  // The backend lets go of the window before its pixels are freed with it.
  if (window->is_main) WindowBackend().destroy_main(window);
  auto& ws = W().windows;
  ws.erase(std::find(ws.begin(), ws.end(), window));
  delete window;
  return true;
}

// Compares addresses without reading through the pointer, so a handle whose window is gone can be
// asked about.
bool IsWindow(Window* window) {
  if (!window) return false;
  auto& ws = W().windows;
  return std::find(ws.begin(), ws.end(), window) != ws.end();
}

Window* FindWindowByClass(std::string_view class_name) {
  for (Window* w : W().windows)
    if (!w->parent && w->class_name == class_name) return w;
  return nullptr;
}

Window* MainWindowHandle() {
  for (Window* w : W().windows)
    if (w->is_main) return w;
  return nullptr;
}

// Grows a client rectangle to the outer one: 0, 0, 640, 480 with a caption and no menu becomes -3,
// -27, 643, 483.
void AdjustWindowRectEx(WindowRect& rect, uint32_t style, bool has_menu, uint32_t) {
  constexpr int32_t kBorder = 3, kCaption = 24;
  if ((style & kWsCaption) == kWsCaption) {
    rect.left -= kBorder;
    rect.right += kBorder;
    rect.bottom += kBorder;
    rect.top -= kBorder + kCaption;
  }
  if (has_menu) rect.top -= kMenuBarHeight;
}

WindowRect DesktopRect() { return WindowBackend().desktop(); }

// A null window is accepted: the message is queued for whoever reads the queue, and
// DispatchMessage drops it.
bool PostMessage(Window* window, uint32_t message, WParam wparam, LParam lparam) {
  if (window && !IsWindow(window)) return false;
  W().queue.push_back({window, message, wparam, lparam, 0});
  return true;
}

void PostKeyMessage(Window* window, uint32_t message, WParam vk, LParam lparam, uint32_t key_mods) {
  if (window && !IsWindow(window)) return;
  W().queue.push_back({window, message, vk, lparam, key_mods});
}

// Queued at the back, so messages posted earlier are still handed out before the quit.
void PostQuitMessage(int32_t exit_code) { W().queue.push_back({nullptr, kWmQuit, WParam(exit_code), 0, 0}); }

LResult SendMessage(Window* window, uint32_t message, WParam wparam, LParam lparam) {
  if (!IsWindow(window)) return 0;
  return window->proc(window, message, wparam, lparam);
}

bool PeekMessage(Message& out, bool remove) {
  WindowBackend().pump();
  auto& q = W().queue;
  // The order of the test matters: without a main window the request is not taken and stays
  // pending until one exists.
  if (Window* main = MainWindowHandle(); main && TakeTerminationRequest()) q.push_back({main, kWmEndSession, 1, 0, 0});
  if (!q.empty()) {
    out = q.front();
    if (remove) q.pop_front();
    return true;
  }
  // Reached only with an empty queue, so several invalidations before that end in one paint. The
  // oldest window comes first.
  for (Window* w : W().windows) {
    if (w->paint_due) {
      out = {w, kWmPaint, 0, 0, 0};
      if (remove) w->paint_due = false;
      return true;
    }
  }
  return false;
}

bool GetMessage(Message& out) {
  while (!PeekMessage(out, true)) {
    // wait returning false ends the loop as a quit with exit code 0 would.
    if (!WindowBackend().wait()) {
      out = {nullptr, kWmQuit, 0, 0, 0};  // nothing can ever arrive
      return false;
    }
  }
  return out.message != kWmQuit;
}

// Only these four keys make a kWmChar, with the key code itself as the character. It goes behind
// whatever is already queued.
bool TranslateMessage(const Message& m) {
  if (m.message != kWmKeyDown) return false;
  switch (m.wparam) {
    case kVkReturn:
    case kVkBack:
    case kVkEscape:
    case kVkTab: W().queue.push_back({m.window, kWmChar, m.wparam, m.lparam, m.key_mods}); return true;
    default: return false;
  }
}

LResult DispatchMessage(const Message& m) {
  if (!m.window) return 0;
  return SendMessage(m.window, m.message, m.wparam, m.lparam);
}

LResult DefWindowProc(Window* window, uint32_t message, WParam, LParam) {
  switch (message) {
    // Closing only destroys the window; a program that should end then must call PostQuitMessage
    // itself.
    case kWmClose: DestroyWindow(window); return 0;
    case kWmPaint:
      // Settles a paint that was peeked without being removed, which would otherwise be reported
      // again.
      if (IsWindow(window)) window->paint_due = false;
      return 0;
    default: return 0;
  }
}

void InvalidateWindow(Window* window) {
  if (IsWindow(window)) window->paint_due = true;
}

void UpdateWindow(Window* window) {
  if (!IsWindow(window) || !window->paint_due) return;
  // Cleared before the call, so an InvalidateWindow made while painting asks for a new paint.
  window->paint_due = false;
  SendMessage(window, kWmPaint, 0, 0);
}

bool SetProp(Window* window, std::string_view name, void* value) {
  if (!IsWindow(window)) return false;
  // Replaces an earlier value of that name. The pointer is only stored; destroying the window does
  // not free what it points to.
  window->props[std::string(name)] = value;
  return true;
}

void* GetProp(Window* window, std::string_view name) {
  if (!IsWindow(window)) return nullptr;
  auto it = window->props.find(name);
  // Null means a missing property as well as one stored as null.
  return it == window->props.end() ? nullptr : it->second;
}

void* RemoveProp(Window* window, std::string_view name) {
  if (!IsWindow(window)) return nullptr;
  auto it = window->props.find(name);
  if (it == window->props.end()) return nullptr;
  void* value = it->second;
  window->props.erase(it);
  return value;
}

void ShowSystemCursor(bool show) { WindowBackend().show_cursor(show); }

// Returns the replaced procedure, which the new one can pass to CallWindowProc for messages it
// does not handle.
WindowProc SetWindowProc(Window* window, WindowProc proc) {
  if (!IsWindow(window) || !proc) return nullptr;
  WindowProc old = window->proc;
  window->proc = proc;
  return old;
}

LResult CallWindowProc(WindowProc proc, Window* window, uint32_t message, WParam wparam, LParam lparam) {
  return proc ? proc(window, message, wparam, lparam) : 0;
}

ClientPixels ClientFramebuffer(Window* window) {
  if (!IsWindow(window) || !window->is_main) return {};
  return {window->pixels.data(), kClientWidth, kClientHeight, kClientWidth};
}

void PresentClient(Window* window) {
  if (!IsWindow(window) || !window->is_main) return;
  window->upload_all = true;
  WindowBackend().present(window);
}

void PresentClientRect(Window* window, const WindowRect& r) {
  if (!IsWindow(window) || !window->is_main) return;
  // Clipped to the client area; a rectangle wholly outside comes out empty and adds nothing to the
  // pending upload.
  WindowRect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, kClientWidth),
               std::min(r.bottom, kClientHeight)};
  if (c.left < c.right && c.top < c.bottom) {
    WindowRect& u = window->upload;
    // The pending area grows to the box around both: 0, 0, 10, 10 and 20, 20, 30, 30 make 0, 0,
    // 30, 30.
    if (u.left < u.right && u.top < u.bottom)
      u = {std::min(u.left, c.left), std::min(u.top, c.top), std::max(u.right, c.right), std::max(u.bottom, c.bottom)};
    else
      u = c;
  }
  WindowBackend().present(window);
}

Menu* MenuOfWindow(Window* window) { return IsWindow(window) ? window->menu : nullptr; }

// Headless tests start from nothing: every window, queued message and class goes.
void ResetWindowState() {
  while (!W().windows.empty()) DestroyWindow(W().windows.back());
  // Cleared after the windows are gone, since their kWmDestroy handlers may still post messages.
  W().queue.clear();
  W().classes.clear();
}

}  // namespace plat
