// The sound device: the audio device with its looping primary buffer, the sound thread and
// the four streaming channels (0 music, 1 and 2 effects, 3 voice), each a buffer of eight
// segments that the thread keeps filled four segments ahead of the play cursor.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio.h"

namespace plat {
struct Window;
}

class SoundSource;

struct SoundConfig {
  uint32_t enable = 1;  // 0: play nothing (option S)
  uint32_t sample_rate = 44100;
  uint32_t channels = 2;
  uint32_t bits_per_sample = 16;
  uint32_t cooperative_level = 2;
  uint32_t high_priority = 0;
  uint32_t music_performance = 0;
};

// Channel flags.
constexpr uint32_t kChannelPlaying = 0x01;
constexpr uint32_t kChannelDataEnded = 0x02;
constexpr uint32_t kChannelLoop = 0x04;
constexpr uint32_t kChannelStopRequest = 0x08;
constexpr uint32_t kChannelFading = 0x10;

constexpr int kSoundChannelCount = 4;

struct SoundChannel;
// The fill callback: event 0 refills the segment at the write position, 1 reports the end.
using SoundFillCallback = int32_t (*)(SoundChannel* channel, int32_t event);

struct SoundChannel {
  int32_t index = 0;
  uint32_t total = 0;           // PCM bytes of the whole sound
  int64_t stream_position = 0;  // where in the source's stream the next decode continues
  uint32_t remaining = 0;       // PCM bytes before the end of the data
  uint32_t write_position = 0;  // offset of the next segment to fill
  uint32_t watch_position = 0;  // last byte of the segment now playing
  uint32_t bytes_played = 0;
  uint32_t segment_size = 0;
  uint32_t buffer_size = 0;
  uint32_t flags = 0;
  plat::AudioFormat format{};
  std::unique_ptr<plat::AudioBuffer> buffer;  // null: the channel is free
  bool notification = false;                  // the notification interface, kept, never waited on
  SoundFillCallback callback = nullptr;
  SoundSource* source = nullptr;  // the channel holds its only reference
  int32_t fade_volume = 0;        // 0..255
  int32_t fade_step = 0;          // volume per 100 ms
  uint32_t fade_time = 0;         // ms of the last fade step
};

// The length of each streaming buffer in seconds (8 segments), handed over before InitSound.
void SetSoundStreamSize(int32_t seconds);
int32_t SoundStreamSize();

// 0 when sound runs or is off; else the failing result code, after a message box.
int32_t InitSound(plat::Window* window, const SoundConfig& config);
void ShutdownSound();
int32_t IsSoundEnabled();

// The one recursive sound lock, shared by the main thread and the sound thread.
void LockSound();
void UnlockSound();
class SoundLock {
 public:
  SoundLock() { LockSound(); }
  ~SoundLock() { UnlockSound(); }
  SoundLock(const SoundLock&) = delete;
  SoundLock& operator=(const SoundLock&) = delete;
};

int32_t StopSoundChannel(int32_t channel);
int32_t IsSoundChannelPlaying(int32_t channel);
int32_t GetSoundChannelState(int32_t channel);  // 0 free or stopped, 1 playing, 2 fading
int32_t SetSoundChannelVolume(int32_t channel, int32_t attenuation);
void SetMasterVolume(int32_t attenuation);
int32_t FindFreeSoundChannel();
SoundChannel* GetSoundChannel(int32_t channel);  // null outside 0..3
void ReleaseSoundChannel(SoundChannel* channel);
std::unique_ptr<plat::AudioBuffer> CreateStreamBuffer(const plat::AudioFormat& format, uint32_t size);
// Binds source to the channel (or the first free one for -1) and starts it; the channel, or
// -1, in which case the source has been released.
int32_t StartOnChannel(int32_t channel, SoundSource* source, int32_t pitch, int32_t volume, int32_t pan, int32_t loop);
int32_t ChannelCallback(SoundChannel* channel, int32_t event);
void StopAndRelease(SoundChannel* channel);
void StreamTick();

// Test seam: with false, InitSound starts no sound thread and the test runs StreamTick itself.
void SetSoundThreadEnabled(bool enabled);

// The device's audio device (null while sound is off), for the static wave slots.
plat::AudioDevice* SoundAudioDevice();
