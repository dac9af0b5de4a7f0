// The main window's own messages and the switch between window and full screen.
#include "shell/main_window.h"

#include "base/input.h"
#include "shell/shell_hooks.h"

// Handles activation, the cursor and the menu bar, passing the rest to Window::WindowProc. A
// surface loss is noted in g_lost_surface when the application goes inactive and dealt with on its
// return. In full screen the menu is detached and comes back while the mouse is at the top edge.
int32_t g_lost_surface = 0;

MainWindow::~MainWindow() {
  // An attached menu is destroyed with the platform window; a detached one is ours.
  if (menu_ && plat::IsMenu(menu_) && plat::GetMenu(handle_) != menu_) plat::DestroyMenu(menu_);
}

plat::LResult MainWindow::WindowProc(uint32_t message, plat::WParam wparam, plat::LParam lparam) {
  switch (message) {
    case plat::kWmActivate: {
      uint32_t state = plat::LowWord(wparam);
      // 1 is activation by key or program, 2 by mouse click; 0, deactivation, takes the default
      // path.
      if (state == 1 || state == 2) {
        AcquireInput();
        return 0;
      }
      break;
    }
    case plat::kWmActivateApp:
      if (wparam) {
        active_ = 1;
        if (display_) display_->Resume();
        if (g_lost_surface) {
          g_lost_surface = 0;
          AcquireInput();
          // The primary surface comes back before the hook restores the others.
          if (display_ && display_->PrimaryLost()) display_->RestorePrimary();
          if (g_shell_hooks.restore_lost_surfaces) g_shell_hooks.restore_lost_surfaces();
        }
        AcquireInput();
      } else {
        if (display_) {
          display_->Suspend();
          if (display_->PrimaryLost()) g_lost_surface = 1;
        }
        active_ = 0;
        AcquireInput();
      }
      return 0;
    case plat::kWmSetCursor:
      if (screen_ && screen_->DrawsSoftwareCursor() && plat::LowWord(uintptr_t(lparam)) == plat::kHtClient) {
        // Hides the system cursor while active, so that it does not cover the drawn one.
        plat::ShowSystemCursor(!active_);
        return 0;
      }
      break;
    case plat::kWmMouseMove:
      if (display_ && !display_->IsWindowed() && menu_) {
        // The cast keeps the sign: 0xFFFF, one pixel above the client area, reads as -1 and so
        // counts as the top edge.
        int32_t y = int16_t(plat::HighWord(uintptr_t(lparam)));
        bool attached = plat::GetMenu(handle_) != nullptr;
        if (y < 2 && !attached) {
          plat::SetMenu(handle_, menu_);
          plat::DrawMenuBar(handle_);
        } else if (y >= 2 && attached) {
          plat::SetMenu(handle_, nullptr);
          plat::DrawMenuBar(handle_);
        }
        return 0;
      }
      break;
    default: break;
  }
  return Window::WindowProc(message, wparam, lparam);
}

int32_t MainWindow::ToggleFullScreen() {
  if (!display_) return 0;
  if (display_->IsWindowed()) {
    plat::SetMenu(handle_, nullptr);
    plat::DrawMenuBar(handle_);
    display_->SetFullScreen(1);
    // Asked again, because a failed switch leaves a windowed display with its menu already
    // detached.
    if (display_->IsWindowed() && menu_) {
      plat::SetMenu(handle_, menu_);
      plat::DrawMenuBar(handle_);
    }
  } else {
    if (menu_) {
      plat::SetMenu(handle_, menu_);
      plat::DrawMenuBar(handle_);
    }
    display_->SetFullScreen(0);
  }
  return 1;
}
