// What a player does to the program's window under a virtual X display, for the smoke tests
// and the measurement script: start it and time its first lit pixel, find its window, give
// it the focus, press keys (for as long as asked) and buttons, move the pointer, ask it to
// close as a window manager's close box does, and take a picture of it (compared with a
// golden file, or written out).
//
//   x11_drive launch PROGRAM [ARGS...]   starts PROGRAM; prints "pid N", then "first_lit_ms T
//                                        cpu_ms C" once its window shows a pixel that is not black
//   x11_drive wait CLASS [MS]            waits for a mapped window of the class
//   x11_drive focus CLASS                gives it the input focus
//   x11_drive key KEYSYM [HOLD_MS]       presses and releases a key (20 ms by default); a
//                                        chord as Alt_L+Return holds the first ones meanwhile
//   x11_drive keys KEYSYM...             presses them one after the other
//   x11_drive size CLASS                 prints "W H" of the window, then of the screen
//   x11_drive name CLASS                 prints the window's legacy name (WM_NAME) as UTF-8
//   x11_drive move CLASS X Y             moves the pointer to a point of the window
//   x11_drive press CLASS X Y            presses and releases the left button there
//   x11_drive down CLASS X Y / up CLASS X Y
//   x11_drive close CLASS                the close box: WM_DELETE_WINDOW
//   x11_drive shot CLASS FILE.png [X Y W H]          a picture of the window (or of a part)
//   x11_drive golden CLASS NAME X Y W H  compares a part with tests/golden/NAME.png
//                                        (QUORAL_UPDATE_GOLDEN=1 rewrites it); exit code 1 on a difference
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/png_io.h"

namespace {

Display* g_display = nullptr;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool HasClass(::Window w, const char* wanted) {
  XClassHint hint;
  if (!XGetClassHint(g_display, w, &hint)) return false;
  bool match = hint.res_class && std::strcmp(hint.res_class, wanted) == 0;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return match;
}

// A mapped top-level window of the class (also one level below the root's children, where a
// window manager puts its frames), or 0.
::Window Find(const char* wanted) {
  ::Window root = DefaultRootWindow(g_display), parent, *children = nullptr;
  unsigned count = 0;
  ::Window found = 0;
  if (!XQueryTree(g_display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(g_display, children[i], &a) || a.map_state != IsViewable) continue;
    if (HasClass(children[i], wanted)) {
      found = children[i];
      break;
    }
    ::Window r, p, *inner = nullptr;
    unsigned n = 0;
    if (XQueryTree(g_display, children[i], &r, &p, &inner, &n)) {
      for (unsigned k = 0; k < n && !found; ++k)
        if (HasClass(inner[k], wanted)) found = inner[k];
      if (inner) XFree(inner);
    }
  }
  if (children) XFree(children);
  return found;
}

::Window Wait(const char* wanted, int ms) {
  for (int waited = 0; waited <= ms; waited += 10) {
    if (::Window w = Find(wanted)) return w;
    Sleep(10);
  }
  return 0;
}

::Window Need(const char* wanted) {
  ::Window w = Wait(wanted, 10000);
  if (!w) {
    std::fprintf(stderr, "x11_drive: no window of class %s\n", wanted);
    std::exit(2);
  }
  return w;
}

bool Image(::Window w, int x, int y, int width, int height, support::ArgbImage* out) {
  XImage* image = XGetImage(g_display, w, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return false;
  out->width = width;
  out->height = height;
  out->pixels.resize(size_t(width) * size_t(height));
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      out->pixels[size_t(row) * size_t(width) + size_t(col)] =
          0xFF000000u | uint32_t(XGetPixel(image, col, row) & 0xFFFFFF);
  XDestroyImage(image);
  return true;
}

bool WindowSize(::Window w, int* width, int* height) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(g_display, w, &a)) return false;
  *width = a.width;
  *height = a.height;
  return true;
}

void KeyDown(const char* name, bool down) {
  KeySym sym = XStringToKeysym(name);
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(g_display, sym);
  if (!code) {
    std::fprintf(stderr, "x11_drive: no key %s\n", name);
    std::exit(2);
  }
  XTestFakeKeyEvent(g_display, code, down ? True : False, CurrentTime);
  XFlush(g_display);
}

void Key(const std::string& chord, int hold_ms) {
  std::vector<std::string> keys;
  for (size_t at = 0; at <= chord.size();) {
    size_t plus = chord.find('+', at);
    if (plus == std::string::npos) plus = chord.size();
    keys.push_back(chord.substr(at, plus - at));
    at = plus + 1;
  }
  for (const std::string& k : keys) KeyDown(k.c_str(), true);
  Sleep(hold_ms);
  for (size_t i = keys.size(); i-- > 0;) KeyDown(keys[i].c_str(), false);
  XSync(g_display, False);
}

void MoveTo(::Window w, int x, int y) {
  ::Window child;
  int rx = 0, ry = 0;
  XTranslateCoordinates(g_display, w, DefaultRootWindow(g_display), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(g_display, -1, rx, ry, CurrentTime);
  XSync(g_display, False);
}

void Button(bool down) {
  XTestFakeButtonEvent(g_display, 1, down ? True : False, CurrentTime);
  XSync(g_display, False);
}

uint64_t CpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  size_t at = close + 2;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    fields.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (fields.size() < 13) return 0;
  uint64_t ticks = std::stoull(fields[11]) + std::stoull(fields[12]);  // utime, stime
  return ticks * 1000 / uint64_t(sysconf(_SC_CLK_TCK));
}

int Launch(char** argv) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execv(argv[0], argv);
    std::perror("x11_drive: exec");
    _exit(127);
  }
  std::printf("pid %d\n", int(pid));
  std::fflush(stdout);
  for (;;) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "x11_drive: the program ended before it showed anything\n");
      return 1;
    }
    if (::Window w = Find("QUORAL")) {
      int width, height;
      support::ArgbImage image;
      if (WindowSize(w, &width, &height) && Image(w, 0, 0, width, height, &image)) {
        for (uint32_t p : image.pixels) {
          if ((p & 0xFFFFFF) == 0) continue;
          double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
          std::printf("first_lit_ms %.1f cpu_ms %llu\n", ms, static_cast<unsigned long long>(CpuMs(pid)));
          return 0;
        }
      }
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
      std::fprintf(stderr, "x11_drive: nothing lit within 20 s\n");
      return 1;
    }
    Sleep(2);
  }
}

// The window may still be drawing what the test waits for: a few seconds' tries before a
// difference counts.
int Golden(::Window w, const std::string& name, int x, int y, int width, int height) {
  std::string path = std::string(QUORAL_SOURCE_DIR) + "/tests/golden/" + name + ".png";
  const char* update = std::getenv("QUORAL_UPDATE_GOLDEN");
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  support::ArgbImage expected, actual;
  bool have_expected = support::DecodePng(bytes, expected);
  for (int tries = 0; tries < 30; ++tries) {
    if (tries) Sleep(100);
    if (!Image(w, x, y, width, height, &actual)) return 2;
    if (update && *update && *update != '0') break;
    if (have_expected && expected.width == actual.width && expected.height == actual.height &&
        expected.pixels == actual.pixels) {
      std::printf("golden %s matches\n", name.c_str());
      return 0;
    }
  }
  std::vector<uint8_t> encoded = support::EncodePng(actual, false);
  if (update && *update && *update != '0') {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(encoded.data()), std::streamsize(encoded.size()));
    std::printf("golden %s rewritten\n", name.c_str());
    return 0;
  }
  std::string written = "/tmp/" + name.substr(name.rfind('/') + 1) + ".actual.png";
  std::ofstream(written, std::ios::binary)
      .write(reinterpret_cast<const char*>(encoded.data()), std::streamsize(encoded.size()));
  std::printf("golden %s differs (the picture taken: %s)\n", name.c_str(), written.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: x11_drive COMMAND ...\n");
    return 2;
  }
  g_display = XOpenDisplay(nullptr);
  if (!g_display) {
    std::fprintf(stderr, "x11_drive: no X display\n");
    return 2;
  }
  std::string command = argv[1];
  auto arg = [&](int i) -> const char* {
    if (i >= argc) {
      std::fprintf(stderr, "x11_drive %s: missing arguments\n", command.c_str());
      std::exit(2);
    }
    return argv[i];
  };
  auto number = [&](int i) { return std::atoi(arg(i)); };
  if (command == "launch") {
    arg(2);
    return Launch(argv + 2);
  }
  if (command == "wait") return Wait(arg(2), argc > 3 ? number(3) : 10000) ? 0 : 1;
  if (command == "key") {
    Key(arg(2), argc > 3 ? number(3) : 20);
    return 0;
  }
  if (command == "keys") {
    for (int i = 2; i < argc; ++i) {
      Key(argv[i], 20);
      Sleep(40);
    }
    return 0;
  }
  ::Window w = Need(arg(2));
  if (command == "size") {
    int width = 0, height = 0;
    WindowSize(w, &width, &height);
    std::printf("%d %d %d %d\n", width, height, DisplayWidth(g_display, DefaultScreen(g_display)),
                DisplayHeight(g_display, DefaultScreen(g_display)));
    return 0;
  }
  if (command == "name") {
    XTextProperty property;
    char** list = nullptr;
    int count = 0;
    if (!XGetWMName(g_display, w, &property)) return 1;
    if (Xutf8TextPropertyToTextList(g_display, &property, &list, &count) == Success && count > 0)
      std::printf("%s\n", list[0]);
    if (list) XFreeStringList(list);
    XFree(property.value);
    return count > 0 ? 0 : 1;
  }
  if (command == "focus") {
    XRaiseWindow(g_display, w);
    XSetInputFocus(g_display, w, RevertToParent, CurrentTime);
    XSync(g_display, False);
    return 0;
  }
  if (command == "move" || command == "press" || command == "down" || command == "up") {
    MoveTo(w, number(3), number(4));
    if (command == "press" || command == "down") Button(true);
    if (command == "press") Sleep(30);
    if (command == "press" || command == "up") Button(false);
    return 0;
  }
  if (command == "close") {
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(g_display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(g_display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(g_display, w, False, NoEventMask, &e);
    XSync(g_display, False);
    return 0;
  }
  if (command == "shot") {
    int width = 0, height = 0;
    if (!WindowSize(w, &width, &height)) return 1;
    int x = argc > 7 ? number(4) : 0, y = argc > 7 ? number(5) : 0;
    if (argc > 7) {
      width = number(6);
      height = number(7);
    }
    support::ArgbImage image;
    if (!Image(w, x, y, width, height, &image)) return 1;
    std::vector<uint8_t> png = support::EncodePng(image, false);
    std::ofstream(arg(3), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return 0;
  }
  if (command == "golden") return Golden(w, arg(3), number(4), number(5), number(6), number(7));
  std::fprintf(stderr, "x11_drive: unknown command %s\n", command.c_str());
  return 2;
}
