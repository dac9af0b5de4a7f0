// The main window: activation, the cursor, and the menu bar in full screen; the display
// device and the 16-bit screen are reached through small interfaces their layers fill.
#pragma once

#include <cstdint>

#include "platform/menu.h"
#include "shell/window.h"

// The display device as the main window needs it.
class DisplayLink {
 public:
  virtual ~DisplayLink() = default;
  virtual bool IsWindowed() = 0;
  virtual void SetFullScreen(int32_t full_screen) = 0;
  virtual void Resume() = 0;
  virtual void Suspend() = 0;
  virtual bool PrimaryLost() = 0;  // the primary surface reports itself lost
  virtual void RestorePrimary() = 0;
};

// The 16-bit screen as the main window and the draw-speed commands need it.
class ScreenLink {
 public:
  virtual ~ScreenLink() = default;
  virtual bool DrawsSoftwareCursor() = 0;
  virtual void SetSkip(int32_t reload, int32_t counter) = 0;  // its two frame-skip fields
};

class MainWindow : public Window {
 public:
  plat::LResult WindowProc(uint32_t message, plat::WParam wparam, plat::LParam lparam) override;

  // Without a display device: 0. Else switches between window and full screen, with the
  // menu bar detached in full screen (and attached again when the switch fails): 1.
  int32_t ToggleFullScreen();

  DisplayLink* display() const { return display_; }
  void set_display(DisplayLink* display) { display_ = display; }
  ScreenLink* screen() const { return screen_; }
  void set_screen(ScreenLink* screen) { screen_ = screen; }
  int32_t active() const { return active_; }
  plat::Menu* menu() const { return menu_; }
  void set_menu(plat::Menu* menu) { menu_ = menu; }

 protected:
  MainWindow() = default;
  ~MainWindow() override;  // a detached menu goes with it

  DisplayLink* display_ = nullptr;
  ScreenLink* screen_ = nullptr;
  int32_t active_ = 1;
  int32_t cursor_ = plat::kIdcArrow;
  plat::Menu* menu_ = nullptr;
};

// Set while the primary surface was lost during inactivity.
extern int32_t g_lost_surface;
