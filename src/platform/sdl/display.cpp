// The SDL display: one driver per video display, SDL's display modes (depth counted from the
// bytes of a pixel, so a 32-bit pixel is 32 bits), full screen as SDL's full-screen window at
// the chosen mode, and the window's border and place. A display without a mode of the
// client area's size offers one anyway at the desktop's depth: the desktop's own full screen,
// with the picture scaled and letterboxed, so full screen always works.
#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/display_ops.h"
#include "platform/sdl/main_window.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/x11_window.h"
#include "platform/sjis.h"
#include "platform/window_internal.h"

namespace plat {
namespace {

// Holds the video subsystem for the duration of a query.
struct VideoScope {
  bool ok = sdl::InitSubsystem(SDL_INIT_VIDEO);
  ~VideoScope() {
    if (ok) sdl::QuitSubsystem(SDL_INIT_VIDEO);
  }
};

SDL_Window* SdlWindowOf(Window* window) { return window && window->is_main ? sdl::MainWindow().window : nullptr; }

std::vector<DisplayDriverInfo> SdlDrivers() {
  std::vector<DisplayDriverInfo> out;
  VideoScope video;
  if (!video.ok) return out;
  int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    DisplayDriverInfo d;
    const char* name = SDL_GetDisplayName(i);
    d.description = Utf8ToCp932(name ? name : "display");
    d.name = "display" + std::to_string(i + 1);
    d.has_guid = i > 0;
    if (d.has_guid) d.guid[0] = uint8_t(i);
    d.monitor = uintptr_t(i + 1);
    out.push_back(d);
  }
  return out;
}

DisplayModeInfo ToMode(const SDL_DisplayMode& m) {
  return {m.w, m.h, int32_t(SDL_BYTESPERPIXEL(m.format)) * 8, m.refresh_rate};
}

std::vector<DisplayModeInfo> SdlModes(int32_t driver) {
  std::vector<DisplayModeInfo> out;
  VideoScope video;
  if (!video.ok) return out;
  int count = SDL_GetNumDisplayModes(driver);
  bool client_size = false;
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(driver, i, &m) != 0) continue;
    DisplayModeInfo mode = ToMode(m);
    client_size = client_size || (mode.width == kClientWidth && mode.height == kClientHeight);
    if (std::find(out.begin(), out.end(), mode) == out.end()) out.push_back(mode);
  }
  SDL_DisplayMode desktop;
  if (!client_size && SDL_GetDesktopDisplayMode(driver, &desktop) == 0)
    out.push_back({kClientWidth, kClientHeight, ToMode(desktop).bits, desktop.refresh_rate});
  return out;
}

DisplayResult SdlFault(DisplayCall, const DisplayModeInfo*) { return kDisplayOk; }

// Without a window manager nobody acts on SDL's full-screen request: the window itself covers
// the display, without a border, on top.
bool CoverDisplay(SDL_Window* w, int32_t driver) {
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(driver, &bounds) != 0) return false;
  SDL_SetWindowBordered(w, SDL_FALSE);
  SDL_SetWindowPosition(w, bounds.x, bounds.y);
  SDL_SetWindowSize(w, bounds.w, bounds.h);
  SDL_RaiseWindow(w);
  sdl::MainWindow().covering = true;
  return true;
}

bool SdlEnter(Window* window, int32_t driver, const DisplayModeInfo& mode) {
  SDL_Window* w = SdlWindowOf(window);
  if (!w) return false;
  bool managed = sdl::WindowManagerRuns(w);
  bool done = false;
  int count = SDL_GetNumDisplayModes(driver);
  for (int i = 0; i < count && !done; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(driver, i, &m) != 0) continue;
    DisplayModeInfo offered = ToMode(m);
    if (offered.width != mode.width || offered.height != mode.height || offered.bits != mode.bits) continue;
    if (mode.refresh != 0 && offered.refresh != mode.refresh) continue;
    done = SDL_SetWindowDisplayMode(w, &m) == 0 && SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) == 0 &&
           (managed || CoverDisplay(w, driver));
    if (!done) return false;
  }
  // The mode offered for a display without one of the client area's size.
  if (!done && mode.width == kClientWidth && mode.height == kClientHeight)
    done = managed ? SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 : CoverDisplay(w, driver);
  sdl::MainWindow().full_screen = done;
  return done;
}

void SdlLeave(Window* window) {
  SDL_Window* w = SdlWindowOf(window);
  if (!w) return;
  sdl::MainWindowInfo& info = sdl::MainWindow();
  SDL_SetWindowFullscreen(w, 0);
  if (info.covering) SDL_SetWindowSize(w, kClientWidth, kClientHeight + info.client_top);
  info.full_screen = info.covering = false;
}

void SdlApplyStyle(Window* window, uint32_t style, uint32_t) {
  if (SDL_Window* w = SdlWindowOf(window))
    SDL_SetWindowBordered(w, (style & kWsCaption) == kWsCaption ? SDL_TRUE : SDL_FALSE);
}

WindowRect SdlWindowRect(Window* window) {
  SDL_Window* w = SdlWindowOf(window);
  if (!w) return {};
  int x = 0, y = 0, width = 0, height = 0, top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowPosition(w, &x, &y);
  SDL_GetWindowSize(w, &width, &height);
  if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  return {x - left, y - top, x + width + right, y + height + bottom};
}

void SdlSetWindowRect(Window* window, const WindowRect& rect) {
  SDL_Window* w = SdlWindowOf(window);
  if (!w || sdl::MainWindow().full_screen) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0) top = left = 0;
  SDL_SetWindowPosition(w, rect.left + left, rect.top + top);
  SDL_ShowWindow(w);
}

void SdlClientOrigin(Window* window, int32_t* x, int32_t* y) {
  SDL_Window* w = SdlWindowOf(window);
  int wx = 0, wy = 0, cx = 0, cy = 0;
  if (w) {
    SDL_GetWindowPosition(w, &wx, &wy);
    sdl::SurfaceToWindow(0, sdl::MainWindow().client_top, &cx, &cy);
  }
  *x = wx + cx;
  *y = wy + cy;
}

DisplayModeInfo SdlDesktopMode() {
  VideoScope video;
  SDL_DisplayMode m;
  if (!video.ok || SDL_GetDesktopDisplayMode(0, &m) != 0) return {kClientWidth, kClientHeight, 32, 0};
  return ToMode(m);
}

bool SdlProbe(DxProbe probe) { return probe != DxProbe::kLoadD3D8; }

}  // namespace

const DisplayOps kSdlDisplayOps = {
    SdlDrivers,    SdlModes,         SdlFault,        SdlEnter,       SdlLeave, SdlApplyStyle,
    SdlWindowRect, SdlSetWindowRect, SdlClientOrigin, SdlDesktopMode, SdlProbe,
};

}  // namespace plat
