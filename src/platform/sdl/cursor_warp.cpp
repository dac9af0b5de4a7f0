// The SDL cursor warp: client points lie below the menu bar.
#include <SDL.h>

#include <cstdint>

#include "platform/sdl/main_window.h"

namespace plat {

bool SdlWarpCursor(int32_t x, int32_t y) {
  const sdl::MainWindowInfo& main = sdl::MainWindow();
  if (!main.window) return false;
  SDL_WarpMouseInWindow(main.window, x, y + main.client_top);
  return true;
}

}  // namespace plat
