// The headless audio device: the software mixer driven by the virtual clock, with injected
// faults and an optional capture of what it mixed.
#include <mutex>
#include <utility>

#include "platform/audio_mixer.h"
#include "platform/call_log.h"
#include "platform/headless/audio_control.h"
#include "platform/headless/audio_device.h"
#include "platform/time.h"

namespace plat::headless {
namespace {

// Turns elapsed virtual time into mixed stereo frames. The device's constructor hooks
// AdvanceToClock into the mixing base and registers the device in a shared control block, through
// which the free functions set faults, switch capture and reach the live device. Those functions
// copy the live pointer under the control mutex and release it before calling the device, because
// AdvanceToClock and Refused lock that mutex themselves. AdvanceToClock takes its own mutex first
// and the control mutex second.
constexpr uint32_t kRate = 44100;

struct Control {
  std::mutex mutex;
  AudioFaults faults;
  bool capture = false;
  std::vector<int16_t> captured;
  class HeadlessAudioDevice* live = nullptr;
};

Control& C() {
  static Control c;
  return c;
}

class HeadlessAudioDevice : public MixingAudioDevice {
 public:
  // Starting from the current time keeps virtual time before creation out of the mix.
  HeadlessAudioDevice() : MixingAudioDevice(kRate, [](AudioFault f) { return Refused(f); }), last_ms_(NowMs()) {
    SetAdvanceHook([this] { AdvanceToClock(); });
    std::lock_guard lock(C().mutex);
    C().live = this;
  }

  ~HeadlessAudioDevice() override {
    // The hook captures this, so it is removed before the members go.
    SetAdvanceHook(nullptr);
    std::lock_guard lock(C().mutex);
    // A device created later may have taken the place; only its own entry is cleared.
    if (C().live == this) C().live = nullptr;
  }

  // Mixes every frame that is due since the last call: rate frames per virtual second.
  void AdvanceToClock() {
    std::lock_guard lock(advance_mutex_);
    uint32_t now = NowMs();
    // Counts in thousandths of a frame and carries the rest, so rounding never adds up: 16 ms
    // gives 705600, thus 705 frames and 600 carried; the next 16 ms gives 706200, thus 706 frames.
    uint64_t due_thousandths = uint64_t(now - last_ms_) * kRate + remainder_;
    last_ms_ = now;
    uint32_t frames = uint32_t(due_thousandths / 1000);
    remainder_ = due_thousandths % 1000;
    if (frames == 0) return;
    scratch_.resize(size_t(frames) * 2);
    Mix(scratch_.data(), frames);
    std::lock_guard control(C().mutex);
    if (C().capture) C().captured.insert(C().captured.end(), scratch_.begin(), scratch_.end());
  }

 private:
  static bool Refused(AudioFault f) {
    std::lock_guard lock(C().mutex);
    const AudioFaults& x = C().faults;
    switch (f) {
      case AudioFault::kCooperativeLevel: return x.cooperative_level;
      case AudioFault::kPrimaryBuffer: return x.primary_buffer;
      case AudioFault::kPrimaryFormat: return x.primary_format;
      case AudioFault::kCreateBuffer: return x.create_buffer;
      case AudioFault::kLock: return x.lock;
    }
    return false;
  }

  std::mutex advance_mutex_;
  uint32_t last_ms_;
  uint64_t remainder_ = 0;
  std::vector<int16_t> scratch_;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateHeadlessAudioDevice(int32_t* result) {
  {
    // The inner scope ends the lock before the constructor takes the same mutex.
    std::lock_guard lock(C().mutex);
    if (C().faults.no_device) {
      *result = kAudioErrNoDriver;
      LogCall("audio", "create -> no device");
      return nullptr;
    }
  }
  *result = kAudioOk;
  LogCall("audio", "create");
  return std::make_unique<HeadlessAudioDevice>();
}

void SetAudioFaults(const AudioFaults& faults) {
  std::lock_guard lock(C().mutex);
  C().faults = faults;
}

void ResetAudio() {
  std::lock_guard lock(C().mutex);
  C().faults = {};
  C().capture = false;
  C().captured.clear();
}

void LoseAudioBuffers() {
  HeadlessAudioDevice* device;
  {
    std::lock_guard lock(C().mutex);
    device = C().live;
  }
  if (device) device->LoseAllBuffers();
}

void SetAudioCapture(bool on) {
  std::lock_guard lock(C().mutex);
  C().capture = on;
}

std::vector<int16_t> TakeAudioCapture() {
  // Mixing first brings the capture up to the current time; it must precede the lock, which
  // AdvanceToClock also needs.
  AdvanceAudio();
  std::lock_guard lock(C().mutex);
  return std::exchange(C().captured, {});
}

void AdvanceAudio() {
  HeadlessAudioDevice* device;
  {
    std::lock_guard lock(C().mutex);
    device = C().live;
  }
  if (device) device->AdvanceToClock();
}

}  // namespace plat::headless
