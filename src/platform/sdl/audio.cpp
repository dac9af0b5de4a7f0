// The SDL audio backend: one SDL audio device whose callback runs the software mixer. The
// callback takes only the mixer's own lock, never the engine's sound lock.
//
// Finding the machine's audio output can take a good part of a second, so the device opens
// on a thread of its own: the engine has its device at once, and its buffers start moving
// when the output is there. A machine that turns out to have none plays silent, its buffers
// kept moving by a clock of the same pace (a debug line says so); the sound library's own
// complaints about a missing card never reach stderr.
#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/debug_output.h"
#include "platform/sdl/audio_device.h"
#include "platform/sdl/subsystems.h"

namespace plat::sdl {
namespace {

constexpr int kRate = 44100, kFrames = 1024;
constexpr int kSilentFrames = 4096;  // the silent clock's step: about 93 ms

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA reports every card it cannot find on stderr; the program says it once, its own way.
// The library stays loaded while the handle is held: SDL's own loading finds this copy with
// the handler in place.
void* QuietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa) {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsaError);
  }
  return alsa;
}

class SdlAudioDevice : public MixingAudioDevice {
 public:
  SdlAudioDevice() : MixingAudioDevice(kRate, nullptr) {
    opener_ = std::thread([this] { Open(); });
  }

  ~SdlAudioDevice() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    woken_.notify_all();
    if (opener_.joinable()) opener_.join();
    if (id_ != 0) SDL_CloseAudioDevice(id_);  // no callback runs after this returns
    if (subsystem_) QuitSubsystem(SDL_INIT_AUDIO);
    if (alsa_) dlclose(alsa_);
  }

 private:
  void Open() {
    alsa_ = QuietAlsa();
    subsystem_ = InitSubsystem(SDL_INIT_AUDIO);
    if (subsystem_) {
      SDL_AudioSpec want{}, have{};
      want.freq = kRate;
      want.format = AUDIO_S16SYS;
      want.channels = 2;
      want.samples = kFrames;
      want.callback = [](void* self, Uint8* stream, int len) {
        static_cast<SdlAudioDevice*>(self)->Mix(reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4);
      };
      want.userdata = this;
      // Opened paused (the callback may run as soon as it is unpaused), then started.
      id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
      if (id_ != 0) {
        SetOutputRate(uint32_t(have.freq));
        SDL_PauseAudioDevice(id_, 0);
        return;
      }
    }
    DebugOutput("Sound: no audio output (" + std::string(SDL_GetError()) + "); the game plays silent\n");
    if (subsystem_) QuitSubsystem(SDL_INIT_AUDIO);  // nothing of the sound library is needed now
    subsystem_ = false;
    if (alsa_) dlclose(alsa_);
    alsa_ = nullptr;
    PlaySilent();
  }

  // Moves the buffers at the output's pace with nothing to hear, until the device goes.
  void PlaySilent() {
    std::vector<int16_t> scratch(size_t(kSilentFrames) * 2);
    auto period = std::chrono::microseconds(int64_t(kSilentFrames) * 1000000 / kRate);
    auto next = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      next += period;
      if (woken_.wait_until(lock, next, [this] { return stopping_; })) break;
      lock.unlock();
      Mix(scratch.data(), kSilentFrames);
      lock.lock();
    }
  }

  std::thread opener_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool stopping_ = false;
  bool subsystem_ = false;
  void* alsa_ = nullptr;
  SDL_AudioDeviceID id_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateSdlAudioDevice(int32_t* result) {
  *result = kAudioOk;
  return std::make_unique<SdlAudioDevice>();
}

}  // namespace plat::sdl
