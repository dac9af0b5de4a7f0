// The headless display: drivers and modes from a fixture, failures a test injects, and a
// window whose place and look are only remembered.
#include <map>

#include "platform/display_ops.h"
#include "platform/headless/display_control.h"
#include "platform/window_internal.h"

namespace plat {
namespace {

// Answers the display operations from one record in memory: the fixture, the faults, the
// full-screen mode and a rectangle for each window asked about or placed. The functions gathered
// in kHeadlessDisplayOps read that record, and the controls in the headless namespace replace
// parts of it, so a new fixture or fault counts from the next call. Nothing here locks the record.
struct HeadlessDisplay {
  headless::DisplayFixture fixture = headless::DefaultDisplayFixture();
  headless::DisplayFaults faults;
  bool full_screen = false;
  DisplayModeInfo mode;
  std::map<Window*, WindowRect> rects;
};

HeadlessDisplay& H() {
  static HeadlessDisplay h;
  return h;
}

std::vector<DisplayDriverInfo> HeadlessDrivers() { return H().fixture.drivers; }

std::vector<DisplayModeInfo> HeadlessModes(int32_t driver) {
  // Any valid driver gets the same list. With no drivers in the fixture every index is out of
  // range and the list is empty.
  if (driver < 0 || size_t(driver) >= H().fixture.drivers.size()) return {};
  return H().fixture.modes;
}

// Looks up the fault field that belongs to the call. Only the busy count is used up by calls; the
// other faults stay until SetDisplayFaults or ResetDisplay replaces them.
DisplayResult HeadlessFault(DisplayCall call, const DisplayModeInfo* mode) {
  headless::DisplayFaults& f = H().faults;
  switch (call) {
    case DisplayCall::kCreateObject: return f.create_object ? kDisplayNoDriver : kDisplayOk;
    case DisplayCall::kNormalLevel: return f.normal_level ? kDisplayFailed : kDisplayOk;
    case DisplayCall::kExclusiveLevel: return f.exclusive_level ? kDisplayFailed : kDisplayOk;
    case DisplayCall::kSetMode:
      // Only a given mode can be refused, and only by its depth; size and refresh rate are not
      // checked against the fixture.
      return mode && f.refused_depths.count(mode->bits) ? kDisplayUnsupportedMode : kDisplayOk;
    case DisplayCall::kCreatePrimary: return f.primary ? kDisplayFailed : kDisplayOk;
    case DisplayCall::kGetAttached: return f.attached ? kDisplayFailed : kDisplayOk;
    case DisplayCall::kCreateOffscreen: return f.offscreen ? kDisplayFailed : kDisplayOk;
    case DisplayCall::kCreateClipper: return f.clipper ? kDisplayFailed : kDisplayOk;
    case DisplayCall::kLock:
      // Busy answers come before the outright failure: with lock_busy 2 and lock set, two calls
      // answer still drawing and the third fails.
      if (f.lock_busy > 0) {
        --f.lock_busy;
        return kDisplayStillDrawing;
      }
      return f.lock ? kDisplayFailed : kDisplayOk;
    case DisplayCall::kGetDc: return f.get_dc ? kDisplayFailed : kDisplayOk;
    case DisplayCall::kRestore: return f.restore ? kDisplayFailed : kDisplayOk;
    case DisplayCall::kMemoryDc: return f.memory_dc ? kDisplayFailed : kDisplayOk;
  }
  return kDisplayOk;
}

bool HeadlessEnter(Window*, int32_t, const DisplayModeInfo& mode) {
  H().full_screen = true;
  H().mode = mode;
  return true;
}

void HeadlessLeave(Window*) {
  H().full_screen = false;
  H().mode = {};
}

void HeadlessApplyStyle(Window*, uint32_t, uint32_t) {}

// A window never placed is centred on the desktop with its caption and menu bar; like a real
// window it keeps that rectangle when only its style changes.
WindowRect HeadlessWindowRect(Window* window) {
  auto it = H().rects.find(window);
  if (it != H().rects.end()) return it->second;
  // A desktop width of 0 counts as no desktop; the window is then centred around (0, 0).
  WindowRect desk = H().fixture.desktop.width ? WindowRect{0, 0, H().fixture.desktop.width, H().fixture.desktop.height}
                                              : WindowRect{};
  // The client area is centred first, and the frame is then added around it.
  WindowRect r{(desk.right - kClientWidth) / 2, (desk.bottom - kClientHeight) / 2, 0, 0};
  r.right = r.left + kClientWidth;
  r.bottom = r.top + kClientHeight;
  AdjustWindowRectEx(r, GetWindowStyle(window), window->menu != nullptr, 0);
  // Storing the result fixes the outer rectangle at the first query, so later style or menu
  // changes move only the client origin.
  H().rects[window] = r;
  return r;
}

void HeadlessSetWindowRect(Window* window, const WindowRect& rect) { H().rects[window] = rect; }

void HeadlessClientOrigin(Window* window, int32_t* x, int32_t* y) {
  if (H().full_screen) {
    *x = *y = 0;
    return;
  }
  WindowRect outer = HeadlessWindowRect(window);
  // Adjusting an empty rectangle yields just the frame: left and top become minus its thickness.
  // With outer.left 100 and inner.left -4, the client area starts at 104.
  WindowRect inner{0, 0, 0, 0};
  AdjustWindowRectEx(inner, GetWindowStyle(window), window->menu != nullptr, 0);
  *x = outer.left - inner.left;
  *y = outer.top - inner.top;
}

DisplayModeInfo HeadlessDesktopMode() { return H().fixture.desktop; }

// Loading D3D8 fails whatever the faults say; other probes fail only when listed.
bool HeadlessProbe(DxProbe probe) { return probe != DxProbe::kLoadD3D8 && !H().faults.failing_probes.count(probe); }

}  // namespace

// The entries are matched by position, so their order must follow the members of DisplayOps.
const DisplayOps kHeadlessDisplayOps = {
    HeadlessDrivers,      HeadlessModes,       HeadlessFault,      HeadlessEnter,
    HeadlessLeave,        HeadlessApplyStyle,  HeadlessWindowRect, HeadlessSetWindowRect,
    HeadlessClientOrigin, HeadlessDesktopMode, HeadlessProbe,
};

namespace headless {

DisplayFixture DefaultDisplayFixture() {
  DisplayFixture f;
  DisplayDriverInfo primary;
  primary.description = "Primary Display Driver";
  primary.name = "display";
  f.drivers.push_back(primary);
  // Gives 3 x 2 x 2 = 12 modes, ordered by width, then depth, then refresh rate; the height is
  // three quarters of the width, so 800 gives 600.
  for (int32_t size : {640, 800, 1024})
    for (int32_t bits : {16, 32})
      for (int32_t refresh : {60, 75}) f.modes.push_back({size, size * 3 / 4, bits, refresh});
  return f;
}

void ResetDisplay() {
  // The fresh record also forgets the window rectangles, so each window is centred anew when next
  // asked about.
  H() = HeadlessDisplay{};
  ResetDisplayState();
}

void SetDisplayFixture(const DisplayFixture& fixture) { H().fixture = fixture; }
void SetDisplayFaults(const DisplayFaults& faults) { H().faults = faults; }
void LoseDisplaySurfaces() { LoseAllDisplaySurfaces(); }
bool DisplayIsFullScreen() { return H().full_screen; }
DisplayModeInfo DisplayCurrentMode() { return H().mode; }
int32_t LiveDisplaySurfaces() { return LiveDisplaySurfaceCount(); }

}  // namespace headless
}  // namespace plat
