// The display device: driver choice, mode fallbacks, surface set-up in both modes, switching
// between them, and the DirectX version probe.
#include "display/display_device.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "platform/sjis.h"

plat::DisplayModeInfo g_display_modes[kMaxDisplayModes];
int32_t g_display_mode_count = 0;
DisplayDriverEntry g_display_drivers[kMaxDisplayDrivers];
int32_t g_display_driver_count = 0;
// Points into g_display_drivers, so refilling that table changes what it refers to. SetFullScreen
// uses it again when it has to create a new display object.
const uint8_t* g_chosen_driver_guid = nullptr;
DriverChooser g_driver_chooser = nullptr;

namespace {

constexpr uint32_t kFullScreenStyle = plat::kWsPopup | plat::kWsVisible;

void FallbackBox(plat::Window* window, const char8_t* text) {
  plat::ShowMessageBox(window, plat::Utf8ToCp932(text), plat::Utf8ToCp932(u8"DirectDraw 初期化"), plat::kMbOk);
}

}  // namespace

// Tests from the strictest match to the loosest, so the result names the first property that
// fails. If 640x480x16 is listed at 60 Hz alone, asking for 75 gives 1, while asking for 24 bits
// gives 2. A refresh of 0 accepts whatever rate is listed and therefore cannot give 1.
int32_t FindDisplayMode(int32_t width, int32_t height, int32_t bits, int32_t refresh) {
  auto any = [&](auto match) {
    for (int32_t i = 0; i < g_display_mode_count; ++i)
      if (match(g_display_modes[i])) return true;
    return false;
  };
  auto size = [&](const plat::DisplayModeInfo& m) { return m.width == width && m.height == height; };
  auto depth = [&](const plat::DisplayModeInfo& m) { return size(m) && m.bits == bits; };
  if (refresh != 0) {
    if (any([&](const plat::DisplayModeInfo& m) { return depth(m) && m.refresh == refresh; })) return 0;
    if (any(depth)) return 1;
    return any(size) ? 2 : 3;
  }
  if (any(depth)) return 0;
  return any(size) ? 2 : 3;
}

// The descriptions are added in step with the table, so the index the chooser returns is also the
// index of the driver entry.
void SelectDisplayDriver() {
  g_display_driver_count = 0;
  std::vector<std::string> descriptions;
  for (const plat::DisplayDriverInfo& d : plat::EnumerateDisplayDrivers()) {
    if (g_display_driver_count == kMaxDisplayDrivers) break;
    DisplayDriverEntry& e = g_display_drivers[g_display_driver_count++];
    e = DisplayDriverEntry{};
    plat::CopySjisTruncated(e.description, sizeof e.description, d.description);
    plat::CopySjisTruncated(e.name, sizeof e.name, d.name);
    if (d.has_guid) {
      std::memcpy(e.guid, d.guid.data(), sizeof e.guid);
      // The pointer refers to the entry's own array; a copied entry would still point at the guid
      // of the one it was copied from.
      e.guid_ptr = e.guid;
    }
    e.monitor = d.monitor;
    descriptions.emplace_back(e.description);
  }
  int32_t chosen = g_driver_chooser ? g_driver_chooser(descriptions) : -1;
  // A cancelled dialog (-1), a missing chooser and an index out of range all end at the first
  // driver.
  if (chosen < 0 || chosen >= g_display_driver_count) chosen = 0;
  // Without any driver the primary display driver stays chosen.
  g_chosen_driver_guid = g_display_driver_count > 0 ? g_display_drivers[chosen].guid_ptr : nullptr;
}

// Formatting goes to a larger buffer first, and the character-aware copy then cuts the text, since
// cutting at a fixed byte could split a two-byte character. Handing back the result lets callers
// show the box and return in one statement.
int32_t DisplayErrorBox(plat::Window* window, int32_t result, const char* format, ...) {
  char formatted[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(formatted, sizeof formatted, format, args);
  va_end(args);
  char text[128];
  plat::CopySjisTruncated(text, sizeof text, formatted);
  plat::ShowMessageBox(window, text, "DirectDraw Initialize", plat::kMbOk);
  return result;
}

// Climbs a ladder of probes, and the first one that fails decides the version, so their order
// matters. For instance, a failing kQuerySurface4 gives 0x500 because the probes before it passed.
// A failure to set the cooperative level or create the primary surface gives 0, although DDraw2
// was already found by then.
int32_t GetDXVersion() {
  using plat::DxProbe;
  auto fails = [](DxProbe probe) { return !plat::AnswerDxProbe(probe); };
  auto say = [](const char* line) { plat::DebugOutput(line); };
  if (fails(DxProbe::kLoadDDraw)) return 0;
  if (fails(DxProbe::kFindDirectDrawCreate)) return say("Couldn't LoadLibrary DDraw\r\n"), 0;
  if (fails(DxProbe::kCreateDDraw)) return say("Couldn't create DDraw\r\n"), 0;
  if (fails(DxProbe::kQueryDDraw2)) return say("Couldn't QI DDraw2\r\n"), 0x100;
  if (fails(DxProbe::kLoadDInput)) return say("Couldn't LoadLibrary DInput\r\n"), 0x200;
  if (fails(DxProbe::kFindDInputCreate)) return say("Couldn't GetProcAddress DInputCreate\r\n"), 0x200;
  if (fails(DxProbe::kSetNormalLevel)) return say("Couldn't Set coop level\r\n"), 0;
  if (fails(DxProbe::kCreatePrimary)) return say("Couldn't CreateSurface\r\n"), 0;
  if (fails(DxProbe::kQuerySurface3)) return 0x300;
  if (fails(DxProbe::kQuerySurface4)) return 0x500;
  if (fails(DxProbe::kCreateDirectMusic)) return say("Couldn't create CLSID_DirectMusic\r\n"), 0x600;
  if (fails(DxProbe::kCreateDDraw7)) return 0x601;
  if (fails(DxProbe::kLoadD3D8)) return 0x700;
  return 0x800;
}

// Threads the free list from the back so that it starts at entry 0: three entries link 0 to 1 to 2
// to null. The links are addresses inside table_, which therefore must not be resized afterwards.
// A negative count gives an empty table.
DisplayDevice::DisplayDevice(int32_t table_count) : table_(size_t(table_count > 0 ? table_count : 0)) {
  for (size_t i = table_.size(); i-- > 0;) {
    table_[i].next = free_;
    free_ = &table_[i];
  }
}

DisplayDevice::~DisplayDevice() { ReleaseAll(); }

int32_t DisplayDevice::Init(plat::Window* window, int32_t width, int32_t height, int32_t bits, int32_t full_screen,
                            int32_t select_driver, int32_t refresh) {
  direct_draw_ = nullptr;
  primary_ = nullptr;
  window_ = window;
  // The styles must be read before CreateSurfaces, because full screen replaces them and
  // RestoreWindow puts these back.
  style_ = plat::GetWindowStyle(window);
  ex_style_ = plat::GetWindowExStyle(window);
  g_chosen_driver_guid = nullptr;
  if (select_driver) SelectDisplayDriver();

  int32_t r = plat::CreateDisplayObject(g_chosen_driver_guid, &direct_draw_);
  if (r != plat::kDisplayOk) {
    ReleaseAll();
    return DisplayErrorBox(window, r, "%s", plat::Utf8ToCp932(u8"DirectX 7 がインストールされていません。").c_str());
  }

  std::vector<plat::DisplayModeInfo> modes;
  plat::EnumerateDisplayModes(direct_draw_, &modes);
  g_display_mode_count = 0;
  for (const plat::DisplayModeInfo& m : modes) {
    if (g_display_mode_count == kMaxDisplayModes) break;  // the table is full: the rest are not offered
    g_display_modes[g_display_mode_count++] = m;
  }

  int32_t found = FindDisplayMode(width, height, bits, refresh);
  // Settles the request step by step. The loop ends because the refresh rate is dropped at most
  // once and the depth only rises, from 16 to 24 to 32. If 800x600 is offered in 32 bits alone, a
  // 16-bit request passes through 24 and arrives at 32. The steps also run for window mode, but
  // without the boxes.
  while (found != 0) {
    if (found == 1) {
      refresh = 0;
      if (full_screen) FallbackBox(window, u8"リフレッシュレートをデフォルトに変更します。");
      found = FindDisplayMode(width, height, bits, refresh);
      continue;
    }
    if (found == 2 && (bits == 16 || bits == 24)) {
      bits = bits == 16 ? 24 : 32;
      found = FindDisplayMode(width, height, bits, refresh);
      continue;
    }
    // Reached when the size is not listed or no deeper format is left to try. Window mode does not
    // set a display mode, so it can go on without a match.
    if (full_screen) {
      full_screen = 0;
      FallbackBox(window, u8"ウィンドウモードに変更します。");
    }
    break;
  }

  width_ = width;
  height_ = height;
  bits_ = bits;
  refresh_ = refresh;
  r = CreateSurfaces(full_screen);
  if (r != plat::kDisplayOk) {
    // Not every failure path in CreateSurfaces releases the display object, so it is done here.
    // RestoreWindow needs just the window, the saved styles and the saved rectangle, which
    // ReleaseAll leaves alone.
    ReleaseAll();
    RestoreWindow();
    return r;
  }
  return 0;
}

// Both corners are converted separately, leaving client_rect_ relative to the window and
// client_screen_rect_ relative to the screen.
void DisplayDevice::ReadClientRects() {
  client_rect_ = plat::GetClientRect(window_);
  client_screen_rect_ = client_rect_;
  plat::ClientToScreen(window_, &client_screen_rect_.left, &client_screen_rect_.top);
  plat::ClientToScreen(window_, &client_screen_rect_.right, &client_screen_rect_.bottom);
}

void DisplayDevice::RestoreWindow() {
  plat::SetWindowStyle(window_, style_, ex_style_);
  plat::SetWindowPos(window_, saved_window_rect_);
}

int32_t DisplayDevice::CreateSurfaces(int32_t full_screen) {
  if (!direct_draw_) return plat::kDisplayFailed;  // released by an earlier failure
  return full_screen ? CreateFullScreenSurfaces() : CreateWindowSurfaces();
}

int32_t DisplayDevice::CreateFullScreenSurfaces() {
  // Set before the first call that can fail, so after an error windowed() names the mode that was
  // tried.
  windowed_ = 0;
  plat::SetWindowStyle(window_, kFullScreenStyle, 0);
  saved_window_rect_ = plat::GetWindowRect(window_);
  ReadClientRects();
  int32_t r = plat::SetCooperativeLevel(direct_draw_, window_, plat::kCoopExclusive | plat::kCoopFullScreen);
  if (r != plat::kDisplayOk) {
    ReleaseAll();
    return DisplayErrorBox(window_, r, "SetCooperativeLevel FAILED");
  }

  // Tries the requested depth and then the deeper ones, stopping at the first the display accepts;
  // r keeps the result of the last attempt.
  std::vector<int32_t> depths{bits_};
  if (bits_ == 16) depths = {16, 24, 32};
  if (bits_ == 24) depths = {24, 32};
  for (int32_t depth : depths) {
    r = plat::SetDisplayMode(direct_draw_, {width_, height_, depth, refresh_});
    if (r == plat::kDisplayOk) break;
  }
  if (r != plat::kDisplayOk) {
    // Gives up exclusive access but keeps the display object, so SetFullScreen can build the
    // window surfaces with it.
    plat::SetCooperativeLevel(direct_draw_, window_, plat::kCoopNormal);
    // The number of depths tried above: three from 16 bits, two from 24, otherwise one.
    int32_t which = bits_ == 16 ? 3 : bits_ == 24 ? 2 : 1;
    return DisplayErrorBox(window_, r, "SetDisplayMode(%d) FAILED (%X)", which, uint32_t(r));
  }
  // Read again because the mode switch may have changed the window's size and place.
  ReadClientRects();

  plat::SurfaceRequest request;
  request.flags = plat::kDescCaps | plat::kDescBackBufferCount;
  request.caps = plat::kCapsPrimarySurface | plat::kCapsFlip | plat::kCapsComplex;
  request.back_buffers = 1;
  r = plat::CreateSurface(direct_draw_, request, &primary_);
  if (r != plat::kDisplayOk) {
    ReleaseAll();
    return DisplayErrorBox(window_, r, "CreateSurface FAILED");
  }
  r = plat::GetAttachedSurface(primary_, plat::kCapsBackBuffer, &back_);
  if (r != plat::kDisplayOk) {
    ReleaseAll();
    return DisplayErrorBox(window_, r, "GetAttachedSurface FAILED");
  }
  plat::GetSurfaceDesc(primary_, &desc_);
  return 0;
}

int32_t DisplayDevice::CreateWindowSurfaces() {
  windowed_ = 1;
  saved_window_rect_ = plat::GetWindowRect(window_);
  int32_t r = plat::SetCooperativeLevel(direct_draw_, window_, plat::kCoopNormal);
  if (r != plat::kDisplayOk) {
    ReleaseAll();
    return DisplayErrorBox(window_, r, "SetCooperativeLevel FAILED");
  }
  ReadClientRects();

  plat::SurfaceRequest request;
  request.flags = plat::kDescCaps;
  request.caps = plat::kCapsPrimarySurface;
  r = plat::CreateSurface(direct_draw_, request, &primary_);
  if (r != plat::kDisplayOk) {
    ReleaseAll();
    return DisplayErrorBox(window_, r, "CreateSurface FAILED");
  }
  // The same request is reused for the back surface, so flags and caps are replaced in full. In
  // window mode the back surface is a separate one of the requested size, not part of a flip
  // chain.
  request.flags = plat::kDescCaps | plat::kDescHeight | plat::kDescWidth;
  request.caps = plat::kCapsOffscreenPlain;
  request.width = width_;
  request.height = height_;
  r = plat::CreateSurface(direct_draw_, request, &back_);
  if (r != plat::kDisplayOk) {
    ReleaseAll();
    return DisplayErrorBox(window_, r, "CreateSurface2 FAILED");
  }
  plat::ReleaseClipper(clipper_);  // the one of an earlier window mode
  clipper_ = nullptr;
  r = plat::CreateClipper(direct_draw_, &clipper_);
  if (r != plat::kDisplayOk) {
    ReleaseAll();
    return DisplayErrorBox(window_, r, "CreateClipper FAILED");
  }
  // The clipper takes its region from the window, which keeps blits to the shared primary surface
  // inside the window's visible part.
  plat::SetClipperWindow(clipper_, window_);
  plat::SetSurfaceClipper(primary_, clipper_);
  plat::GetSurfaceDesc(primary_, &desc_);
  return 0;
}

// Clearing both pointers lets the release run again without freeing a surface twice, and makes
// ClearBackBuffer do nothing in between.
void DisplayDevice::ReleaseSurfaces() {
  plat::ReleaseSurface(back_);
  back_ = nullptr;
  plat::ReleaseSurface(primary_);
  primary_ = nullptr;
}

// Does nothing if the device is already in the wanted mode. A failed switch to full screen falls
// through to the window path, so the caller can end up in either mode.
void DisplayDevice::SetFullScreen(int32_t full_screen) {
  if (full_screen) {
    if (!windowed_) return;
    saved_window_rect_ = plat::GetWindowRect(window_);
    if (direct_draw_) plat::SetCooperativeLevel(direct_draw_, window_, plat::kCoopNormal);
    ReleaseSurfaces();
    plat::SetWindowStyle(window_, kFullScreenStyle, 0);
    if (CreateSurfaces(1) == plat::kDisplayOk) return;
    // CreateSurfaces leaves windowed_ at 1 when there is no display object; without this line the
    // next test would return with the full-screen style still on the window.
    windowed_ = 0;  // go back to a window as from full screen
  }
  if (windowed_) return;
  if (direct_draw_) plat::SetCooperativeLevel(direct_draw_, window_, plat::kCoopNormal);
  ReleaseSurfaces();
  RestoreWindow();
  // A failure above may have released the display object; the window needs a new one.
  if (!direct_draw_ && plat::CreateDisplayObject(g_chosen_driver_guid, &direct_draw_) != plat::kDisplayOk) {
    direct_draw_ = nullptr;
    // Marks the window mode as reached, so a later request for full screen is not ignored by the
    // test at the top.
    windowed_ = 1;  // a window without surfaces
    return;
  }
  // The result is dropped: CreateWindowSurfaces sets windowed_ before it can fail, and it shows
  // its own error box.
  CreateSurfaces(0);
}

// The display object goes last because the clipper and surfaces were created from it. Cleared
// pointers make repeated calls harmless, as when Init releases after a failed CreateSurfaces and
// the destructor follows.
void DisplayDevice::ReleaseAll() {
  plat::ReleaseClipper(clipper_);
  clipper_ = nullptr;
  ReleaseSurfaces();
  plat::ReleaseDisplayObject(direct_draw_);
  direct_draw_ = nullptr;
}

void DisplayDevice::ClearBackBuffer(uint32_t color) {
  if (back_) plat::ColorFillSurface(back_, nullptr, color);
}
