// The headless cursor warp: the scripted cursor moves there, and the call is logged.
#include <string>

#include "platform/call_log.h"
#include "platform/headless/input_control.h"

namespace plat {

bool HeadlessWarpCursor(int32_t x, int32_t y) {
  headless::SetCursorPos(x, y);
  LogCall("input", "warp cursor " + std::to_string(x) + "," + std::to_string(y));
  return true;
}

}  // namespace plat
