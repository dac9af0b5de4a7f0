// SDL's subsystem reference counts, changed by one thread at a time.
#include "platform/sdl/subsystems.h"

#include <SDL.h>

#include <mutex>

namespace plat::sdl {
namespace {
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

bool InitSubsystem(uint32_t flags) {
  std::lock_guard hold(Lock());
  // The program handles the termination signals itself, and a window's surface is drawn in
  // software, never through a GL texture.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_InitSubSystem(flags) == 0;
}

void QuitSubsystem(uint32_t flags) {
  std::lock_guard hold(Lock());
  SDL_QuitSubSystem(flags);
}

}  // namespace plat::sdl
