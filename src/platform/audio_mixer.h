// Inside the platform layer: the software mixer behind both audio backends. The device mixes
// its playing buffers itself (resampling, gains, pan, clamping) into 16-bit stereo at the
// output rate; a backend only decides when mixing happens (SDL: in its audio callback;
// headless: as the virtual clock moves) and which faults to inject.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio.h"

namespace plat {

// Points where the headless backend can make an operation fail.
enum class AudioFault { kCooperativeLevel, kPrimaryBuffer, kPrimaryFormat, kCreateBuffer, kLock };

struct MixerCore;

class MixingAudioDevice : public AudioDevice {
 public:
  // output_rate: frames per second of the mixed output. fault: null, or true to refuse.
  MixingAudioDevice(uint32_t output_rate, std::function<bool(AudioFault)> fault);
  ~MixingAudioDevice() override;

  int32_t SetCooperativeLevel(Window* window, int32_t level) override;
  int32_t CreatePrimaryBuffer() override;
  int32_t SetPrimaryFormat(const AudioFormat& format) override;
  int32_t PlayPrimary() override;
  int32_t StopPrimary() override;
  int32_t SetMasterVolume(int32_t attenuation) override;
  int32_t GetMasterVolume(int32_t* attenuation) override;
  int32_t CreateBuffer(uint32_t bytes, const AudioFormat& format, std::unique_ptr<AudioBuffer>* out) override;

  // Mixes the next frames of output into out (interleaved stereo) and moves every play cursor.
  void Mix(int16_t* out, uint32_t frames);
  // Runs before every operation of the device and its buffers (the headless backend mixes up
  // to the virtual clock there). Set before the first buffer is made.
  void SetAdvanceHook(std::function<void()> hook);
  uint32_t output_rate() const;

  // Marks every buffer of this device lost (a device reset, as after a focus loss).
  void LoseAllBuffers();

 protected:
  void SetOutputRate(uint32_t rate);
  void BeforeOperation();
  std::shared_ptr<MixerCore> core_;
  std::function<bool(AudioFault)> fault_;
};

}  // namespace plat
