// The display device's shared part: display objects, surfaces as pixel memory, the clipper and
// the window's style words. The backends decide drivers, modes, full screen and the window's
// place; the headless one also injects failures. Calls are recorded in the call log.
#include "platform/display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>

#include "platform/call_log.h"
#include "platform/display_ops.h"
#include "platform/window_internal.h"

namespace plat {

// Calls that can be refused check their arguments, ask the backend through Fault whether to fail,
// and change state only after kDisplayOk. An object comes first; a mode needs the exclusive level
// set before it, and surfaces take their depth, and a primary its size, from that mode or the
// desktop. Surfaces and clippers are reference counted: a surface holds one reference on its back
// buffer and one on its clipper, dropped when it is freed. A process-wide state lists the live
// surfaces, so that all can be marked lost at once.
struct DisplayObject {
  // Index into the backend's driver list; 0 is also the driver used when no GUID is given.
  int32_t driver = 0;
  // The window passed with the last accepted level; entering and leaving full screen both act on
  // it.
  Window* window = nullptr;
  uint32_t level = 0;
  bool full_screen = false;  // this object set a mode
};

// Starts with one reference, the creator's. Each surface it is set on adds its own, so the creator
// may release it straight after attaching it.
struct DisplayClipper {
  Window* window = nullptr;
  int32_t refs = 1;
};

// Pixel memory from calloc: its pages cost nothing until they are written (the primary
// surface is the whole desktop, and in this system nothing draws on it).
struct FreeMemory {
  void operator()(uint8_t* p) const { std::free(p); }
};

// Lives while refs is above zero. The pixels stay allocated while the surface is lost; only the
// flag makes locks, contexts and fills fail.
struct DisplaySurface {
  int32_t refs = 1;
  uint32_t caps = 0;
  int32_t width = 0, height = 0, bits = 0, pitch = 0;
  std::unique_ptr<uint8_t, FreeMemory> pixels;
  bool lost = false;
  int32_t locks = 0;
  int32_t dc_uses = 0;
  // The one context this surface hands out: each GetSurfaceDc refills it and returns its address,
  // so it must not be used after the surface is freed.
  DisplayDc dc;
  DisplaySurface* attached = nullptr;  // the back buffer of a flip chain
  DisplayClipper* clipper = nullptr;
};

namespace {

struct DisplayState {
  // Non-owning: NewSurface adds and FreeSurface removes, so no pointer here outlives its surface.
  std::set<DisplaySurface*> surfaces;
  std::map<Window*, uint32_t> ex_styles;  // the style itself lives in the window
};

DisplayState& D() {
  static DisplayState d;
  return d;
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", v);
  return text;
}

std::string ModeText(const DisplayModeInfo& m) {
  return std::to_string(m.width) + "x" + std::to_string(m.height) + "x" + std::to_string(m.bits) + "@" +
         std::to_string(m.refresh);
}

// The cast to unsigned gives failures as eight hex digits, so kDisplayNoDriver is logged as
// 88760078 and not as a negative number.
std::string ResultText(DisplayResult r) { return r == kDisplayOk ? "ok" : Hex(uint32_t(r)); }

DisplayResult Fault(DisplayCall call, const DisplayModeInfo* mode = nullptr) {
  return DisplayBackend().fault(call, mode);
}

DisplaySurface* NewSurface(uint32_t caps, int32_t width, int32_t height, int32_t bits) {
  auto* s = new DisplaySurface;
  s->caps = caps;
  s->width = width;
  s->height = height;
  s->bits = bits;
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3) & ~3
  // gives a pitch of 16.
  s->pitch = ((width * (bits / 8)) + 3) & ~3;
  // Asks for at least one byte, because calloc may return null for a size of zero and that would
  // pass for running out of memory.
  s->pixels.reset(static_cast<uint8_t*>(std::calloc(std::max<size_t>(size_t(s->pitch) * size_t(height), 1), 1)));
  if (!s->pixels) {
    delete s;
    throw std::bad_alloc();
  }
  // Registered only once the pixels exist, so a failed allocation leaves nothing in the set.
  D().surfaces.insert(s);
  return s;
}

// Reached from ReleaseSurface when the count falls to zero. The back buffer loses only the chain's
// reference here, so one still held through GetAttachedSurface outlives its primary.
void FreeSurface(DisplaySurface* s) {
  if (s->attached) ReleaseSurface(s->attached);
  if (s->clipper) ReleaseClipper(s->clipper);
  D().surfaces.erase(s);
  delete s;
}

// What the screen shows now: the mode set by a full-screen object, or the desktop.
DisplayModeInfo ScreenMode(DisplayObject* object, const DisplayModeInfo& set_mode) {
  return object->full_screen ? set_mode : DisplayBackend().desktop_mode();
}

// The mode of the full-screen object (kept per process: one screen).
DisplayModeInfo& CurrentMode() {
  static DisplayModeInfo mode;
  return mode;
}

// Does nothing unless this object set a mode, so release, restore and a normal level can all call
// it, and the backend is told once per full-screen period.
void LeaveFullScreen(DisplayObject* object) {
  if (!object->full_screen) return;
  object->full_screen = false;
  DisplayBackend().leave_full_screen(object->window);
  LogCall("display", "restore mode");
}

}  // namespace

std::vector<DisplayDriverInfo> EnumerateDisplayDrivers() { return DisplayBackend().drivers(); }

// A null guid takes driver 0. An unknown one leaves driver at -1, which answers kDisplayNoDriver
// without asking the backend and is still logged.
DisplayResult CreateDisplayObject(const uint8_t* guid, DisplayObject** out) {
  *out = nullptr;
  int32_t driver = 0;
  if (guid) {
    std::vector<DisplayDriverInfo> drivers = EnumerateDisplayDrivers();
    driver = -1;
    for (size_t i = 0; i < drivers.size(); ++i)
      if (drivers[i].has_guid && std::memcmp(drivers[i].guid.data(), guid, 16) == 0) driver = int32_t(i);
  }
  DisplayResult r = driver < 0 ? kDisplayNoDriver : Fault(DisplayCall::kCreateObject);
  LogCall("display", "create object " + std::to_string(driver) + " -> " + ResultText(r));
  if (r != kDisplayOk) return r;
  *out = new DisplayObject{driver};
  return kDisplayOk;
}

void ReleaseDisplayObject(DisplayObject* object) {
  if (!object) return;
  // Must come before the delete, since it reads the object's window. Surfaces keep no pointer to
  // the object and are not freed here.
  LeaveFullScreen(object);
  LogCall("display", "release object");
  delete object;
}

DisplayResult EnumerateDisplayModes(DisplayObject* object, std::vector<DisplayModeInfo>* out) {
  if (!object || !out) return kDisplayInvalidParams;
  *out = DisplayBackend().modes(object->driver);
  return kDisplayOk;
}

DisplayResult SetCooperativeLevel(DisplayObject* object, Window* window, uint32_t level) {
  if (!object) return kDisplayInvalidParams;
  bool exclusive = (level & kCoopExclusive) != 0;
  DisplayResult r = Fault(exclusive ? DisplayCall::kExclusiveLevel : DisplayCall::kNormalLevel);
  LogCall("display", std::string("level ") + (exclusive ? "exclusive" : "normal") + " -> " + ResultText(r));
  if (r != kDisplayOk) return r;
  // Runs before the window is replaced, so full screen is left on the window that entered it. A
  // refused level has already returned and changes nothing.
  if (!exclusive) LeaveFullScreen(object);
  object->window = window;
  object->level = level;
  return kDisplayOk;
}

// Passes three gates in order: the exclusive level, a match in the driver's mode list, then the
// backend's consent. The object and CurrentMode change only when all three pass.
DisplayResult SetDisplayMode(DisplayObject* object, const DisplayModeInfo& mode) {
  if (!object) return kDisplayInvalidParams;
  DisplayResult r = kDisplayOk;
  if (!(object->level & kCoopExclusive)) {
    r = kDisplayNoExclusive;
  } else {
    bool offered = false;
    // A refresh of 0 matches any rate: 640x480x16@0 is accepted when the list has 640x480x16@75. A
    // nonzero rate must match exactly.
    for (const DisplayModeInfo& m : DisplayBackend().modes(object->driver))
      offered |= m.width == mode.width && m.height == mode.height && m.bits == mode.bits &&
                 (mode.refresh == 0 || m.refresh == mode.refresh);
    r = offered ? Fault(DisplayCall::kSetMode, &mode) : kDisplayUnsupportedMode;
    if (r == kDisplayOk && !DisplayBackend().enter_full_screen(object->window, object->driver, mode))
      r = kDisplayUnsupportedMode;
  }
  LogCall("display", "mode " + ModeText(mode) + " -> " + ResultText(r));
  if (r != kDisplayOk) return r;
  object->full_screen = true;
  // Kept as asked for, so a refresh of 0 stays 0. Later surfaces take their size and depth from
  // here.
  CurrentMode() = mode;
  return kDisplayOk;
}

DisplayResult RestoreDisplayMode(DisplayObject* object) {
  if (!object) return kDisplayInvalidParams;
  LeaveFullScreen(object);
  return kDisplayOk;
}

// A primary surface ignores the requested size and covers the screen; any other needs both width
// and height. Request fields count only when their flag is set, and both kinds take the screen's
// depth.
DisplayResult CreateSurface(DisplayObject* object, const SurfaceRequest& request, DisplaySurface** out) {
  *out = nullptr;
  if (!object) return kDisplayInvalidParams;
  uint32_t caps = (request.flags & kDescCaps) ? request.caps : 0;
  DisplayModeInfo screen = ScreenMode(object, CurrentMode());
  DisplayResult r;
  int32_t width = screen.width, height = screen.height;
  if (caps & kCapsPrimarySurface) {
    r = Fault(DisplayCall::kCreatePrimary);
    bool chain = (caps & kCapsFlip) != 0;
    // Checked after Fault, so a failure from the backend is reported ahead of a bad chain request.
    if (r == kDisplayOk && chain &&
        (!object->full_screen || !(request.flags & kDescBackBufferCount) || request.back_buffers < 1))
      r = kDisplayInvalidParams;  // a flip chain needs full screen and a back buffer
  } else {
    width = (request.flags & kDescWidth) ? request.width : 0;
    height = (request.flags & kDescHeight) ? request.height : 0;
    // Multiplied in 64 bits so that large sizes cannot overflow. The limit is 67,108,864 pixels:
    // 8192x8192 just passes, and one more row is refused.
    r = (width <= 0 || height <= 0 || int64_t(width) * height > (int64_t(1) << 26))
            ? kDisplayInvalidParams
            : Fault(DisplayCall::kCreateOffscreen);
  }
  LogCall("display", "surface caps " + Hex(caps) + " " + std::to_string(width) + "x" + std::to_string(height) + " -> " +
                         ResultText(r));
  if (r != kDisplayOk) return r;
  DisplaySurface* s = NewSurface(caps, width, height, screen.bits);
  // The back buffer's initial reference belongs to the primary, which gives it up in FreeSurface.
  if ((caps & kCapsPrimarySurface) && (caps & kCapsFlip))
    s->attached = NewSurface(kCapsBackBuffer | (caps & (kCapsFlip | kCapsComplex)), width, height, screen.bits);
  *out = s;
  return kDisplayOk;
}

DisplayResult GetAttachedSurface(DisplaySurface* surface, uint32_t caps, DisplaySurface** out) {
  *out = nullptr;
  if (!surface) return kDisplayInvalidParams;
  DisplayResult r = Fault(DisplayCall::kGetAttached);
  if (r == kDisplayOk && (!surface->attached || !(caps & kCapsBackBuffer))) r = kDisplayFailed;
  LogCall("display", "attached -> " + ResultText(r));
  if (r != kDisplayOk) return r;
  // The caller must give this reference back with ReleaseSurface.
  ++surface->attached->refs;
  *out = surface->attached;
  return kDisplayOk;
}

void AddSurfaceRef(DisplaySurface* surface) {
  if (surface) ++surface->refs;
}

void ReleaseSurface(DisplaySurface* surface) {
  if (surface && --surface->refs == 0) FreeSurface(surface);
}

DisplayResult IsSurfaceLost(DisplaySurface* surface) {
  if (!surface) return kDisplayInvalidParams;
  return surface->lost ? kDisplaySurfaceLost : kDisplayOk;
}

// A surface that is not lost succeeds without asking the backend or logging. Restoring a primary
// restores its back buffer too; restoring the back buffer leaves the primary as it was.
DisplayResult RestoreSurface(DisplaySurface* surface) {
  if (!surface) return kDisplayInvalidParams;
  if (!surface->lost) return kDisplayOk;
  DisplayResult r = Fault(DisplayCall::kRestore);
  LogCall("display", "restore surface -> " + ResultText(r));
  if (r != kDisplayOk) return r;
  surface->lost = false;
  if (surface->attached) surface->attached->lost = false;
  return kDisplayOk;
}

// Locks are counted, so each one needs its own UnlockSurface. The caller gets the surface's own
// memory, not a copy.
DisplayResult LockSurface(DisplaySurface* surface, uint32_t, SurfaceLock* out) {
  if (!surface || !out) return kDisplayInvalidParams;
  DisplayResult r = surface->lost ? kDisplaySurfaceLost : Fault(DisplayCall::kLock);
  if (r != kDisplayOk) return r;
  ++surface->locks;
  out->bits = surface->pixels.get();
  out->pitch = surface->pitch;
  return kDisplayOk;
}

DisplayResult UnlockSurface(DisplaySurface* surface) {
  if (!surface) return kDisplayInvalidParams;
  if (surface->locks == 0) return kDisplayNotLocked;
  --surface->locks;
  return kDisplayOk;
}

DisplayResult GetSurfaceDesc(DisplaySurface* surface, SurfaceDesc* out) {
  if (!surface || !out) return kDisplayInvalidParams;
  *out = SurfaceDesc{surface->width, surface->height, surface->pitch, surface->bits, surface->caps};
  // At other depths, such as 8 bits, the masks stay zero.
  if (surface->bits == 16) {
    out->red_mask = 0xF800, out->green_mask = 0x07E0, out->blue_mask = 0x001F;
  } else if (surface->bits >= 24) {
    out->red_mask = 0xFF0000, out->green_mask = 0xFF00, out->blue_mask = 0xFF;
  }
  return kDisplayOk;
}

DisplayResult GetSurfaceDc(DisplaySurface* surface, DisplayDc** out) {
  *out = nullptr;
  if (!surface) return kDisplayInvalidParams;
  DisplayResult r = surface->lost ? kDisplaySurfaceLost : Fault(DisplayCall::kGetDc);
  if (r != kDisplayOk) return r;
  surface->dc = DisplayDc{surface->pixels.get(), surface->width, surface->height,
                          surface->pitch,        surface->bits,  surface->bits == 16 ? 0x07E0u : 0u};
  ++surface->dc_uses;
  *out = &surface->dc;
  return kDisplayOk;
}

DisplayResult ReleaseSurfaceDc(DisplaySurface* surface, DisplayDc* dc) {
  // Accepts only this surface's own context, and only while a GetSurfaceDc is still unmatched.
  if (!surface || dc != &surface->dc || surface->dc_uses == 0) return kDisplayInvalidParams;
  --surface->dc_uses;
  return kDisplayOk;
}

// The rectangle's right and bottom edges are exclusive. One that reaches outside the surface is
// refused, not clipped.
DisplayResult ColorFillSurface(DisplaySurface* surface, const DisplayRect* rect, uint32_t color) {
  if (!surface) return kDisplayInvalidParams;
  if (surface->lost) return kDisplaySurfaceLost;
  DisplayRect r = rect ? *rect : DisplayRect{0, 0, surface->width, surface->height};
  if (r.left < 0 || r.top < 0 || r.right > surface->width || r.bottom > surface->height) return kDisplayInvalidParams;
  int32_t bytes = surface->bits / 8;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint8_t* p = surface->pixels.get() + size_t(y) * size_t(surface->pitch) + size_t(r.left) * size_t(bytes);
    // Writes the colour's low byte first and drops what does not fit: 0x12345678 is stored as 78
    // 56 at 16 bits and as 78 56 34 at 24 bits.
    for (int32_t x = r.left; x < r.right; ++x)
      for (int32_t b = 0; b < bytes; ++b) *p++ = uint8_t(color >> (8 * b));
  }
  return kDisplayOk;
}

// The caller owns the result and frees it with DeleteDisplayMemoryDc. Only a refusal is logged.
DisplayDc* CreateDisplayMemoryDc() {
  if (Fault(DisplayCall::kMemoryDc) != kDisplayOk) {
    LogCall("display", "memory dc -> failed");
    return nullptr;
  }
  return new DisplayDc;
}

void DeleteDisplayMemoryDc(DisplayDc* dc) { delete dc; }

DisplayResult SetSurfaceClipper(DisplaySurface* surface, DisplayClipper* clipper) {
  if (!surface) return kDisplayInvalidParams;
  // The new reference is taken before the old one is dropped; otherwise setting the same clipper
  // again could free it while it is being attached. A null clipper just detaches the current one.
  if (clipper) ++clipper->refs;
  if (surface->clipper) ReleaseClipper(surface->clipper);
  surface->clipper = clipper;
  return kDisplayOk;
}

DisplayResult CreateClipper(DisplayObject* object, DisplayClipper** out) {
  *out = nullptr;
  if (!object) return kDisplayInvalidParams;
  DisplayResult r = Fault(DisplayCall::kCreateClipper);
  LogCall("display", "clipper -> " + ResultText(r));
  if (r != kDisplayOk) return r;
  *out = new DisplayClipper;
  return kDisplayOk;
}

DisplayResult SetClipperWindow(DisplayClipper* clipper, Window* window) {
  if (!clipper) return kDisplayInvalidParams;
  clipper->window = window;
  return kDisplayOk;
}

void ReleaseClipper(DisplayClipper* clipper) {
  if (clipper && --clipper->refs == 0) delete clipper;
}

uint32_t GetWindowStyle(Window* window) { return window ? window->style : 0; }

// Looks up with find so that asking adds no entry; a window whose style was never set reads as 0.
uint32_t GetWindowExStyle(Window* window) {
  auto it = D().ex_styles.find(window);
  return it == D().ex_styles.end() ? 0 : it->second;
}

void SetWindowStyle(Window* window, uint32_t style, uint32_t ex_style) {
  if (!window) return;
  window->style = style;
  D().ex_styles[window] = ex_style;
  DisplayBackend().apply_style(window, style, ex_style);
  LogCall("display", "style " + Hex(style) + " " + Hex(ex_style));
}

WindowRect GetWindowRect(Window* window) { return window ? DisplayBackend().window_rect(window) : WindowRect{}; }

void SetWindowPos(Window* window, const WindowRect& rect) {
  if (!window) return;
  DisplayBackend().set_window_rect(window, rect);
  LogCall("display", "window pos " + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                         std::to_string(rect.right) + "," + std::to_string(rect.bottom));
}

// Only the main window has a client area; others, and null, get an empty rectangle.
WindowRect GetClientRect(Window* window) {
  return window && window->is_main ? WindowRect{0, 0, kClientWidth, kClientHeight} : WindowRect{};
}

// Shifts the point in place by the client origin: (10, 20) with the origin at (100, 50) becomes
// (110, 70).
void ClientToScreen(Window* window, int32_t* x, int32_t* y) {
  if (!window) return;
  int32_t ox = 0, oy = 0;
  DisplayBackend().client_origin(window, &ox, &oy);
  *x += ox;
  *y += oy;
}

bool AnswerDxProbe(DxProbe probe) { return DisplayBackend().probe(probe); }

// Back buffers are in the set as well, so a whole flip chain is lost together. Each surface stays
// lost until RestoreSurface succeeds.
void LoseAllDisplaySurfaces() {
  for (DisplaySurface* s : D().surfaces) s->lost = true;
  LogCall("display", "surfaces lost");
}

void ResetDisplayState() {
  D().ex_styles.clear();
  CurrentMode() = {};
}

// A flip chain counts as two while its back buffer lives.
int32_t LiveDisplaySurfaceCount() { return int32_t(D().surfaces.size()); }

}  // namespace plat
