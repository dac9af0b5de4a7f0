// The SDL backend of windows and menus: the main window drawn by SDL's software renderer (the
// engine composes every picture itself, so no GL stack is loaded), the client framebuffer as a
// texture, scaled and letterboxed only in the desktop's own full screen, the event pump, the
// menu bar worked by the platform's menu tracker, and the modal loops of menus, dialogs and
// boxes. Nothing is drawn unless something changed.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/list_window.h"
#include "platform/menu_tracker.h"
#include "platform/sdl/dialog_view.h"
#include "platform/sdl/gui.h"
#include "platform/sdl/main_window.h"
#include "platform/sdl/menu_bar.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/x11_window.h"
#include "platform/sjis.h"
#include "platform/termination.h"
#include "platform/window_internal.h"

namespace plat {
namespace sdl {
namespace {

struct SdlWindowing {
  Window* main = nullptr;
  std::optional<Gui> gui;
  SDL_Texture* client = nullptr;
  SDL_Texture* canvas = nullptr;         // the surface, drawn first when it is scaled to the window
  std::vector<const ModalLoop*> modals;  // the modal loops running, innermost last
  std::optional<MenuTracker> menu;       // while the menu bar is worked
  // Alt or F10 while it is down with nothing pressed since: its release gives the bar the keys.
  SDL_Keycode menu_key = SDLK_UNKNOWN;
  bool whole_due = true;  // the window must be drawn whole at the next picture
};

SdlWindowing& S() {
  static SdlWindowing s;
  return s;
}

bool FullScreen() { return MainWindow().full_screen; }

bool BarShown() { return S().main && S().main->menu; }

// Windowed, the bar sits above the client area and the window grows by its height; in
// full screen it overlays the top edge.
void UpdateLayout() {
  MainWindowInfo& info = MainWindow();
  int top = (BarShown() && !FullScreen()) ? kMenuBarHeight : 0;
  if (top != info.client_top) {
    info.client_top = top;
    S().whole_due = true;
    if (!FullScreen()) SDL_SetWindowSize(info.window, kClientWidth, kClientHeight + top);
  }
  // Scaled only in full screen, and only when the window is not the surface's own size.
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(info.renderer, &w, &h);
  info.scale = 1.0f;
  info.offset_x = info.offset_y = 0;
  if (FullScreen() && (w != SurfaceWidth() || h != SurfaceHeight()) && w > 0 && h > 0) {
    info.scale = std::min(float(w) / float(SurfaceWidth()), float(h) / float(SurfaceHeight()));
    info.offset_x = int((float(w) - float(SurfaceWidth()) * info.scale) / 2);
    info.offset_y = int((float(h) - float(SurfaceHeight()) * info.scale) / 2);
  }
}

MenuTracker BarTracker() {
  return MenuTracker(S().main->menu, SurfaceWidth(), SurfaceHeight(),
                     [](std::string_view t) { return MenuTextWidth(t); });
}

// Takes over what changed in the framebuffer; the part changed (empty when all did).
SDL_Rect Upload() {
  Window* w = S().main;
  SDL_Rect part{0, 0, 0, 0};
  if (w->upload_all) {
    SDL_UpdateTexture(S().client, nullptr, w->pixels.data(), kClientWidth * 4);
  } else if (w->upload.left < w->upload.right && w->upload.top < w->upload.bottom) {
    part = {w->upload.left, w->upload.top, w->upload.right - w->upload.left, w->upload.bottom - w->upload.top};
    SDL_UpdateTexture(S().client, &part, w->pixels.data() + size_t(part.y) * kClientWidth + size_t(part.x),
                      kClientWidth * 4);
  }
  w->upload_all = false;
  w->upload = {};
  return part;
}

// Only part of the game's picture changed, under nothing else (a typed character, the wait
// cursor): that part alone is drawn into the window's surface and sent to the display.
void RenderPart(const SDL_Rect& part) {
  MainWindowInfo& info = MainWindow();
  SDL_Rect dst{part.x, part.y + info.client_top, part.w, part.h};
  SDL_RenderCopy(info.renderer, S().client, &part, &dst);
  SDL_RenderFlush(info.renderer);
  SDL_UpdateWindowSurfaceRects(info.window, &dst, 1);
}

// Draws and shows one picture: the client area, the bar, the dialogs and the modal overlays.
void Render() {
  MainWindowInfo& info = MainWindow();
  if (!info.renderer || !S().main || !S().gui) return;
  UpdateLayout();
  bool scaled = info.scale != 1.0f || info.offset_x != 0 || info.offset_y != 0;
  bool whole = S().whole_due || S().main->upload_all || !S().modals.empty() || !OpenDialogs().empty() ||
               !OpenListWindows().empty() || scaled;
  SDL_Rect part = Upload();
  if (!whole) {
    if (part.w > 0) RenderPart(part);
    return;
  }
  S().whole_due = false;
  // The GUI's frame is made first, then the picture is drawn: client area, GUI.
  Gui& gui = *S().gui;
  std::optional<MenuTracker> idle_bar;
  if (BarShown()) {
    NeedMenuTexts(gui, S().main->menu);
    gui.UpdateFont();
    if (!S().menu) idle_bar.emplace(BarTracker());
  }
  NeedDialogTexts(gui, OpenDialogs());
  gui.BeginFrame(SurfaceWidth(), SurfaceHeight());
  if (BarShown()) DrawMenuBar(S().menu ? *S().menu : *idle_bar);
  // A box over a dialog has the input; the dialog under it takes none.
  DrawDialogs(OpenDialogs(), S().modals.empty() || S().modals.back()->takes_dialog_input);
  for (const ModalLoop* modal : S().modals) modal->draw();
  gui.EndFrame();

  if (scaled) {
    int w = 0, h = 0;
    if (S().canvas) SDL_QueryTexture(S().canvas, nullptr, nullptr, &w, &h);
    if (w != SurfaceWidth() || h != SurfaceHeight()) {
      if (S().canvas) SDL_DestroyTexture(S().canvas);
      S().canvas = SDL_CreateTexture(info.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, SurfaceWidth(),
                                     SurfaceHeight());
    }
    if (!S().canvas || SDL_SetRenderTarget(info.renderer, S().canvas) != 0) scaled = false;
  }
  SDL_Rect client{0, info.client_top, kClientWidth, kClientHeight};
  SDL_RenderCopy(info.renderer, S().client, nullptr, &client);
  gui.Draw();

  if (scaled) {
    SDL_SetRenderTarget(info.renderer, nullptr);
    SDL_SetRenderDrawColor(info.renderer, 0, 0, 0, 255);
    SDL_RenderClear(info.renderer);
    SDL_Rect dst{info.offset_x, info.offset_y, int(float(SurfaceWidth()) * info.scale),
                 int(float(SurfaceHeight()) * info.scale)};
    SDL_RenderCopy(info.renderer, S().canvas, nullptr, &dst);
  }
  SDL_RenderPresent(info.renderer);
  ReleaseFrameTextures();
}

uint32_t ModsOf(uint16_t mod) {
  return ((mod & KMOD_SHIFT) ? kModShift : 0u) | ((mod & KMOD_CTRL) ? kModCtrl : 0u) |
         ((mod & KMOD_ALT) ? kModAlt : 0u);
}

void PostActivation(bool active) {
  Window* w = S().main;
  if (active) {
    PostMessage(w, kWmActivateApp, 1, 0);
    PostMessage(w, kWmActivate, 1, 0);
  } else {
    PostMessage(w, kWmActivate, 0, 0);
    PostMessage(w, kWmActivateApp, 0, 0);
  }
}

// A snapshot of what the tracker shows, to draw only when it changed.
std::vector<int32_t> MenuState(const MenuTracker& t) {
  std::vector<int32_t> state{t.active() ? 1 : 0};
  for (const MenuTracker::Level& l : t.levels()) state.push_back(l.highlighted);
  return state;
}

// The menu bar worked by the mouse and the keys until a command is chosen or the menus close.
// start puts the tracker into menu mode (a press on the bar, F10, a lone Alt).
void RunMenu(const std::function<void(MenuTracker&)>& start) {
  Gui& gui = *S().gui;
  NeedMenuTexts(gui, S().main->menu);
  gui.UpdateFont();
  S().menu.emplace(BarTracker());
  MenuTracker& tracker = *S().menu;
  start(tracker);
  uint32_t chosen = 0;
  bool close_window = false;
  ModalLoop loop;
  loop.event = [&](const SDL_Event& e, int x, int y) {
    std::vector<int32_t> before = MenuState(tracker);
    switch (e.type) {
      case SDL_KEYDOWN: {
        WParam vk = VirtualKeyOf(e.key.keysym.sym);
        if (vk) chosen = tracker.Key(uint16_t(vk));
        break;
      }
      case SDL_MOUSEMOTION: tracker.MouseMove(x, y); break;
      case SDL_MOUSEBUTTONDOWN: tracker.MouseDown(x, y); break;
      case SDL_MOUSEBUTTONUP: chosen = tracker.MouseUp(x, y); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) close_window = true;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) tracker.Close();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) return 1;
        break;
      default: break;
    }
    return MenuState(tracker) != before ? 1 : 0;
  };
  loop.done = [&] { return !tracker.active(); };
  loop.give_way = [&] { tracker.Close(); };
  RunModalLoop(loop);
  S().menu.reset();
  if (chosen) PostMessage(S().main, kWmCommand, MakeWParam(chosen, 0), 0);
  if (close_window) PostMessage(S().main, kWmClose, 0, 0);
}

bool InBar(int y) { return BarShown() && y >= 0 && y < kMenuBarHeight; }

void HandleKey(const SDL_KeyboardEvent& key, bool& redraw) {
  Window* w = S().main;
  bool down = key.type == SDL_KEYDOWN;
  SDL_Keycode sym = key.keysym.sym;
  bool alt = sym == SDLK_LALT || sym == SDLK_RALT;
  // A lone Alt (pressed and released with nothing in between) or F10 gives the bar the keys.
  bool focus_bar = false;
  if (down && !key.repeat) {
    bool f10 = sym == SDLK_F10 && !(key.keysym.mod & (KMOD_ALT | KMOD_CTRL));
    S().menu_key = (alt || f10) ? sym : SDLK_UNKNOWN;
  } else if (!down) {
    focus_bar = S().menu_key == sym && (alt || sym == SDLK_F10);
    S().menu_key = SDLK_UNKNOWN;
  }
  WParam vk = VirtualKeyOf(sym);
  if (vk) {
    uint32_t mods = ModsOf(key.keysym.mod);
    bool sys = (mods & kModAlt) || vk == kVkF10;
    uint32_t msg = down ? (sys ? kWmSysKeyDown : kWmKeyDown) : (sys ? kWmSysKeyUp : kWmKeyUp);
    LParam lp = LParam(1) | LParam((mods & kModAlt) ? 1u << 29 : 0u) | LParam(key.repeat ? 1u << 30 : 0u) |
                LParam(down ? 0u : 3u << 30);
    PostKeyMessage(w, msg, vk, lp, mods);
    // Alt+F4 closes the window, as the system menu does where a window manager does not.
    if (down && sym == SDLK_F4 && (mods & kModAlt) && !key.repeat) PostMessage(w, kWmClose, 0, 0);
  }
  if (focus_bar && BarShown()) {
    RunMenu([](MenuTracker& t) { t.FocusBar(); });
    redraw = false;
  }
}

void HandleEvent(const SDL_Event& e, bool& redraw) {
  Window* w = S().main;
  int top = MainWindow().client_top;
  switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          // Alt+F4 taken by a window manager: the Alt released after it opens no menu.
          S().menu_key = SDLK_UNKNOWN;
          PostMessage(w, kWmClose, 0, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: PostActivation(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          S().menu_key = SDLK_UNKNOWN;
          PostActivation(false);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          InvalidateWindow(w);
          S().whole_due = true;
          redraw = true;
          break;
        case SDL_WINDOWEVENT_LEAVE: S().gui->MouseLeft(); break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(e.key, redraw); break;
    case SDL_TEXTINPUT:
      for (char ch : Utf8ToCp932(std::string_view(e.text.text))) PostMessage(w, kWmChar, WParam(uint8_t(ch)), 1);
      break;
    case SDL_MOUSEMOTION: {
      int x, y;
      WindowToSurface(e.motion.x, e.motion.y, &x, &y);
      S().gui->MouseMove(float(x), float(y));
      if (!InBar(y)) {
        PostMessage(w, kWmSetCursor, WParam(0), MakeLParam(kHtClient, kWmMouseMove));
        PostMessage(w, kWmMouseMove, 0, MakeLParam(x, std::max(y - top, 0)));
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      S().menu_key = SDLK_UNKNOWN;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      int x, y;
      WindowToSurface(e.button.x, e.button.y, &x, &y);
      if (InBar(y)) {
        if (down) {
          RunMenu([x, y](MenuTracker& t) { t.MouseDown(x, y); });
          redraw = false;
        }
        break;
      }
      uint32_t msg = 0;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: msg = down ? kWmLButtonDown : kWmLButtonUp; break;
        case SDL_BUTTON_RIGHT: msg = down ? kWmRButtonDown : kWmRButtonUp; break;
        case SDL_BUTTON_MIDDLE: msg = down ? kWmMButtonDown : kWmMButtonUp; break;
        default: break;
      }
      if (msg) PostMessage(w, msg, 0, MakeLParam(x, std::max(y - top, 0)));
      break;
    }
    case SDL_MOUSEWHEEL: PostMessage(w, kWmMouseWheel, MakeWParam(0, uint32_t(e.wheel.y * 120)), 0); break;
    default: break;  // SDL_QUIT: the close box comes as the window's own close event; signals are ours
  }
}

// The GUI takes what a modal loop's events carry; the mouse in surface coordinates.
void FeedGui(const SDL_Event& e, int* x, int* y) {
  Gui& gui = *S().gui;
  *x = *y = 0;
  switch (e.type) {
    case SDL_MOUSEMOTION:
      WindowToSurface(e.motion.x, e.motion.y, x, y);
      gui.MouseMove(float(*x), float(*y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      WindowToSurface(e.button.x, e.button.y, x, y);
      gui.MouseMove(float(*x), float(*y));
      int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
      gui.MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL: gui.Wheel(float(e.wheel.y)); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) gui.MouseLeft();
      break;
    default: gui.KeyEvent(e); break;
  }
}

void SdlCreateMain(Window* w) {
  MainWindowInfo& info = MainWindow();
  S().main = w;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");  // the letterboxed full screen
  if (!InitSubsystem(SDL_INIT_VIDEO)) {
    std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
    return;
  }
  int top = w->menu ? kMenuBarHeight : 0;
  std::string title = Cp932ToUtf8(w->caption);
  info.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kClientWidth,
                                 kClientHeight + top, SDL_WINDOW_HIDDEN);
  if (!info.window) {
    std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
    QuitSubsystem(SDL_INIT_VIDEO);
    return;
  }
  SetX11ClassAndTitle(info.window, w->class_name, title);
  SDL_ShowWindow(info.window);
  info.renderer = SDL_CreateRenderer(info.window, -1, SDL_RENDERER_SOFTWARE);
  info.client_top = top;
  if (!info.renderer) {
    std::fprintf(stderr, "SDL renderer: %s\n", SDL_GetError());
    return;
  }
  // The texture takes the framebuffer's pixels as they are (the alpha byte is not shown).
  S().client = SDL_CreateTexture(info.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kClientWidth,
                                 kClientHeight);
  S().gui.emplace();
  if (!S().gui->Init(info.renderer)) {
    S().gui.reset();
    return;
  }
  SDL_StartTextInput();
  Render();
}

void SdlDestroyMain(Window*) {
  MainWindowInfo& info = MainWindow();
  S().gui.reset();
  if (S().canvas) SDL_DestroyTexture(S().canvas);
  if (S().client) SDL_DestroyTexture(S().client);
  if (info.renderer) SDL_DestroyRenderer(info.renderer);
  if (info.window) {
    SDL_DestroyWindow(info.window);
    QuitSubsystem(SDL_INIT_VIDEO);
  }
  info = {};
  S().main = nullptr;
  S().client = S().canvas = nullptr;
  S().modals.clear();
  S().menu.reset();
  S().menu_key = SDLK_UNKNOWN;
  S().whole_due = true;
}

void SdlPump() {
  if (!S().gui) return;
  bool redraw = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e, redraw);
  if (redraw) Render();
}

bool SdlWait() {
  if (!S().gui) return false;
  SDL_WaitEventTimeout(nullptr, 100);
  return true;
}

void SdlPresent(Window*) { Render(); }

void SdlRunDialog(Dialog* d) { RunDialogView(d); }

WindowRect SdlDesktop() {
  SDL_DisplayMode mode;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) return {0, 0, mode.w, mode.h};
  return {0, 0, 1024, 768};
}

void SdlShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace

int SurfaceWidth() { return kClientWidth; }
int SurfaceHeight() { return kClientHeight + MainWindow().client_top; }

Gui* MainGui() { return S().gui ? &*S().gui : nullptr; }

bool RunModalLoop(const ModalLoop& loop) {
  if (!S().gui) return false;
  S().modals.push_back(&loop);
  int frames = loop.first_frames;
  while (!loop.done()) {
    if (TerminationRequested()) {
      loop.give_way();
      if (loop.done()) break;
    }
    for (; frames > 0 && !loop.done(); --frames) {
      loop.prepare();
      Render();
      loop.after_frame();
    }
    if (loop.done()) break;
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, 100)) continue;  // a termination request is seen within that time
    do {
      int x, y;
      FeedGui(e, &x, &y);
      if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) PostActivation(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) PostActivation(false);
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) frames = std::max(frames, 1);
      }
      frames = std::max(frames, loop.event(e, x, y));
    } while (!loop.done() && SDL_PollEvent(&e));
  }
  S().modals.pop_back();
  loop.leave();
  ForgetModalPresses();
  S().whole_due = true;  // what the loop drew over goes
  Render();
  return true;
}

WParam VirtualKeyOf(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return WParam('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return WParam('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return WParam(kVkF1 + (k - SDLK_F1));
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kVkReturn;
    case SDLK_ESCAPE: return kVkEscape;
    case SDLK_BACKSPACE: return kVkBack;
    case SDLK_TAB: return kVkTab;
    case SDLK_SPACE: return kVkSpace;
    case SDLK_PAGEUP: return kVkPrior;
    case SDLK_PAGEDOWN: return kVkNext;
    case SDLK_END: return kVkEnd;
    case SDLK_HOME: return kVkHome;
    case SDLK_LEFT: return kVkLeft;
    case SDLK_UP: return kVkUp;
    case SDLK_RIGHT: return kVkRight;
    case SDLK_DOWN: return kVkDown;
    case SDLK_INSERT: return kVkInsert;
    case SDLK_DELETE: return kVkDelete;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return kVkShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return kVkControl;
    case SDLK_LALT:
    case SDLK_RALT: return kVkMenu;
    default: return 0;
  }
}

}  // namespace sdl

const WindowOps kSdlWindowOps = {sdl::SdlCreateMain, sdl::SdlDestroyMain, sdl::SdlPump,    sdl::SdlWait,
                                 sdl::SdlPresent,    sdl::SdlRunDialog,   sdl::SdlDesktop, sdl::SdlShowCursor};

}  // namespace plat
