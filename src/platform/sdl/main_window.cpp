// The shared record of the SDL main window, its coordinate mapping, and the smoke tests' hook
// on dialog frames.
#include "platform/sdl/main_window.h"

#include <cmath>

namespace plat::sdl {

MainWindowInfo& MainWindow() {
  static MainWindowInfo info;
  return info;
}

void WindowToSurface(int x, int y, int* sx, int* sy) {
  const MainWindowInfo& m = MainWindow();
  *sx = int(std::floor(float(x - m.offset_x) / m.scale));
  *sy = int(std::floor(float(y - m.offset_y) / m.scale));
}

void SurfaceToWindow(int x, int y, int* wx, int* wy) {
  const MainWindowInfo& m = MainWindow();
  *wx = m.offset_x + int(std::lround(float(x) * m.scale));
  *wy = m.offset_y + int(std::lround(float(y) * m.scale));
}

namespace {
DialogFrameHook g_dialog_frame_hook = nullptr;
}

void SetDialogFrameHook(DialogFrameHook hook) { g_dialog_frame_hook = hook; }
DialogFrameHook CurrentDialogFrameHook() { return g_dialog_frame_hook; }

}  // namespace plat::sdl
