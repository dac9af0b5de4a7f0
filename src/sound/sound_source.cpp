// The base behaviour of every sound source.
#include "sound/sound_source.h"

#include <algorithm>
#include <cstring>

#include "archive/stream.h"
#include "sound/sound_device.h"

// Drives a sound through its life on a channel, leaving the format and decoding to the derived
// source. Start sizes the buffer through Setup, creates it, fills the first half and sets it
// playing; Update then refills one segment per event 0 and ends the sound on event 1. The position
// of the next decode is kept in the channel between refills. A failed Start leaves its partial
// work for Stop to release.
SoundSource::SoundSource(Stream* stream) : format_{0, 0, 0, 0, 0, 0, 0}, stream_(stream) {}

SoundSource::~SoundSource() {
  if (stream_) stream_->Release();
}

int32_t SoundSource::QueryInterface(uint32_t, void**) { return 1; }

int32_t SoundSource::Stop(SoundChannel* channel) {
  StopAndRelease(channel);
  return 1;
}

int32_t SoundSource::Rewind(SoundChannel* channel) {
  channel->bytes_played = 0;
  return 1;
}

int32_t SetStreamSegments(SoundChannel* channel, const plat::AudioFormat& format) {
  uint64_t align = format.block_align ? format.block_align : 1;
  // In 64 bits, so that a large stream size cannot wrap into a small buffer.
  uint64_t segment = uint64_t(format.samples_per_sec) * align * uint64_t(std::max(SoundStreamSize(), 0)) / 8;
  // Rounds up to whole frames, so no segment splits a sample: 22050 Hz, 4 bytes and 1 second give
  // 11025, which becomes 11028.
  if (segment % align) segment += align - segment % align;
  if (segment * 8 > UINT32_MAX) return 0;
  channel->segment_size = uint32_t(segment);
  channel->buffer_size = uint32_t(segment * 8);
  return 1;
}

void FillSilence(const plat::AudioFormat& format, void* destination, uint32_t bytes) {
  // 8-bit PCM is unsigned with its middle at 0x80; wider samples are signed and rest at 0.
  std::memset(destination, format.bits_per_sample == 8 ? 0x80 : 0, bytes);
}

int32_t SoundSource::Start(SoundChannel* channel, int32_t pitch, int32_t volume, int32_t pan, int32_t loop) {
  channel->notification = false;
  channel->stream_position = stream_ ? stream_->Tell() : 0;
  channel->write_position = 0;
  channel->bytes_played = 0;

  // The channel plays the source's format at pitch / 4096 of its speed.
  channel->format = *Format();
  // A pitch of 4096 keeps the speed and 2048 halves it: 44100 becomes 22050.
  channel->format.samples_per_sec = uint32_t((uint64_t(channel->format.samples_per_sec) * uint32_t(pitch)) >> 12);
  channel->format.avg_bytes_per_sec = uint32_t((uint64_t(channel->format.avg_bytes_per_sec) * uint32_t(pitch)) >> 12);

  if (!Setup(channel)) return 0;
  channel->buffer = CreateStreamBuffer(channel->format, channel->buffer_size);
  if (!channel->buffer) return 0;
  channel->notification = true;
  // Flags are added after Setup, which may clear them, and before InitialFill, which tests the
  // loop flag.
  channel->flags |= kChannelPlaying;
  if (loop) channel->flags |= kChannelLoop;
  if (!InitialFill(channel)) return 0;
  channel->buffer->SetPan(pan);
  channel->buffer->SetVolume(volume);
  channel->buffer->SetCurrentPosition(0);
  channel->buffer->Play(true);
  return 1;
}

int32_t SoundSource::InitialFill(SoundChannel* channel) {
  const uint32_t segment = channel->segment_size;
  const uint32_t four = 4 * segment;
  void *part1 = nullptr, *part2 = nullptr;
  uint32_t size1 = 0, size2 = 0;
  if (channel->buffer->Lock(0, four, &part1, &size1, &part2, &size2) != plat::kAudioOk) return 0;
  auto* bytes = static_cast<uint8_t*>(part1);
  Read(channel, bytes, size1);

  channel->write_position = four;
  if ((channel->flags & kChannelLoop) && channel->total < four && channel->total > 0) {
    // A short loop: repeat its whole segments as often as they fit in the first fill.
    uint32_t whole = (channel->total + segment - 1) / segment * segment;
    uint32_t copies = four / whole;
    for (uint32_t c = 1; c < copies; ++c) std::memcpy(bytes + c * whole, bytes, whole);
    channel->write_position = copies * whole;
  }
  channel->bytes_played = 0;
  // The last byte of segment 0. When the cursor passes it, the first refill goes to
  // write_position, normally segment 4.
  channel->watch_position = segment - 1;
  channel->stream_position = stream_ ? stream_->Tell() : 0;
  channel->buffer->Unlock(part1, size1, part2, size2);
  return 1;
}

int32_t SoundSource::Update(SoundChannel* channel, int32_t event) {
  if (channel->flags & kChannelStopRequest) {
    channel->buffer->Stop();
    StopAndRelease(channel);
    return 1;
  }
  // A looping source is never finished here; its Read starts over instead.
  bool ended = (channel->flags & kChannelDataEnded) && !(channel->flags & kChannelLoop);
  if (event == 1) {
    if (ended) {
      channel->buffer->Stop();
      StopAndRelease(channel);
    }
    return 1;
  }
  void *part1 = nullptr, *part2 = nullptr;
  uint32_t size1 = 0, size2 = 0;
  if (channel->buffer->Lock(channel->write_position, channel->segment_size, &part1, &size1, &part2, &size2) !=
      plat::kAudioOk)
    return 0;
  if (ended) {
    // Keeps old sound from being heard again while the last decoded segments play out.
    FillSilence(channel->format, part1, size1);
  } else {
    // Goes back to where the last decode stopped, in case the stream has been moved since.
    if (stream_) stream_->Seek(channel->stream_position, 0);
    Read(channel, part1, size1);
    if (stream_) channel->stream_position = stream_->Tell();
  }
  channel->buffer->Unlock(part1, size1, part2, size2);
  // Stays on a segment boundary, so a locked segment does not wrap and part1 covers it: with
  // segments of 100, 700 is followed by 0.
  channel->write_position = (channel->write_position + channel->segment_size) % channel->buffer_size;
  return 1;
}
