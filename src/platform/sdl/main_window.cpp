// The shared record of the SDL main window, and the smoke tests' hook on dialog frames.
#include "platform/sdl/main_window.h"

namespace plat::sdl {

MainWindowInfo& MainWindow() {
  static MainWindowInfo info;
  return info;
}

namespace {
DialogFrameHook g_dialog_frame_hook = nullptr;
}

void SetDialogFrameHook(DialogFrameHook hook) { g_dialog_frame_hook = hook; }
DialogFrameHook CurrentDialogFrameHook() { return g_dialog_frame_hook; }

}  // namespace plat::sdl
