// Moving the system cursor to a client point: the part both backends share.
#include "platform/window_internal.h"

namespace plat {

bool HeadlessWarpCursor(int32_t x, int32_t y);
bool SdlWarpCursor(int32_t x, int32_t y);

bool SetCursorClientPos(Window* window, int32_t x, int32_t y) {
  if (!IsWindow(window) || !window->is_main) return false;
  return IsHeadless() ? HeadlessWarpCursor(x, y) : SdlWarpCursor(x, y);
}

}  // namespace plat
