// Inside the SDL backend: SDL's subsystems are started and stopped through here, under one
// lock, because the audio device opens on a thread of its own while the main thread may ask
// the video subsystem about the display.
#pragma once

#include <cstdint>

namespace plat::sdl {

bool InitSubsystem(uint32_t flags);  // SDL_InitSubSystem == 0
void QuitSubsystem(uint32_t flags);

}  // namespace plat::sdl
