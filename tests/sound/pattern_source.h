// A sound source over PCM bytes in memory whose byte i is (i * 7 + 3) & 0xFF, so that the
// bytes of a channel's buffer can be checked exactly. It reads like the Ogg source does.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/stream.h"
#include "sound/sound_device.h"
#include "sound/sound_source.h"

inline uint8_t PatternByte(uint64_t i) { return uint8_t((i * 7 + 3) & 0xFF); }

class MemoryStream : public Stream {
 public:
  explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int32_t Open(std::string_view) override { return 1; }
  int32_t Close() override { return 1; }
  uint32_t Read(void* buffer, uint32_t n) override {
    uint64_t size = bytes_.size();
    uint64_t left = position_ >= 0 && uint64_t(position_) < size ? size - uint64_t(position_) : 0;
    uint32_t k = uint32_t(std::min<uint64_t>(n, left));
    if (k) std::memcpy(buffer, bytes_.data() + position_, k);
    position_ += k;
    return k;
  }
  int64_t Seek(int64_t offset, int32_t origin) override {
    if (origin == 0) position_ = offset;
    else if (origin == 1) position_ += offset;
    else if (origin == 2) position_ = int64_t(bytes_.size()) + offset;
    return position_;
  }
  int64_t Tell() override { return position_; }
  uint64_t Size() override { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
};

class PatternSource : public SoundSource {
 public:
  PatternSource(uint32_t bytes, uint16_t channels, uint32_t rate, int* deleted = nullptr)
      : SoundSource(new MemoryStream(Pattern(bytes))), total_(bytes), deleted_(deleted) {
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
