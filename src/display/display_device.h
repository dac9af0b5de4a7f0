// The display device: picks the driver (optionally through the selection dialog), settles the
// requested mode against the modes the driver offers with a box at each fallback step, and sets
// up exclusive full screen (mode, primary surface with one back buffer) or window mode (primary
// surface, off-screen back surface, clipper on the window); also switches between the two.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/exception.h"
#include "platform/display.h"

constexpr int32_t kMaxDisplayModes = 1024;
constexpr int32_t kMaxDisplayDrivers = 32;

struct DisplayDriverEntry {
  char description[128] = {};
  char name[128] = {};
  const uint8_t* guid_ptr = nullptr;  // null for the primary display driver, else &guid
  uint8_t guid[16] = {};
  uintptr_t monitor = 0;
};

// Filled by DisplayDevice::Init and SelectDisplayDriver.
extern plat::DisplayModeInfo g_display_modes[kMaxDisplayModes];
extern int32_t g_display_mode_count;
extern DisplayDriverEntry g_display_drivers[kMaxDisplayDrivers];
extern int32_t g_display_driver_count;
extern const uint8_t* g_chosen_driver_guid;  // null: the primary display driver

// The driver-selection dialog (the shell's ShowDriverSelectDialog, filled in by the program's
// wiring at start): the chosen index into the descriptions, or -1 when cancelled. Left empty,
// the first driver is taken.
using DriverChooser = int32_t (*)(const std::vector<std::string>& descriptions);
extern DriverChooser g_driver_chooser;

// 0: the mode is offered; 1: not at that refresh rate; 2: not at that depth; 3: not at that size.
int32_t FindDisplayMode(int32_t width, int32_t height, int32_t bits, int32_t refresh);
// Fills the driver table and lets the player choose through g_driver_chooser.
void SelectDisplayDriver();
// Formats the text (at most 127 bytes, cut at a character boundary) into an OK box captioned
// "DirectDraw Initialize"; returns the result it was given.
int32_t DisplayErrorBox(plat::Window* window, int32_t result, const char* format, ...) QUORAL_PRINTF(3, 4);
// The installed DirectX version: 0, 0x100, 0x200, 0x300, 0x500, 0x600, 0x601, 0x700 or 0x800.
int32_t GetDXVersion();

class DisplayDevice {
 public:
  explicit DisplayDevice(int32_t table_count);
  ~DisplayDevice();
  DisplayDevice(const DisplayDevice&) = delete;
  DisplayDevice& operator=(const DisplayDevice&) = delete;

  // 0 on success, else the failing result (its box was shown).
  int32_t Init(plat::Window* window, int32_t width, int32_t height, int32_t bits, int32_t full_screen,
               int32_t select_driver, int32_t refresh);
  int32_t CreateSurfaces(int32_t full_screen);
  // The caller reads windowed() afterwards to learn where it ended.
  void SetFullScreen(int32_t full_screen);
  // Clipper, back surface, primary surface, display object, in that order.
  void ReleaseAll();
  void ClearBackBuffer(uint32_t color);
  void Suspend() { suspended_ = 1; }
  void Resume() { suspended_ = 0; }

  plat::DisplayObject* direct_draw() const { return direct_draw_; }
  plat::DisplaySurface* primary() const { return primary_; }
  plat::DisplaySurface* back() const { return back_; }
  plat::DisplayClipper* clipper() const { return clipper_; }
  plat::Window* window() const { return window_; }
  int32_t windowed() const { return windowed_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t bits() const { return bits_; }
  int32_t refresh() const { return refresh_; }
  int32_t suspended() const { return suspended_; }
  const plat::SurfaceDesc& primary_desc() const { return desc_; }
  const plat::WindowRect& client_rect() const { return client_rect_; }
  const plat::WindowRect& client_screen_rect() const { return client_screen_rect_; }
  const plat::WindowRect& saved_window_rect() const { return saved_window_rect_; }
  int32_t table_count() const { return int32_t(table_.size()); }

  int32_t drawing_enabled = 1;  // read by the 16-bit screen

 private:
  struct FreeEntry {
    FreeEntry* next;
  };

  void ReadClientRects();
  void ReleaseSurfaces();
  void RestoreWindow();
  int32_t CreateFullScreenSurfaces();
  int32_t CreateWindowSurfaces();

  plat::DisplayObject* direct_draw_ = nullptr;
  plat::DisplaySurface* primary_ = nullptr;
  plat::DisplaySurface* back_ = nullptr;
  plat::DisplayClipper* clipper_ = nullptr;
  plat::SurfaceDesc desc_;
  plat::Window* window_ = nullptr;
  int32_t windowed_ = 0;
  plat::WindowRect client_rect_, client_screen_rect_, saved_window_rect_;
  int32_t width_ = 0, height_ = 0, bits_ = 0, refresh_ = 0;
  uint32_t style_ = 0, ex_style_ = 0;
  int32_t suspended_ = 0;
  std::vector<FreeEntry> table_;
  FreeEntry* free_ = nullptr;
};
