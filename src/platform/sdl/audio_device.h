// Inside the platform layer: the SDL audio device's constructor, for audio.cpp's dispatch.
#pragma once

#include <memory>

#include "platform/audio.h"

namespace plat::sdl {
std::unique_ptr<AudioDevice> CreateSdlAudioDevice(int32_t* result);
}
