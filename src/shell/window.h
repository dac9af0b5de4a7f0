// Window objects over the platform's windows: the window class record, the registry that
// finds an object by its handle, the base class and the procedure every class shares.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/rect.h"
#include "platform/window.h"

// A window-class record with the defaults every class of the program starts from.
struct WindowClass : plat::WindowClassInfo {
  explicit WindowClass(const char* name);
  bool Register() const;
  bool Unregister() const;
};

// A window object. Objects live on the heap only: the registry (ShutdownWindowSystem) and
// their owners delete them through Window::Delete, never as locals.
class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  static void Delete(Window* window);

  // Creates the platform window (a null class name means "DefaultWindowClass"); the
  // rectangle is the outer one. Stores and returns the handle.
  plat::Window* Create(uint32_t ex_style, const char* class_name, std::string_view caption_cp932, uint32_t style,
                       const Rect& rect, plat::Window* parent, plat::Menu* menu, void* user_value);
  plat::Window* handle() const { return handle_; }

  virtual plat::LResult WindowProc(uint32_t message, plat::WParam wparam, plat::LParam lparam);
  virtual void Hook() {}

 protected:
  Window();
  virtual ~Window();  // destroys the platform window if it still exists

  plat::Window* handle_ = nullptr;

  friend plat::LResult WindowClassProc(plat::Window*, uint32_t, plat::WParam, plat::LParam);
};

// Keeps the instance, empties the registry and registers "DefaultWindowClass".
void InitWindowSystem(void* instance);
// Deletes every window object still registered, then unregisters "DefaultWindowClass".
void ShutdownWindowSystem();
void* ProgramInstance();

// The procedure of every class: routes each message to the window object of its handle.
plat::LResult WindowClassProc(plat::Window* handle, uint32_t message, plat::WParam wparam, plat::LParam lparam);

// The object of a handle (the newest registered first), or null.
Window* FindWindowObject(plat::Window* handle);
