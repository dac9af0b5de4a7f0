// The software mixer. Buffers keep their bytes and cursors in a core shared with the device,
// so a buffer released after its device (the static wave slots) stays valid. The mixer
// thread and the engine meet only under the core's mutex: Lock hands out a staging copy and
// Unlock writes it back under the mutex.
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

namespace {

constexpr int kFracBits = 16;
constexpr uint64_t kWholeFrame = uint64_t(1) << kFracBits;
constexpr uint64_t kFracMask = kWholeFrame - 1;

// A mixed value (-1..1 is full scale) as a 16-bit sample, rounded half away from zero and
// clamped. Clamping first to the whole-number bounds gives the same result, and adding one
// half (with the value's sign) to a float is exact in double precision, so truncating rounds
// as lround does.
int16_t ToSample(float v) {
  double s = double(v) * 32768.0;
  s = s < -32768.0 ? -32768.0 : s;
  s = s > 32767.0 ? 32767.0 : s;
  return int16_t(s + std::copysign(0.5, s));
}

float AttenuationGain(int32_t attenuation) {
  attenuation = std::clamp(attenuation, kAudioVolumeMin, 0);
  return attenuation <= kAudioVolumeMin ? 0.0f : float(std::pow(10.0, attenuation / 2000.0));
}

bool SupportedFormat(const AudioFormat& f) {
  return f.format_tag == 1 && (f.channels == 1 || f.channels == 2) &&
         (f.bits_per_sample == 8 || f.bits_per_sample == 16) && f.block_align == f.channels * f.bits_per_sample / 8 &&
         f.samples_per_sec >= 100 && f.samples_per_sec <= 200000;
}

}  // namespace

struct BufferState {
  AudioFormat format;
  std::vector<uint8_t> data;
  uint64_t position = 0;  // in frames << kFracBits
  uint32_t frequency = 0;
  float gain = 1.0f, pan_left = 1.0f, pan_right = 1.0f;
  int32_t attenuation = 0;  // what gain was made from
  bool playing = false, looping = false, lost = false;

  uint32_t frames() const { return uint32_t(data.size() / format.block_align); }

  // One frame as left and right values in -1..1.
  void Frame(uint32_t index, float& left, float& right) const {
    const uint8_t* p = data.data() + size_t(index) * format.block_align;
    auto sample = [&](int ch) -> float {
      if (format.bits_per_sample == 8) return (float(p[ch]) - 128.0f) / 128.0f;
      int16_t v;
      std::memcpy(&v, p + 2 * ch, 2);
      return float(v) / 32768.0f;
    };
    left = sample(0);
    right = format.channels == 2 ? sample(1) : left;
  }
};

namespace {

// At a buffer's end a looping buffer starts again and any other stops; answers whether it
// still plays. A step can be longer than the whole buffer: the position wraps as often as it
// takes.
bool WrapAtEnd(BufferState& b) {
  if (!b.looping) {
    b.playing = false;
    b.position = 0;
    return false;
  }
  b.position %= uint64_t(b.frames()) << kFracBits;
  return true;
}

// Adds a buffer that moves one frame per output frame: runs up to its end need no test and
// no interpolation.
void MixWholeFrames(BufferState& b, float* acc, uint32_t frames, float gl, float gr) {
  const uint32_t total = b.frames();
  uint32_t i = 0;
  while (i < frames) {
    uint32_t index = uint32_t(b.position >> kFracBits);
    if (index >= total) {
      if (!WrapAtEnd(b)) return;
      continue;
    }
    const uint32_t n = std::min(frames - i, total - index);
    float* a = acc + size_t(i) * 2;
    if (b.format.bits_per_sample == 16 && b.format.channels == 2) {
      const uint8_t* p = b.data.data() + size_t(index) * 4;
      for (uint32_t k = 0; k < n; ++k) {
        int16_t v[2];
        std::memcpy(v, p + size_t(k) * 4, 4);
        a[2 * k] += float(v[0]) / 32768.0f * gl;
        a[2 * k + 1] += float(v[1]) / 32768.0f * gr;
      }
    } else {
      for (uint32_t k = 0; k < n; ++k) {
        float l, r;
        b.Frame(index + k, l, r);
        a[2 * k] += l * gl;
        a[2 * k + 1] += r * gr;
      }
    }
    i += n;
    b.position += uint64_t(n) << kFracBits;
  }
}

// Adds a buffer at any other rate, interpolating linearly between its frames.
void MixResampled(BufferState& b, float* acc, uint32_t frames, uint64_t step, float gl, float gr) {
  const uint32_t total = b.frames();
  // While a frame has a successor in the buffer, 16-bit stereo is read directly.
  const uint64_t run_end = uint64_t(total - 1) << kFracBits;
  const bool direct = b.format.bits_per_sample == 16 && b.format.channels == 2 && step > 0;
  for (uint32_t i = 0; i < frames;) {
    if (direct && b.position < run_end) {
      const uint32_t n = uint32_t(std::min<uint64_t>(frames - i, (run_end - b.position + step - 1) / step));
      const uint8_t* data = b.data.data();
      uint64_t position = b.position;
      for (uint32_t k = 0; k < n; ++k, position += step) {
        int16_t v[4];
        std::memcpy(v, data + size_t(position >> kFracBits) * 4, 8);
        float t = float(position & kFracMask) / float(kWholeFrame);
        float l0 = float(v[0]) / 32768.0f, r0 = float(v[1]) / 32768.0f;
        float l1 = float(v[2]) / 32768.0f, r1 = float(v[3]) / 32768.0f;
        acc[2 * (i + k)] += (l0 + (l1 - l0) * t) * gl;
        acc[2 * (i + k) + 1] += (r0 + (r1 - r0) * t) * gr;
      }
      b.position = position;
      i += n;
      continue;
    }
    uint32_t index = uint32_t(b.position >> kFracBits);
    if (index >= total) {
      if (!WrapAtEnd(b)) return;
      index = uint32_t(b.position >> kFracBits);
    }
    // Towards the next frame (the first one again when looping).
    uint32_t next = index + 1 < total ? index + 1 : (b.looping ? 0 : index);
    float t = float(b.position & kFracMask) / float(kWholeFrame);
    float l0, r0, l1, r1;
    b.Frame(index, l0, r0);
    b.Frame(next, l1, r1);
    acc[2 * i] += (l0 + (l1 - l0) * t) * gl;
    acc[2 * i + 1] += (r0 + (r1 - r0) * t) * gr;
    b.position += step;
    ++i;
  }
}

}  // namespace

struct MixerCore {
  std::mutex mutex;
  uint32_t output_rate = 44100;
  float master = 1.0f;
  int32_t master_attenuation = 0;
  std::vector<BufferState*> buffers;
  std::vector<float> accumulator;
  std::function<void()> advance;

  void Advance() {
    if (advance) advance();
  }
};

namespace {

class MixedBuffer : public AudioBuffer {
 public:
  MixedBuffer(std::shared_ptr<MixerCore> core, std::function<bool(AudioFault)> fault, uint32_t bytes,
              const AudioFormat& format)
      : core_(std::move(core)), fault_(std::move(fault)) {
    state_.format = format;
    state_.data.assign(bytes, format.bits_per_sample == 8 ? 0x80 : 0);
    state_.frequency = format.samples_per_sec;
    std::lock_guard lock(core_->mutex);
    core_->buffers.push_back(&state_);
  }

  ~MixedBuffer() override {
    std::lock_guard lock(core_->mutex);
    auto& list = core_->buffers;
    list.erase(std::remove(list.begin(), list.end(), &state_), list.end());
  }

  int32_t Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2, uint32_t* size2) override {
    core_->Advance();
    if (!part1 || !size1) return kAudioErrInvalidParam;
    *part1 = nullptr;
    *size1 = 0;
    if (part2) *part2 = nullptr;
    if (size2) *size2 = 0;
    uint32_t size = this->size();
    if (locked_ || offset >= size || bytes == 0 || bytes > size) return kAudioErrInvalidParam;
    if (fault_ && fault_(AudioFault::kLock)) return kAudioErrGeneric;
    std::lock_guard lock(core_->mutex);
    if (state_.lost) return kAudioErrBufferLost;
    uint32_t first = std::min(bytes, size - offset);
    uint32_t second = bytes - first;
    if (second && (!part2 || !size2)) return kAudioErrInvalidParam;
    staging_.assign(state_.data.begin() + offset, state_.data.begin() + offset + first);
    staging_.insert(staging_.end(), state_.data.begin(), state_.data.begin() + second);
    lock_offset_ = offset;
    locked_ = true;
    *part1 = staging_.data();
    *size1 = first;
    if (second) {
      *part2 = staging_.data() + first;
      *size2 = second;
    }
    return kAudioOk;
  }

  int32_t Unlock(void* part1, uint32_t size1, void*, uint32_t size2) override {
    core_->Advance();
    if (!locked_ || part1 != staging_.data() || size_t(size1) + size2 > staging_.size()) return kAudioErrInvalidParam;
    locked_ = false;
    std::lock_guard lock(core_->mutex);
    if (state_.lost) return kAudioErrBufferLost;
    uint32_t first = std::min<uint32_t>(size1, size() - lock_offset_);
    std::memcpy(state_.data.data() + lock_offset_, staging_.data(), first);
    if (size2) std::memcpy(state_.data.data(), staging_.data() + first, size2);
    return kAudioOk;
  }

  int32_t Play(bool looping) override {
    core_->Advance();
    std::lock_guard lock(core_->mutex);
    if (state_.lost) return kAudioErrBufferLost;
    state_.playing = true;
    state_.looping = looping;
    return kAudioOk;
  }

  int32_t Stop() override {
    core_->Advance();
    std::lock_guard lock(core_->mutex);
    state_.playing = false;
    return kAudioOk;
  }

  int32_t SetCurrentPosition(uint32_t offset) override {
    core_->Advance();
    std::lock_guard lock(core_->mutex);
    if (offset >= size()) return kAudioErrInvalidParam;
    state_.position = uint64_t(offset / state_.format.block_align) << kFracBits;
    return kAudioOk;
  }

  int32_t GetCurrentPosition(uint32_t* play, uint32_t* write) override {
    core_->Advance();
    std::lock_guard lock(core_->mutex);
    if (state_.lost) return kAudioErrBufferLost;
    uint32_t at = uint32_t(state_.position >> kFracBits) * state_.format.block_align;
    if (at >= size()) at = 0;
    if (play) *play = at;
    // The write cursor leads the play cursor by about 10 ms, as on the original device.
    if (write)
      *write = uint32_t(
          (at + state_.format.avg_bytes_per_sec / 100 / state_.format.block_align * state_.format.block_align) %
          size());
    return kAudioOk;
  }

  int32_t GetStatus(uint32_t* status) override {
    core_->Advance();
    if (!status) return kAudioErrInvalidParam;
    std::lock_guard lock(core_->mutex);
    *status = (state_.playing ? kAudioStatusPlaying : 0) |
              (state_.playing && state_.looping ? kAudioStatusLooping : 0) | (state_.lost ? kAudioStatusLost : 0);
    return kAudioOk;
  }

  int32_t Restore() override {
    core_->Advance();
    std::lock_guard lock(core_->mutex);
    state_.lost = false;
    return kAudioOk;
  }

  int32_t SetVolume(int32_t attenuation) override {
    core_->Advance();
    if (attenuation > 0 || attenuation < kAudioVolumeMin) return kAudioErrInvalidParam;
    std::lock_guard lock(core_->mutex);
    state_.gain = AttenuationGain(attenuation);
    state_.attenuation = attenuation;
    return kAudioOk;
  }

  int32_t GetVolume(int32_t* attenuation) override {
    core_->Advance();
    if (!attenuation) return kAudioErrInvalidParam;
    std::lock_guard lock(core_->mutex);
    *attenuation = state_.attenuation;
    return kAudioOk;
  }

  int32_t SetPan(int32_t pan) override {
    core_->Advance();
    if (pan < kAudioPanLeft || pan > kAudioPanRight) return kAudioErrInvalidParam;
    std::lock_guard lock(core_->mutex);
    state_.pan_left = pan > 0 ? AttenuationGain(-pan) : 1.0f;
    state_.pan_right = pan < 0 ? AttenuationGain(pan) : 1.0f;
    return kAudioOk;
  }

  int32_t SetFrequency(uint32_t samples_per_sec) override {
    core_->Advance();
    if (samples_per_sec != 0 && (samples_per_sec < 100 || samples_per_sec > 200000)) return kAudioErrInvalidParam;
    std::lock_guard lock(core_->mutex);
    state_.frequency = samples_per_sec ? samples_per_sec : state_.format.samples_per_sec;
    return kAudioOk;
  }

  uint32_t size() const override { return uint32_t(state_.data.size()); }
  const AudioFormat& format() const override { return state_.format; }

 private:
  std::shared_ptr<MixerCore> core_;
  std::function<bool(AudioFault)> fault_;
  BufferState state_;
  std::vector<uint8_t> staging_;
  uint32_t lock_offset_ = 0;
  bool locked_ = false;
};

}  // namespace

MixingAudioDevice::MixingAudioDevice(uint32_t output_rate, std::function<bool(AudioFault)> fault)
    : core_(std::make_shared<MixerCore>()), fault_(std::move(fault)) {
  core_->output_rate = output_rate;
}

MixingAudioDevice::~MixingAudioDevice() = default;

uint32_t MixingAudioDevice::output_rate() const {
  std::lock_guard lock(core_->mutex);
  return core_->output_rate;
}

void MixingAudioDevice::SetOutputRate(uint32_t rate) {
  std::lock_guard lock(core_->mutex);
  core_->output_rate = rate;
}

int32_t MixingAudioDevice::SetCooperativeLevel(Window*, int32_t) {
  BeforeOperation();
  return fault_ && fault_(AudioFault::kCooperativeLevel) ? kAudioErrGeneric : kAudioOk;
}

int32_t MixingAudioDevice::CreatePrimaryBuffer() {
  BeforeOperation();
  return fault_ && fault_(AudioFault::kPrimaryBuffer) ? kAudioErrGeneric : kAudioOk;
}

int32_t MixingAudioDevice::SetPrimaryFormat(const AudioFormat& format) {
  BeforeOperation();
  if (fault_ && fault_(AudioFault::kPrimaryFormat)) return kAudioErrGeneric;
  return SupportedFormat(format) ? kAudioOk : kAudioErrBadFormat;
}

// The mixed output is the primary buffer: it plays while the device is open.
int32_t MixingAudioDevice::PlayPrimary() {
  BeforeOperation();
  return kAudioOk;
}

int32_t MixingAudioDevice::StopPrimary() {
  BeforeOperation();
  return kAudioOk;
}

int32_t MixingAudioDevice::SetMasterVolume(int32_t attenuation) {
  BeforeOperation();
  if (attenuation > 0 || attenuation < kAudioVolumeMin) return kAudioErrInvalidParam;
  std::lock_guard lock(core_->mutex);
  core_->master = AttenuationGain(attenuation);
  core_->master_attenuation = attenuation;
  return kAudioOk;
}

int32_t MixingAudioDevice::GetMasterVolume(int32_t* attenuation) {
  BeforeOperation();
  if (!attenuation) return kAudioErrInvalidParam;
  std::lock_guard lock(core_->mutex);
  *attenuation = core_->master_attenuation;
  return kAudioOk;
}

int32_t MixingAudioDevice::CreateBuffer(uint32_t bytes, const AudioFormat& format, std::unique_ptr<AudioBuffer>* out) {
  BeforeOperation();
  if (!out) return kAudioErrInvalidParam;
  out->reset();
  if (fault_ && fault_(AudioFault::kCreateBuffer)) return kAudioErrOutOfMemory;
  if (!SupportedFormat(format)) return kAudioErrBadFormat;
  if (bytes < format.block_align || bytes > (64u << 20) || bytes % format.block_align != 0)
    return kAudioErrInvalidParam;
  *out = std::make_unique<MixedBuffer>(core_, fault_, bytes, format);
  return kAudioOk;
}

void MixingAudioDevice::SetAdvanceHook(std::function<void()> hook) { core_->advance = std::move(hook); }

void MixingAudioDevice::BeforeOperation() { core_->Advance(); }

void MixingAudioDevice::LoseAllBuffers() {
  std::lock_guard lock(core_->mutex);
  for (BufferState* b : core_->buffers) {
    b->lost = true;
    b->playing = false;
  }
}

void MixingAudioDevice::Mix(int16_t* out, uint32_t frames) {
  std::lock_guard lock(core_->mutex);
  std::vector<float>& acc = core_->accumulator;
  bool any = false;
  for (BufferState* b : core_->buffers) {
    uint32_t total = b->frames();
    if (!b->playing || b->lost || total == 0) continue;
    if (!any) acc.assign(size_t(frames) * 2, 0.0f);
    any = true;
    uint64_t step = (uint64_t(b->frequency) << kFracBits) / core_->output_rate;
    float gl = b->gain * b->pan_left * core_->master, gr = b->gain * b->pan_right * core_->master;
    // At the output's own rate from a whole frame every frame lands on a whole frame: the
    // interpolation would add nothing.
    if (step == kWholeFrame && (b->position & kFracMask) == 0)
      MixWholeFrames(*b, acc.data(), frames, gl, gr);
    else
      MixResampled(*b, acc.data(), frames, step, gl, gr);
  }
  // Nothing playing is silence, without a pass over the accumulator.
  if (!any) {
    std::fill(out, out + size_t(frames) * 2, int16_t(0));
    return;
  }
  // Through locals: the stores to out would otherwise reload the accumulator's bounds.
  const float* mixed = acc.data();
  const size_t samples = acc.size();
  for (size_t i = 0; i < samples; ++i) out[i] = ToSample(mixed[i]);
}

}  // namespace plat
