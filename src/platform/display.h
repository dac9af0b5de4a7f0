// The display device: drivers (one per display), their modes with refresh rates, setting and
// restoring a mode, window or exclusive full screen, the window's style and rectangle, display
// surfaces (primary with loss and restore, back buffer, off-screen), a clipper, and the
// answers of the DirectX version probe. Results are HRESULT-style codes: 0 is success.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

namespace plat {

using DisplayResult = int32_t;
constexpr DisplayResult kDisplayOk = 0;
constexpr DisplayResult kDisplayFailed = int32_t(0x80004005);
constexpr DisplayResult kDisplayInvalidParams = int32_t(0x80070057);
constexpr DisplayResult kDisplayNoDriver = int32_t(0x88760078);         // no such display driver
constexpr DisplayResult kDisplayUnsupportedMode = int32_t(0x8876024E);  // the mode cannot be set
constexpr DisplayResult kDisplaySurfaceLost = int32_t(0x887601C2);
constexpr DisplayResult kDisplayStillDrawing = int32_t(0x8876021C);
constexpr DisplayResult kDisplayNotLocked = int32_t(0x887601E8);
constexpr DisplayResult kDisplayNoExclusive = int32_t(0x887600E1);  // a mode needs the exclusive level

// Cooperative levels.
enum CooperativeLevel : uint32_t { kCoopFullScreen = 0x1, kCoopNormal = 0x8, kCoopExclusive = 0x10 };

// What a surface request fills in, and the capability bits it asks for.
enum SurfaceDescFlag : uint32_t { kDescCaps = 0x1, kDescHeight = 0x2, kDescWidth = 0x4, kDescBackBufferCount = 0x20 };
enum SurfaceCaps : uint32_t {
  kCapsBackBuffer = 0x4,
  kCapsComplex = 0x8,
  kCapsFlip = 0x10,
  kCapsOffscreenPlain = 0x40,
  kCapsPrimarySurface = 0x200,
  kCapsSystemMemory = 0x800,
  kCapsTexture = 0x1000,
  kCapsVideoMemory = 0x4000,
};
constexpr uint32_t kLockWriteOnly = 0x20;

// Window styles the display device sets, beside those of window.h.
constexpr uint32_t kWsPopup = 0x80000000;

struct DisplayDriverInfo {
  std::string description;  // Shift-JIS
  std::string name;
  bool has_guid = false;  // false for the primary display driver
  std::array<uint8_t, 16> guid{};
  uintptr_t monitor = 0;
};

// A mode as the device sees it: a 32-bit pixel is 32 bits.
struct DisplayModeInfo {
  int32_t width = 0, height = 0, bits = 0, refresh = 0;  // refresh 0: the default rate
  friend bool operator==(const DisplayModeInfo&, const DisplayModeInfo&) = default;
};

struct SurfaceRequest {
  uint32_t flags = 0;  // SurfaceDescFlag
  uint32_t caps = 0;   // SurfaceCaps
  int32_t width = 0, height = 0;
  int32_t back_buffers = 0;
};

struct SurfaceDesc {
  int32_t width = 0, height = 0;
  int32_t pitch = 0;  // bytes per row
  int32_t bits = 0;   // per pixel
  uint32_t caps = 0;
  uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
};

// A locked surface's memory, top row first.
struct SurfaceLock {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
};

// A context for GDI-style drawing: the address of the top row and the signed step to the next
// row below (a surface's context has the memory and pitch of a lock).
struct DisplayDc {
  uint8_t* bits = nullptr;
  int32_t width = 0, height = 0, pitch = 0, bits_per_pixel = 0;
  uint32_t green_mask = 0;  // 16 bits per pixel: 0x07E0 for 5-6-5, 0x03E0 for 5-5-5
};

struct DisplayRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct DisplayObject;
struct DisplaySurface;
struct DisplayClipper;

// The drivers, the primary display's first.
std::vector<DisplayDriverInfo> EnumerateDisplayDrivers();

// guid null: the primary display driver.
DisplayResult CreateDisplayObject(const uint8_t* guid, DisplayObject** out);
// Leaves full screen and restores the mode when this object changed it.
void ReleaseDisplayObject(DisplayObject* object);
DisplayResult EnumerateDisplayModes(DisplayObject* object, std::vector<DisplayModeInfo>* out);
DisplayResult SetCooperativeLevel(DisplayObject* object, Window* window, uint32_t level);
// Needs the exclusive level; shows the window in full screen at the mode.
DisplayResult SetDisplayMode(DisplayObject* object, const DisplayModeInfo& mode);
DisplayResult RestoreDisplayMode(DisplayObject* object);

DisplayResult CreateSurface(DisplayObject* object, const SurfaceRequest& request, DisplaySurface** out);
// The back buffer of a flip chain (caps kCapsBackBuffer), with one more reference.
DisplayResult GetAttachedSurface(DisplaySurface* surface, uint32_t caps, DisplaySurface** out);
void AddSurfaceRef(DisplaySurface* surface);
void ReleaseSurface(DisplaySurface* surface);
// kDisplaySurfaceLost while lost.
DisplayResult IsSurfaceLost(DisplaySurface* surface);
DisplayResult RestoreSurface(DisplaySurface* surface);
DisplayResult LockSurface(DisplaySurface* surface, uint32_t flags, SurfaceLock* out);
DisplayResult UnlockSurface(DisplaySurface* surface);
DisplayResult GetSurfaceDesc(DisplaySurface* surface, SurfaceDesc* out);
DisplayResult GetSurfaceDc(DisplaySurface* surface, DisplayDc** out);
DisplayResult ReleaseSurfaceDc(DisplaySurface* surface, DisplayDc* dc);
// rect null: the whole surface. The colour is stored in the surface's own pixel size.
DisplayResult ColorFillSurface(DisplaySurface* surface, const DisplayRect* rect, uint32_t color);
// A memory context that a bitmap is selected into by filling its fields; null when none can
// be made.
DisplayDc* CreateDisplayMemoryDc();
void DeleteDisplayMemoryDc(DisplayDc* dc);
DisplayResult SetSurfaceClipper(DisplaySurface* surface, DisplayClipper* clipper);

DisplayResult CreateClipper(DisplayObject* object, DisplayClipper** out);
DisplayResult SetClipperWindow(DisplayClipper* clipper, Window* window);
void ReleaseClipper(DisplayClipper* clipper);

// The window's style words and rectangles, in screen coordinates.
uint32_t GetWindowStyle(Window* window);
uint32_t GetWindowExStyle(Window* window);
void SetWindowStyle(Window* window, uint32_t style, uint32_t ex_style);
WindowRect GetWindowRect(Window* window);
// Not topmost; shown.
void SetWindowPos(Window* window, const WindowRect& rect);
WindowRect GetClientRect(Window* window);  // {0, 0, width, height}
void ClientToScreen(Window* window, int32_t* x, int32_t* y);

// The DirectX version probe's questions, in the order the probe asks them.
enum class DxProbe {
  kLoadDDraw,
  kFindDirectDrawCreate,
  kCreateDDraw,
  kQueryDDraw2,
  kLoadDInput,
  kFindDInputCreate,
  kSetNormalLevel,
  kCreatePrimary,
  kQuerySurface3,
  kQuerySurface4,
  kCreateDirectMusic,
  kCreateDDraw7,
  kLoadD3D8,
};
// Both backends answer as a DirectX 7 installation without Direct3D 8.
bool AnswerDxProbe(DxProbe probe);

}  // namespace plat
