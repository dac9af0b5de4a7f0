// The SDL audio backend: one SDL audio device whose callback runs the software mixer. The
// callback takes only the mixer's own lock, never the engine's sound lock.
#include <SDL.h>

#include "platform/audio_mixer.h"
#include "platform/sdl/audio_device.h"

namespace plat::sdl {
namespace {

class SdlAudioDevice : public MixingAudioDevice {
 public:
  SdlAudioDevice() : MixingAudioDevice(44100, nullptr) {}
  ~SdlAudioDevice() override {
    if (id_ != 0) SDL_CloseAudioDevice(id_);  // no callback runs after this returns
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Opens paused (the callback may run as soon as it is unpaused), then starts.
  bool Open() {
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = [](void* self, Uint8* stream, int len) {
      static_cast<SdlAudioDevice*>(self)->Mix(reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4);
    };
    want.userdata = this;
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id_ == 0) return false;
    SetOutputRate(uint32_t(have.freq));
    SDL_PauseAudioDevice(id_, 0);
    return true;
  }

 private:
  SDL_AudioDeviceID id_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateSdlAudioDevice(int32_t* result) {
  *result = kAudioErrNoDriver;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  auto device = std::make_unique<SdlAudioDevice>();  // quits the subsystem again if Open fails
  if (!device->Open()) return nullptr;
  *result = kAudioOk;
  return device;
}

}  // namespace plat::sdl
