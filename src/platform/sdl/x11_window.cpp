// The class hint and the legacy window name of an SDL window on X11.
#include "platform/sdl/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace plat::sdl {

void SetX11ClassAndTitle(SDL_Window* window, std::string_view class_name, std::string_view utf8_title) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  ::Window xwindow = info.info.x11.window;
  std::string name(class_name);
  XClassHint hint;
  hint.res_name = name.data();
  hint.res_class = name.data();
  XSetClassHint(display, xwindow, &hint);
  // Latin-1 text stays a plain string; anything else becomes compound text, which every
  // reader of the legacy name can decode.
  std::string title(utf8_title);
  char* list[] = {title.data()};
  XTextProperty property;
  if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &property) == Success) {
    XSetWMName(display, xwindow, &property);
    XSetWMIconName(display, xwindow, &property);
    XFree(property.value);
  }
  XFlush(display);
}

bool WindowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  // A manager that follows the desktop standards names its own window on the root window.
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type;
  int format;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  bool runs = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                 &count, &left, &data) == Success &&
              type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return runs;
}

}  // namespace plat::sdl
