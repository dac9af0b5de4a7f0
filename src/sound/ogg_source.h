// The Ogg Vorbis sound source (decoding through vorbisfile over a byte stream, so a sound can
// come from a loose file or from an entry of the sound archive) and PlayStream, the entry
// point the game uses to start a named sound on a channel.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "sound/sound_source.h"

class Source;
struct OggDecoder;

class OggSource : public SoundSource {
 public:
  explicit OggSource(Stream* stream);
  ~OggSource() override;

  int32_t Open(std::string_view name) override;
  int32_t Reserved6() override { return 1; }
  int32_t Rewind(SoundChannel* channel) override;
  uint32_t Read(SoundChannel* channel, void* destination, uint32_t bytes) override;
  uint32_t Length() override { return total_; }
  int32_t Setup(SoundChannel* channel) override;
  virtual int32_t Close();

  // Decodes up to bytes of PCM; fewer at the end of the stream or when it is damaged.
  uint32_t Decode(void* destination, uint32_t bytes);

 private:
  uint32_t total_ = 0;
  std::unique_ptr<OggDecoder> decoder_;
  bool open_ = false;
};

// A new source over stream (taking over its reference), or null.
OggSource* NewOggSource(Stream* stream);

// Opens name (from archive, or as a file when archive is null) and starts it; the channel, or
// -1 with nothing left playing or allocated.
int32_t PlayStream(Source* archive, std::string_view name, int32_t channel, int32_t loop, int32_t pitch, int32_t volume,
                   int32_t pan);
