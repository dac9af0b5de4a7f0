// Adapters from the display device and the 16-bit screen to the entry's and the main window's
// interfaces.
#include "entry/display_parts.h"

#include "display/display_device.h"
#include "display/restorable_surface.h"
#include "display/screen.h"
#include "entry/engine_parts.h"

namespace {

// Lets the entry drive the display without naming the device or screen classes: FillDisplayParts
// puts factories in the table, and App::Run calls them and works through the returned interfaces.
// The two adapters differ in lifetime. The device is a member and ends with its adapter, which the
// caller deletes, while the screen is held by pointer and given up through Release.
class DisplayDevicePartImpl : public DisplayDevicePart {
 public:
  explicit DisplayDevicePartImpl(int32_t table_count) : device_(table_count) {}

  int32_t Init(plat::Window* window, int32_t width, int32_t height, int32_t bits, int32_t full_screen,
               int32_t select_driver, int32_t refresh_rate) override {
    return device_.Init(window, width, height, bits, full_screen, select_driver, refresh_rate);
  }
  void ClearBackBuffer(uint32_t color) override { device_.ClearBackBuffer(color); }
  void RestoreDisplayMode() override {
    // DeleteDisplayDevice calls this after a failed Init too, when there may be no DirectDraw
    // object.
    if (device_.direct_draw()) plat::RestoreDisplayMode(device_.direct_draw());
  }
  bool IsWindowed() override { return device_.windowed() != 0; }
  void SetFullScreen(int32_t full_screen) override { device_.SetFullScreen(full_screen); }
  void Resume() override { device_.Resume(); }
  void Suspend() override { device_.Suspend(); }
  bool PrimaryLost() override {
    // Without a primary surface the answer is false, and the surface test is not reached.
    return device_.primary() && plat::IsSurfaceLost(device_.primary()) == plat::kDisplaySurfaceLost;
  }
  void RestorePrimary() override {
    if (device_.primary()) plat::RestoreSurface(device_.primary());
  }

 private:
  DisplayDevice device_;
};

class ScreenPartImpl : public ScreenPart {
 public:
  ScreenPartImpl() : screen_(new Screen(nullptr, nullptr)) {}

  bool DrawsSoftwareCursor() override { return NoSoftwareCursor == 0; }
  void SetSkip(int32_t reload, int32_t counter) override { screen_->SetSkip(reload, counter); }
  Node* AsNode() override { return screen_; }
  void CreateBackSurface(int32_t width, int32_t height, int32_t) override {
    // The third argument, 16 from App::Run, is not used. The DC is taken only after Create
    // succeeds.
    if (screen_->Create(width, height, 0)) screen_->GetDC();
  }
  void SetCursorPreset(int32_t n) override { screen_->SetCursorPreset(n); }
  // The screen goes with its last reference, and this adapter with it.
  void Release() override {
    screen_->Release();
    // This needs an adapter made with new, as create_screen does.
    delete this;
  }

 private:
  Screen* screen_;
};

}  // namespace

void FillDisplayParts(EngineParts& parts) {
  parts.get_dx_version = [] { return uint32_t(GetDXVersion()); };
  parts.clear_surface_registry = ClearSurfaceRegistry;
  parts.create_display_device = [](int32_t table_count) -> DisplayDevicePart* {
    return new DisplayDevicePartImpl(table_count);
  };
  parts.create_screen = []() -> ScreenPart* { return new ScreenPartImpl; };
}
