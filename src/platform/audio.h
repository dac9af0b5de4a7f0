// Audio output: a device with a primary format and a master volume, and sound buffers that
// the engine fills through Lock/Unlock while the device plays them, each with a pollable play
// cursor, volume in hundredths of a decibel, pan and frequency. Results are the original
// device's result codes, so the engine's messages can show them.
#pragma once

#include <cstdint>
#include <memory>

namespace plat {

struct Window;

// PCM format, as the wave format record lays it out.
struct AudioFormat {
  uint16_t format_tag = 1;  // PCM
  uint16_t channels = 2;
  uint32_t samples_per_sec = 44100;
  uint32_t avg_bytes_per_sec = 176400;
  uint16_t block_align = 4;
  uint16_t bits_per_sample = 16;
  uint16_t extra_size = 0;
};

// Result codes.
constexpr int32_t kAudioOk = 0;
constexpr int32_t kAudioErrGeneric = int32_t(0x80004005u);
constexpr int32_t kAudioErrInvalidParam = int32_t(0x80070057u);
constexpr int32_t kAudioErrOutOfMemory = int32_t(0x8007000Eu);
constexpr int32_t kAudioErrBufferLost = int32_t(0x88780096u);
constexpr int32_t kAudioErrNoDriver = int32_t(0x88780078u);
constexpr int32_t kAudioErrBadFormat = int32_t(0x88780064u);

// Status bits of a buffer.
constexpr uint32_t kAudioStatusPlaying = 0x1;
constexpr uint32_t kAudioStatusLost = 0x2;
constexpr uint32_t kAudioStatusLooping = 0x4;

// Attenuation and pan bounds (hundredths of a decibel).
constexpr int32_t kAudioVolumeMin = -10000;
constexpr int32_t kAudioPanLeft = -10000, kAudioPanRight = 10000;

class AudioBuffer {
 public:
  virtual ~AudioBuffer() = default;

  // Locks bytes at offset for writing; a region that runs past the end wraps into the second
  // part. Offsets and sizes outside the buffer are refused. What is written shows after Unlock.
  virtual int32_t Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2,
                       uint32_t* size2) = 0;
  virtual int32_t Unlock(void* part1, uint32_t size1, void* part2, uint32_t size2) = 0;

  virtual int32_t Play(bool looping) = 0;
  virtual int32_t Stop() = 0;
  virtual int32_t SetCurrentPosition(uint32_t offset) = 0;
  virtual int32_t GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
  virtual int32_t GetStatus(uint32_t* status) = 0;
  // A lost buffer plays nothing and refuses locks until restored; its bytes are then undefined.
  virtual int32_t Restore() = 0;
  virtual int32_t SetVolume(int32_t attenuation) = 0;
  // The attenuation last set (0 for a new buffer).
  virtual int32_t GetVolume(int32_t* attenuation) = 0;
  virtual int32_t SetPan(int32_t pan) = 0;
  virtual int32_t SetFrequency(uint32_t samples_per_sec) = 0;

  virtual uint32_t size() const = 0;
  virtual const AudioFormat& format() const = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  virtual int32_t SetCooperativeLevel(Window* window, int32_t level) = 0;
  virtual int32_t CreatePrimaryBuffer() = 0;
  virtual int32_t SetPrimaryFormat(const AudioFormat& format) = 0;
  virtual int32_t PlayPrimary() = 0;
  virtual int32_t StopPrimary() = 0;
  virtual int32_t SetMasterVolume(int32_t attenuation) = 0;
  // The primary buffer's attenuation last set (0 at first).
  virtual int32_t GetMasterVolume(int32_t* attenuation) = 0;

  // A secondary buffer of the given size and format (8- or 16-bit PCM, one or two channels).
  virtual int32_t CreateBuffer(uint32_t bytes, const AudioFormat& format, std::unique_ptr<AudioBuffer>* out) = 0;
};

// Opens the audio device of the active backend; null (with the reason in *result) when the
// machine has none, in which case the engine plays silent.
std::unique_ptr<AudioDevice> CreateAudioDevice(int32_t* result);

}  // namespace plat
