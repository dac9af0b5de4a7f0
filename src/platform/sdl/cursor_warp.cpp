// The SDL cursor warp: client points lie below the menu bar (and are scaled with the picture).
#include <SDL.h>

#include <cstdint>

#include "platform/sdl/main_window.h"

namespace plat {

bool SdlWarpCursor(int32_t x, int32_t y) {
  const sdl::MainWindowInfo& main = sdl::MainWindow();
  if (!main.window) return false;
  int wx = 0, wy = 0;
  sdl::SurfaceToWindow(x, y + main.client_top, &wx, &wy);
  SDL_WarpMouseInWindow(main.window, wx, wy);
  return true;
}

}  // namespace plat
