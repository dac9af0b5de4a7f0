// Windows and the message queue: window classes, the one main window and plain windows,
// posted and sent messages with pointer-sized arguments, window properties, and the main
// window's 800 x 600 32-bit client framebuffer.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {

struct Window;
struct Menu;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
using WindowProc = LResult (*)(Window* window, uint32_t message, WParam wparam, LParam lparam);

// Message numbers, with the values the engine's stored constants expect.
enum WindowMessage : uint32_t {
  kWmCreate = 0x0001,
  kWmDestroy = 0x0002,
  kWmSize = 0x0005,  // lparam: the client width in the low word, the height in the high word
  kWmActivate = 0x0006,
  kWmPaint = 0x000F,
  kWmClose = 0x0010,
  kWmQuit = 0x0012,
  kWmEndSession = 0x0016,  // wparam 1: the program is asked to end (a termination signal)
  kWmActivateApp = 0x001C,
  kWmSetCursor = 0x0020,
  kWmNcDestroy = 0x0082,  // the last message a window gets, after kWmDestroy
  kWmKeyDown = 0x0100,
  kWmKeyUp = 0x0101,
  kWmChar = 0x0102,
  kWmSysKeyDown = 0x0104,
  kWmSysKeyUp = 0x0105,
  kWmInitDialog = 0x0110,
  kWmCommand = 0x0111,
  kWmHScroll = 0x0114,
  kWmVScroll = 0x0115,
  kWmMouseMove = 0x0200,
  kWmLButtonDown = 0x0201,
  kWmLButtonUp = 0x0202,
  kWmRButtonDown = 0x0204,
  kWmRButtonUp = 0x0205,
  kWmMButtonDown = 0x0207,
  kWmMButtonUp = 0x0208,
  kWmMouseWheel = 0x020A,
  kWmUser = 0x0400,
};

// Virtual-key codes the engine and the tables use.
enum VirtualKey : uint16_t {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVkF1 = 0x70,
  kVkF10 = 0x79,
  kVkF12 = 0x7B,
};

constexpr uint32_t kHtClient = 1;  // WM_SETCURSOR: the pointer is over the client area

// Window and class styles (the bits the engine passes).
enum WindowStyle : uint32_t {
  kWsVisible = 0x10000000,
  kWsCaption = 0x00C00000,
  kWsSysMenu = 0x00080000,
  kWsMinimizeBox = 0x00020000,
};
enum ClassStyle : uint32_t { kCsVRedraw = 0x1, kCsHRedraw = 0x2, kCsOwnDc = 0x20 };
enum StockBrush : int32_t { kWhiteBrush = 0, kBlackBrush = 4 };
constexpr int32_t kIdiApplication = 32512;  // the standard application icon
constexpr int32_t kIdcArrow = 32512;        // the standard arrow cursor

constexpr WParam MakeWParam(uint32_t low, uint32_t high) { return WParam((low & 0xFFFF) | ((high & 0xFFFF) << 16)); }
constexpr LParam MakeLParam(int32_t low, int32_t high) {
  return LParam(int32_t(uint32_t(low & 0xFFFF) | (uint32_t(high & 0xFFFF) << 16)));
}
constexpr uint32_t LowWord(uintptr_t v) { return uint32_t(v & 0xFFFF); }
constexpr uint32_t HighWord(uintptr_t v) { return uint32_t((v >> 16) & 0xFFFF); }

// A window class: the procedure and the look of every window made from it.
struct WindowClassInfo {
  uint32_t size = 48;
  uint32_t style = 0;
  WindowProc proc = nullptr;
  int32_t class_extra = 0, window_extra = 0;
  void* instance = nullptr;
  int32_t icon = 0, small_icon = 0;  // resource numbers
  int32_t cursor = 0;
  int32_t background = kWhiteBrush;
  const char* menu_name = nullptr;
  const char* class_name = nullptr;
};
// False when the name is taken (the first registration stays) or missing.
bool RegisterWindowClass(const WindowClassInfo& info);
bool UnregisterWindowClass(std::string_view class_name);

// What kWmCreate's lparam points at; create_params is the creator's value.
struct CreateInfo {
  void* create_params;
  Menu* menu;
  Window* parent;
  int32_t height, width, y, x;
  uint32_t style;
  const char* caption;
  const char* class_name;
  uint32_t ex_style;
};

// Creates a window of a registered class (null when there is none, or when kWmCreate
// answers -1). A top-level window with a caption is the main window: the backend shows it
// (only one exists at a time; a second one is refused). Every other window is plain: it
// takes messages and properties and shows nothing. The rectangle is the outer one.
Window* CreateWindowEx(uint32_t ex_style, std::string_view class_name, std::string_view caption_cp932, uint32_t style,
                       int32_t x, int32_t y, int32_t width, int32_t height, Window* parent, Menu* menu,
                       void* create_params);
// Sends kWmDestroy, destroys the attached menu and frees the window; pending messages for it
// are dropped.
bool DestroyWindow(Window* window);
bool IsWindow(Window* window);
Window* FindWindowByClass(std::string_view class_name);  // a top-level window of the class
Window* MainWindowHandle();                              // the main window, or null

// The outer rectangle of a client rectangle for a style (caption, border, menu bar).
struct WindowRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
void AdjustWindowRectEx(WindowRect& rect, uint32_t style, bool has_menu, uint32_t ex_style);
WindowRect DesktopRect();
constexpr int32_t kMenuBarHeight = 20;  // the bar above the client area, in pixels

// The message queue. A message's key_mods hold the modifier keys at the time of a key
// message (kModShift, kModCtrl, kModAlt).
enum KeyModifier : uint32_t { kModShift = 1, kModCtrl = 2, kModAlt = 4 };
struct Message {
  Window* window = nullptr;
  uint32_t message = 0;
  WParam wparam = 0;
  LParam lparam = 0;
  uint32_t key_mods = 0;
};
bool PostMessage(Window* window, uint32_t message, WParam wparam, LParam lparam);
void PostKeyMessage(Window* window, uint32_t message, WParam vk, LParam lparam, uint32_t key_mods);
void PostQuitMessage(int32_t exit_code);
LResult SendMessage(Window* window, uint32_t message, WParam wparam, LParam lparam);
// Reads the backend's events into the queue first, and a termination request (termination.h)
// as kWmEndSession for the main window. With nothing queued, a window whose picture was
// invalidated gets kWmPaint.
bool PeekMessage(Message& out, bool remove);
// Takes the next message, waiting for one; false for kWmQuit.
bool GetMessage(Message& out);
// Key presses that give characters (Enter, Backspace, Escape, Tab) post kWmChar too.
bool TranslateMessage(const Message& message);
LResult DispatchMessage(const Message& message);
// Default handling: kWmClose destroys the window; the rest answers 0.
LResult DefWindowProc(Window* window, uint32_t message, WParam wparam, LParam lparam);
// The window's picture needs painting: kWmPaint comes when the queue is empty.
void InvalidateWindow(Window* window);
void UpdateWindow(Window* window);  // sends kWmPaint now when one is due

// Properties by name.
bool SetProp(Window* window, std::string_view name, void* value);
void* GetProp(Window* window, std::string_view name);
void* RemoveProp(Window* window, std::string_view name);

void ShowSystemCursor(bool show);

// Subclassing: puts a new procedure in place and returns the one it replaces (null, and
// nothing changes, for no window or no procedure). CallWindowProc passes a message on to a
// procedure kept that way.
WindowProc SetWindowProc(Window* window, WindowProc proc);
LResult CallWindowProc(WindowProc proc, Window* window, uint32_t message, WParam wparam, LParam lparam);

// Moves the system cursor to a point of the main window's client area; false for any other
// window.
bool SetCursorClientPos(Window* window, int32_t x, int32_t y);

// The main window's client framebuffer: 800 x 600 pixels, 0xAARRGGBB, row after row.
constexpr int32_t kClientWidth = 800, kClientHeight = 600;
struct ClientPixels {
  uint32_t* pixels = nullptr;                 // null when the window is no main window
  int32_t width = 0, height = 0, stride = 0;  // stride in pixels
};
ClientPixels ClientFramebuffer(Window* window);
// The framebuffer changed: the backend shows it (SDL: at once, with the menu bar above).
void PresentClient(Window* window);
// Only this part of the framebuffer changed since the last showing (the window context's
// blits): the backend takes over just that part, then shows the window.
void PresentClientRect(Window* window, const WindowRect& changed);

}  // namespace plat
