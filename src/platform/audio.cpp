// Audio device creation for the active backend.
#include "platform/audio.h"

#include "platform/backend.h"
#include "platform/headless/audio_device.h"
#include "platform/sdl/audio_device.h"

namespace plat {

std::unique_ptr<AudioDevice> CreateAudioDevice(int32_t* result) {
  int32_t ignored;
  if (!result) result = &ignored;
  return IsHeadless() ? headless::CreateHeadlessAudioDevice(result) : sdl::CreateSdlAudioDevice(result);
}

}  // namespace plat
