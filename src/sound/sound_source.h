// The abstract sound source: a reference-counted object that turns a byte stream into PCM for
// one streaming channel, with the channel-facing behaviour (start, first fill, refill, stop)
// shared by every source.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/ref_counted.h"
#include "platform/audio.h"

class Stream;
struct SoundChannel;

class SoundSource : public RefCounted {
 public:
  // Takes over the reference to stream it is given (may be null) and releases it when deleted.
  explicit SoundSource(Stream* stream);
  ~SoundSource() override;

  virtual int32_t QueryInterface(uint32_t id, void** out);  // 1, writes nothing
  virtual int32_t Open(std::string_view name) = 0;
  virtual int32_t Stop(SoundChannel* channel);  // StopAndRelease; 1
  virtual int32_t Start(SoundChannel* channel, int32_t pitch, int32_t volume, int32_t pan, int32_t loop);
  virtual int32_t Reserved6() = 0;
  virtual int32_t Rewind(SoundChannel* channel);  // bytes played 0; 1
  virtual uint32_t Read(SoundChannel* channel, void* destination, uint32_t bytes) = 0;
  virtual const plat::AudioFormat* Format() { return &format_; }
  virtual uint32_t Length() = 0;
  virtual Stream* GetStream() { return stream_; }
  virtual int32_t Update(SoundChannel* channel, int32_t event);
  virtual int32_t Setup(SoundChannel* channel) = 0;
  virtual int32_t InitialFill(SoundChannel* channel);

 protected:
  plat::AudioFormat format_;
  Stream* stream_;
};

// Sets the channel's segment size (rate x block align x StreamSize / 8, rounded up to whole
// frames) and its buffer size (8 segments); 0 when they do not fit in 32 bits.
int32_t SetStreamSegments(SoundChannel* channel, const plat::AudioFormat& format);

// Silence for a format: 0x80 bytes for 8-bit samples, zeros otherwise.
void FillSilence(const plat::AudioFormat& format, void* destination, uint32_t bytes);
