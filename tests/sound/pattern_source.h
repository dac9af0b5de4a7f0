// A sound source over PCM bytes in memory whose byte i is (i * 7 + 3) & 0xFF, so that the
// bytes of a channel's buffer can be checked exactly. It reads like the Ogg source does.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/stream.h"
#include "sound/sound_device.h"
#include "sound/sound_source.h"
#include "support/memory_stream.h"

// Setup gives the channel its counters and segment sizes; after that each Read takes bytes from
// the stream and keeps channel->remaining and kChannelDataEnded in step with it. The Read that
// meets the end pads with silence, and a looping channel is rewound by the Read after it, so a new
// pass begins at the start of a destination block. The byte sequence repeats every 256 bytes, and
// one segment of 22052 bytes shifts it by 36, so a segment in the wrong place shows.
inline uint8_t PatternByte(uint64_t i) { return uint8_t((i * 7 + 3) & 0xFF); }

class PatternSource : public SoundSource {
 public:
  PatternSource(uint32_t bytes, uint16_t channels, uint32_t rate, int* deleted = nullptr)
      : SoundSource(new support::MemoryStream(Pattern(bytes))), total_(bytes), deleted_(deleted) {
    format_.format_tag = 1;
    format_.channels = channels;
    format_.samples_per_sec = rate;
    format_.bits_per_sample = 16;
    format_.block_align = uint16_t(2 * channels);
    format_.avg_bytes_per_sec = format_.block_align * rate;
  }
  ~PatternSource() override {
    if (deleted_) ++*deleted_;
  }
  int32_t Open(std::string_view) override { return 1; }
  int32_t Reserved6() override { return 1; }
  uint32_t Length() override { return total_; }
  int32_t Setup(SoundChannel* channel) override {
    channel->flags = 0;
    channel->total = channel->remaining = total_;
    return SetStreamSegments(channel, format_);
  }
  int32_t Rewind(SoundChannel* channel) override {
    SoundSource::Rewind(channel);
    stream_->Seek(0, 0);
    return 1;
  }
  uint32_t Read(SoundChannel* channel, void* destination, uint32_t n) override {
    if (channel->flags & kChannelDataEnded) {
      if (!(channel->flags & kChannelLoop)) return 0;
      channel->remaining = channel->total;
      channel->flags &= ~kChannelDataEnded;
      Rewind(channel);
    }
    uint32_t want = std::min(n, channel->remaining);
    uint32_t got = stream_->Read(destination, want);
    if (got < n) FillSilence(format_, static_cast<uint8_t*>(destination) + got, n - got);
    // An exact fit counts as the end too. With 33078 bytes and n = 22052, the first Read leaves
    // 11026; the second returns 11026, pads 11026 and sets the flag.
    if (channel->remaining <= n) {
      channel->remaining = 0;
      channel->flags |= kChannelDataEnded;
    } else {
      channel->remaining -= n;
    }
    return got;
  }

 private:
  static std::vector<uint8_t> Pattern(uint32_t bytes) {
    std::vector<uint8_t> v(bytes);
    for (uint32_t i = 0; i < bytes; ++i) v[i] = PatternByte(i);
    return v;
  }
  uint32_t total_;
  int* deleted_;
};
