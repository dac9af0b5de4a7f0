// Inside the platform layer: the headless audio device's constructor, for audio.cpp's dispatch.
#pragma once

#include <memory>

#include "platform/audio.h"

namespace plat::headless {
std::unique_ptr<AudioDevice> CreateHeadlessAudioDevice(int32_t* result);
}
