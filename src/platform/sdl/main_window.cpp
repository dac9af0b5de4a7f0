// The shared record of the SDL main window.
#include "platform/sdl/main_window.h"

namespace plat::sdl {

MainWindowInfo& MainWindow() {
  static MainWindowInfo info;
  return info;
}

}  // namespace plat::sdl
