// The sound device, the sound thread and the streaming channels.
#include "sound/sound_device.h"

#include <atomic>
#include <memory>
#include <string>

#include "base/runtime.h"
#include "platform/call_log.h"
#include "platform/thread.h"
#include "platform/time.h"
#include "sound/midi_player.h"
#include "sound/sound_source.h"
#include "sound/volume.h"
#include "sound/wave_slots.h"

namespace {

// Owns the audio device, the channel table and the thread that keeps the channels' buffers filled.
// StartOnChannel binds a source to a free channel and starts it; from then on StreamTick watches
// the play cursor and calls back into the source through ChannelCallback, for a refill or for the
// end of the sound. InitSound builds this state and ShutdownSound takes the device and thread down
// again. The main thread and the sound thread share the channels, so work on them is done under
// one recursive lock.
struct SoundThreadControl {
  plat::RecursiveLock lock;
  std::atomic<bool> stop_request{false};
  std::atomic<bool> ended{false};
  int32_t priority = 1;  // 1 above normal, 2 highest
};

struct SoundDevice {
  std::unique_ptr<plat::AudioDevice> device;
  bool sound_on = false;
  bool music_performance_on = false;
  std::unique_ptr<MidiPlayer> player;
  SoundChannel channels[kSoundChannelCount];
  int32_t stream_size = 4;
  bool thread_enabled = true;
  std::unique_ptr<plat::Thread> thread;
};

SoundThreadControl& Control() {
  static SoundThreadControl control;  // initialised once, never deleted
  return control;
}

SoundDevice& Device() {
  static SoundDevice device;
  return device;
}

bool ValidChannel(int32_t channel) { return channel >= 0 && channel < kSoundChannelCount; }

// Runs until ShutdownSound raises stop_request, which is tested once a round, so the thread leaves
// after the current round and its sleep.
void SoundThread() {
  SoundThreadControl& control = Control();
  while (!control.stop_request.load()) {
    {
      SoundLock lock;
      RestoreStaticSounds();
      StreamTick();
    }
    // Sleeps outside the lock, so that other threads can get at the channels between rounds. Ten
    // milliseconds is short beside a segment: with the default stream size of 4 seconds, each of
    // the eight lasts half a second at normal pitch.
    plat::SleepMs(10);
  }
  control.ended.store(true);
}

void ShowSetupError(plat::Window* window, const char* what, int32_t result) {
  MessageBoxF(window, "DirectSound", "%s(%x)", what, uint32_t(result));
}

}  // namespace

// Read only when InitSound runs; a thread already started is not affected.
void SetSoundThreadEnabled(bool enabled) { Device().thread_enabled = enabled; }

// Read whenever a source sizes its segments, so a change reaches sounds started later and leaves
// running channels as they are.
void SetSoundStreamSize(int32_t seconds) { Device().stream_size = seconds; }
int32_t SoundStreamSize() { return Device().stream_size; }

// Recursion is needed: PlayStream holds the lock while StartOnChannel and FindFreeSoundChannel
// take it again.
void LockSound() { Control().lock.Lock(); }
void UnlockSound() { Control().lock.Unlock(); }

int32_t IsSoundEnabled() { return Device().sound_on ? 1 : 0; }

plat::AudioDevice* SoundAudioDevice() { return Device().device.get(); }

int32_t InitSound(plat::Window* window, const SoundConfig& config) {
  SoundDevice& d = Device();
  SoundThreadControl& control = Control();
  // A second set-up first ends the running sound: its thread would otherwise run forever, and
  // the channels' sources would be dropped unreleased.
  ShutdownSound();
  // Done even if ShutdownSound returned early, because channels can still hold buffers and sources
  // from an earlier run. It must come before the records are overwritten below.
  for (SoundChannel& c : d.channels) ReleaseSoundChannel(&c);
  ClearWaveSlots();
  for (int i = 0; i < kSoundChannelCount; ++i) {
    d.channels[i] = SoundChannel{};
    d.channels[i].index = i;
  }
  // Left set by the last shutdown; a new thread would otherwise quit before its first round.
  control.stop_request = false;
  control.ended = false;
  control.priority = config.high_priority ? 2 : 1;

  d.sound_on = false;
  d.music_performance_on = false;
  d.player.reset();
  int32_t result = plat::kAudioOk;
  if (config.enable) d.device = plat::CreateAudioDevice(&result);
  if (!config.enable || !d.device) {
    d.device.reset();
    return 0;  // the game runs silent
  }

  // From here on a failing step shows its code, drops the device and returns with sound_on still
  // false, so IsSoundEnabled reports 0.
  if ((result = d.device->SetCooperativeLevel(window, int32_t(config.cooperative_level))) != plat::kAudioOk) {
    ShowSetupError(window, "SetCooperativeLevel", result);
    d.device.reset();
    return result;
  }
  if ((result = d.device->CreatePrimaryBuffer()) != plat::kAudioOk) {
    ShowSetupError(window, "CreatePrimaryBuffer", result);
    d.device.reset();
    return result;
  }
  plat::AudioFormat format;
  format.format_tag = 1;
  format.channels = uint16_t(config.channels);
  format.samples_per_sec = config.sample_rate;
  format.bits_per_sample = uint16_t(config.bits_per_sample);
  // Bytes per sample frame: 16 bits in 2 channels give 4, and at 44100 Hz the rate below is 176400
  // bytes a second.
  format.block_align = uint16_t(config.bits_per_sample / 8 * config.channels);
  format.avg_bytes_per_sec = format.block_align * config.sample_rate;
  if ((result = d.device->SetPrimaryFormat(format)) != plat::kAudioOk) {
    ShowSetupError(window, "SetPrimaryFormat", result);
    d.device.reset();
    return result;
  }
  d.sound_on = true;
  d.music_performance_on = true;
  d.device->PlayPrimary();

  if (config.music_performance) {
    d.player = std::make_unique<MidiPlayer>();
    // A player that cannot start only turns the music performance off; the streaming channels work
    // without it.
    if (!d.player->Init(d.device.get(), nullptr)) d.music_performance_on = false;
  } else {
    d.music_performance_on = false;
  }
  // Started last, when the device and the channel table are complete, since its first round uses
  // both.
  if (d.thread_enabled) d.thread = std::make_unique<plat::Thread>(SoundThread, control.priority == 2);
  return 0;
}

// Does nothing when sound is off, so it can be called twice. The caller must not hold the sound
// lock: the thread needs it to finish its round, and Join would wait forever.
void ShutdownSound() {
  SoundDevice& d = Device();
  if (!d.sound_on) return;
  if (d.player) {
    d.player->StopAll();
    d.player->ReleaseAll();
    d.player.reset();
  }
  Control().stop_request = true;
  if (d.thread) d.thread->Join();  // the thread sets its ended flag on the way out
  d.thread.reset();
  // The device is touched only after the join, when the thread can no longer be using it.
  d.device->StopPrimary();
  d.sound_on = false;
  d.music_performance_on = false;
  // The channels' buffers stay (they are stopped after each run of the game), and so do the
  // static wave slots; the mixer keeps their bytes valid after the device is gone.
  d.device.reset();
}

SoundChannel* GetSoundChannel(int32_t channel) { return ValidChannel(channel) ? &Device().channels[channel] : nullptr; }

int32_t StopSoundChannel(int32_t channel) {
  if (!ValidChannel(channel)) return 0;
  plat::LogCall("sound", "stop " + std::to_string(channel));
  SoundLock lock;
  SoundChannel& c = Device().channels[channel];
  if (c.buffer && (c.flags & kChannelPlaying)) {
    // The tick runs at once instead of waiting for the thread, so the channel is already released
    // on return. The same tick also serves the other channels.
    c.flags |= kChannelStopRequest;
    StreamTick();
  }
  return 1;
}

int32_t IsSoundChannelPlaying(int32_t channel) {
  if (!ValidChannel(channel)) return 0;
  SoundLock lock;
  const SoundChannel& c = Device().channels[channel];
  return c.buffer && (c.flags & kChannelPlaying) ? 1 : 0;
}

int32_t GetSoundChannelState(int32_t channel) {
  if (!ValidChannel(channel)) return 0;
  SoundLock lock;
  const SoundChannel& c = Device().channels[channel];
  if (!c.buffer) return 0;
  // Tested before the playing flag, so a channel with both flags set reports 2.
  if (c.flags & kChannelFading) return 2;
  return (c.flags & kChannelPlaying) ? 1 : 0;
}

int32_t SetSoundChannelVolume(int32_t channel, int32_t attenuation) {
  // With sound off the call counts as done; 0 is kept for an unknown or free channel.
  if (!IsSoundEnabled()) return 1;
  if (!ValidChannel(channel)) return 0;
  SoundLock lock;
  SoundChannel& c = Device().channels[channel];
  if (!c.buffer) return 0;
  c.buffer->SetVolume(attenuation);
  plat::LogCall("sound", "volume " + std::to_string(channel) + " " + std::to_string(attenuation));
  return 1;
}

void SetMasterVolume(int32_t attenuation) {
  plat::LogCall("sound", "master " + std::to_string(attenuation));
  if (Device().device) Device().device->SetMasterVolume(attenuation);
}

// A channel is free when it has no buffer. The lock ends with this call, so a caller that wants to
// use the index must hold its own lock around both steps, as StartOnChannel does.
int32_t FindFreeSoundChannel() {
  SoundLock lock;
  for (int i = 0; i < kSoundChannelCount; ++i)
    if (!Device().channels[i].buffer) return i;
  return -1;
}

void ReleaseSoundChannel(SoundChannel* channel) {
  channel->notification = false;
  if (channel->buffer) {
    channel->buffer->Stop();
    channel->buffer.reset();
  }
  if (channel->source) {
    SoundSource* source = channel->source;
    // Cleared before Release, which may delete the source, so the channel never points at a dead
    // object.
    channel->source = nullptr;
    source->Release();
  }
  channel->flags = 0;
}

std::unique_ptr<plat::AudioBuffer> CreateStreamBuffer(const plat::AudioFormat& format, uint32_t size) {
  std::unique_ptr<plat::AudioBuffer> buffer;
  // Starts as an error so that a missing device takes the same failure path as a refused buffer.
  int32_t result = plat::kAudioErrGeneric;
  if (plat::AudioDevice* device = Device().device.get()) result = device->CreateBuffer(size, format, &buffer);
  if (result != plat::kAudioOk) {
    MessageBoxF(nullptr, "DirectSound",
                "CreateStreamBuffer(%X)\r\n  wFormatTag=%4X\r\n  nChannels=%d\r\n  nSamplesPerSec=%d\r\n"
                "  nAvgBytesPerSec=%d\r\n  nBlockAlign=%d\r\n  wBitsPerSample=%d\r\n  cbSize=%d\r\n",
                uint32_t(result), format.format_tag, format.channels, int(format.samples_per_sec),
                int(format.avg_bytes_per_sec), format.block_align, format.bits_per_sample, format.extra_size);
    return nullptr;
  }
  return buffer;
}

int32_t StartOnChannel(int32_t channel, SoundSource* source, int32_t pitch, int32_t volume, int32_t pan, int32_t loop) {
  if (!source) return -1;
  SoundLock lock;  // recursive: PlayStream already holds it; a direct caller may not
  // With no free channel this stays -1, which the range test below rejects.
  if (channel == -1) channel = FindFreeSoundChannel();
  if (!ValidChannel(channel) || Device().channels[channel].buffer) {
    source->Release();  // a busy, missing or unknown channel: the source is not kept
    return -1;
  }
  SoundChannel& c = Device().channels[channel];
  c.callback = ChannelCallback;
  // Has to be set before Start: if that fails, Stop reaches the source through the channel to
  // release it.
  c.source = source;
  if (source->Start(&c, pitch, volume, pan, loop)) return channel;
  source->Stop(&c);  // releases the channel and with it the source
  return -1;
}

// The stream's callback for both events; it takes the lock again under StreamTick and hands the
// event to the source's Update.
int32_t ChannelCallback(SoundChannel* channel, int32_t event) {
  if (!channel || !channel->source) return 0;
  SoundLock lock;
  return channel->source->Update(channel, event);
}

void StopAndRelease(SoundChannel* channel) {
  if (channel->buffer && channel->segment_size) {
    void *part1 = nullptr, *part2 = nullptr;
    uint32_t size1 = 0, size2 = 0;
    // Four segments are what the first fill writes. The product is taken in 64 bits and capped at
    // the buffer size, so the lock from offset 0 does not wrap and part2 needs no silence.
    uint32_t four = std::min<uint64_t>(uint64_t(channel->segment_size) * 4, channel->buffer->size());
    if (channel->buffer->Lock(0, four, &part1, &size1, &part2, &size2) == plat::kAudioOk) {
      FillSilence(channel->format, part1, size1);
      channel->buffer->Unlock(part1, size1, part2, size2);
    }
  }
  ReleaseSoundChannel(channel);
}

// One round over the channels: restore a lost buffer, step a fade, carry out a stop, then check
// for a finished segment and the end of the sound. The caller holds the sound lock.
void StreamTick() {
  for (SoundChannel& c : Device().channels) {
    if (!c.buffer) continue;
    uint32_t status = 0;
    if (c.buffer->GetStatus(&status) == plat::kAudioOk && (status & plat::kAudioStatusLost)) c.buffer->Restore();

    if (c.flags & kChannelFading) {
      uint32_t now = plat::NowMs();
      uint32_t elapsed = now - c.fade_time;
      if (elapsed >= 100) {
        if (c.fade_volume == 0) {
          c.flags |= kChannelStopRequest;
        } else {
          // Counts whole steps of 100 ms: 250 ms at a fade_step of 10 lowers the volume by 20.
          // Once it is 0, the next step asks for the stop, so the silence is heard before the
          // buffer goes.
          int64_t drop = int64_t(elapsed / 100) * c.fade_step;
          c.fade_volume = int32_t(std::max<int64_t>(0, c.fade_volume - drop));
          c.buffer->SetVolume(VolumeToAttenuation(c.fade_volume));
        }
        c.fade_time = now;
      }
    }
    // Comes before the refill, so a stopping channel decodes nothing more. It also catches a
    // request the fade has just made.
    if (c.flags & kChannelStopRequest) {
      c.buffer->Stop();
      ReleaseSoundChannel(&c);
      continue;
    }
    uint32_t cursor = 0;
    if (c.buffer->GetCurrentPosition(&cursor, nullptr) != plat::kAudioOk) continue;

    bool left;
    // The last segment is a special case because the cursor wraps to the start. With segments of
    // 100 and a buffer of 800, a watch position of 99 is passed at cursor 150, and one of 799 at
    // cursor 50.
    if (c.watch_position + 1 == c.buffer_size)
      left = cursor < c.segment_size;
    else
      left = cursor > c.watch_position && cursor < c.watch_position + c.segment_size;
    if (left) {
      c.bytes_played += c.segment_size;
      if (c.callback) c.callback(&c, 0);
      if (!c.buffer) continue;  // released by the refill
      c.watch_position = (c.watch_position + c.segment_size) % c.buffer_size;
    }
    // The data may end while decoded segments are still queued, so the end is reported only when
    // as many bytes have played as the sound has.
    if ((c.flags & kChannelDataEnded) && !(c.flags & kChannelLoop) && c.bytes_played >= c.total && c.callback)
      c.callback(&c, 1);
  }
}
