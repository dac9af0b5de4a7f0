// Window classes, the window registry, the window base class and the shared procedure.
#include "shell/window.h"

#include "base/list.h"

namespace {

// Pairs window objects with platform handles through a global list: the Window constructor adds a
// record and the destructor takes it out. Create passes its own object through the creation
// parameter, WindowClassProc stores the handle in it on kWmCreate, and later messages find the
// object by that handle and go to its virtual WindowProc. InitWindowSystem has to run before any
// window object is built, because it resets the list.
constexpr const char* kDefaultClassName = "DefaultWindowClass";

// Registry records, newest first.
struct WindowRecord : SListLink {
  Window* window;
};

SListLink* g_registry = nullptr;
void* g_instance = nullptr;
WindowClass* g_default_class = nullptr;

// What Window::Create hands to WindowClassProc through kWmCreate.
struct CreateRecord {
  void* user_value;
  Window* window;
};

// Both match functions return 0 for a hit, as a string comparison does, and 1 otherwise.
int MatchesHandle(SListLink* record, intptr_t handle) {
  return static_cast<WindowRecord*>(record)->window->handle() == reinterpret_cast<plat::Window*>(handle) ? 0 : 1;
}

int MatchesObject(SListLink* record, intptr_t object) {
  return static_cast<WindowRecord*>(record)->window == reinterpret_cast<Window*>(object) ? 0 : 1;
}

}  // namespace

WindowClass::WindowClass(const char* name) {
  size = 48;
  style = plat::kCsHRedraw | plat::kCsVRedraw;
  proc = WindowClassProc;
  class_extra = window_extra = 0;
  // Copied at construction, so a class built before InitWindowSystem would carry a null instance.
  instance = g_instance;
  icon = small_icon = plat::kIdiApplication;
  cursor = plat::kIdcArrow;
  background = plat::kWhiteBrush;
  menu_name = nullptr;
  class_name = name;
}

bool WindowClass::Register() const { return plat::RegisterWindowClass(*this); }
bool WindowClass::Unregister() const { return plat::UnregisterWindowClass(class_name); }

Window::Window() {
  auto* record = new WindowRecord;
  record->window = this;
  g_registry = SListAppend(record, g_registry);
}

Window::~Window() {
  // The record is still listed here, so a message sent during destruction finds this object.
  // Derived parts are already gone, so it runs Window::WindowProc, not an override.
  if (plat::IsWindow(handle_)) plat::DestroyWindow(handle_);
  if (SListLink* record = SListFind(g_registry, MatchesObject, reinterpret_cast<intptr_t>(this))) {
    g_registry = SListRemove(g_registry, record);
    delete static_cast<WindowRecord*>(record);
  }
}

void Window::Delete(Window* window) { delete window; }

plat::Window* Window::Create(uint32_t ex_style, const char* class_name, std::string_view caption, uint32_t style,
                             const Rect& rect, plat::Window* parent, plat::Menu* menu, void* user_value) {
  // Lives on this stack frame, so the pointer is good only until Create returns.
  CreateRecord record{user_value, this};
  // The platform wants a size, not a far corner: left 10 and right 110 give a width of 100.
  handle_ = plat::CreateWindowEx(ex_style, class_name ? class_name : kDefaultClassName, caption, style, rect.left,
                                 rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, menu, &record);
  return handle_;
}

plat::LResult Window::WindowProc(uint32_t message, plat::WParam wparam, plat::LParam lparam) {
  // Closing ends the message loop but leaves the window standing; the destructor destroys it
  // later.
  if (message == plat::kWmClose) {
    plat::PostQuitMessage(0);
    return 0;
  }
  return plat::DefWindowProc(handle_, message, wparam, lparam);
}

void InitWindowSystem(void* instance) {
  g_instance = instance;
  g_registry = nullptr;
  // Must follow the g_instance assignment, which the WindowClass constructor reads.
  g_default_class = new WindowClass(kDefaultClassName);
  g_default_class->Register();
}

void ShutdownWindowSystem() {
  // Each destructor takes its record out, so the head is always the next one.
  while (g_registry) Window::Delete(static_cast<WindowRecord*>(g_registry)->window);
  // A class can be unregistered only once its windows are gone, hence after the loop.
  if (g_default_class) {
    g_default_class->Unregister();
    delete g_default_class;
    g_default_class = nullptr;
  }
}

void* ProgramInstance() { return g_instance; }

Window* FindWindowObject(plat::Window* handle) {
  SListLink* record = SListFind(g_registry, MatchesHandle, reinterpret_cast<intptr_t>(handle));
  return record ? static_cast<WindowRecord*>(record)->window : nullptr;
}

plat::LResult WindowClassProc(plat::Window* handle, uint32_t message, plat::WParam wparam, plat::LParam lparam) {
  if (message == plat::kWmCreate) {
    auto* info = reinterpret_cast<plat::CreateInfo*>(lparam);
    auto* record = static_cast<CreateRecord*>(info->create_params);
    if (!record) return plat::DefWindowProc(handle, message, wparam, lparam);
    Window* window = record->window;
    // Set before the dispatch, since CreateWindowEx has not returned yet and WindowProc passes
    // handle_ on.
    window->handle_ = handle;
    // The handler sees the caller's own value, as if it had been passed directly; the record is
    // put back afterwards.
    info->create_params = record->user_value;
    plat::LResult result = window->WindowProc(message, wparam, lparam);
    info->create_params = record;
    return result;
  }
  Window* window = FindWindowObject(handle);
  // Also taken by messages that arrive before kWmCreate, when no object holds the handle yet.
  if (!window) return plat::DefWindowProc(handle, message, wparam, lparam);
  return window->WindowProc(message, wparam, lparam);
}
