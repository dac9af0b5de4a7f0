// Inside the platform layer: the table each backend fills for the display device (drivers,
// modes, full screen, the window's look and place, injected failures), and the hooks the
// headless controls use on the shared surface state.
#pragma once

#include <vector>

#include "platform/backend.h"
#include "platform/display.h"

namespace plat {

// The calls a backend may refuse (the headless fixture injects failures here).
enum class DisplayCall {
  kCreateObject,
  kNormalLevel,
  kExclusiveLevel,
  kSetMode,
  kCreatePrimary,
  kGetAttached,
  kCreateOffscreen,
  kCreateClipper,
  kLock,
  kGetDc,
  kRestore,
  kMemoryDc,
};

struct DisplayOps {
  std::vector<DisplayDriverInfo> (*drivers)();
  std::vector<DisplayModeInfo> (*modes)(int32_t driver);
  // 0, or the failure to answer for this call (mode: the mode asked for by SetMode).
  DisplayResult (*fault)(DisplayCall call, const DisplayModeInfo* mode);
  // Shows the window in full screen at the mode; false when refused.
  bool (*enter_full_screen)(Window* window, int32_t driver, const DisplayModeInfo& mode);
  void (*leave_full_screen)(Window* window);
  void (*apply_style)(Window* window, uint32_t style, uint32_t ex_style);
  WindowRect (*window_rect)(Window* window);
  void (*set_window_rect)(Window* window, const WindowRect& rect);
  void (*client_origin)(Window* window, int32_t* x, int32_t* y);  // the client area's top-left on screen
  DisplayModeInfo (*desktop_mode)();
  bool (*probe)(DxProbe probe);
};

extern const DisplayOps kSdlDisplayOps;
extern const DisplayOps kHeadlessDisplayOps;

inline const DisplayOps& DisplayBackend() { return IsHeadless() ? kHeadlessDisplayOps : kSdlDisplayOps; }

// Every live surface reports itself lost until restored.
void LoseAllDisplaySurfaces();
// Forgets the window styles and the live-surface set (after a headless reset).
void ResetDisplayState();
int32_t LiveDisplaySurfaceCount();

}  // namespace plat
