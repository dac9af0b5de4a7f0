// Ogg Vorbis decoding through vorbisfile with the program's own stream callbacks.
#include "sound/ogg_source.h"

#include <vorbis/vorbisfile.h>

#include <new>
#include <string>

#include "archive/stream.h"
#include "platform/call_log.h"
#include "sound/sound_device.h"

struct OggDecoder {
  OggVorbis_File file;
  OggSource* source;
};

namespace {

// A hole in the stream is retried this often before the rest counts as the end of the data.
constexpr int kHoleRetries = 8;

Stream* StreamOf(void* block) { return static_cast<OggDecoder*>(block)->source->GetStream(); }

size_t OggReadCallback(void* buffer, size_t size, size_t count, void* block) {
  if (size == 0 || count == 0) return 0;
  uint64_t want = uint64_t(size) * count;
  if (want > UINT32_MAX) want = UINT32_MAX / size * size;
  return StreamOf(block)->Read(buffer, uint32_t(want)) / size;
}

// The offset goes to the stream whole, and a seek the stream refuses, or one that leaves it
// outside its data, is reported as failed: vorbisfile never goes on from a position it has not
// got (and takes a stream that cannot seek at all as one to read straight through).
int OggSeekCallback(void* block, ogg_int64_t offset, int whence) {
  if (whence < 0 || whence > 2) return -1;
  Stream* stream = StreamOf(block);
  if (stream->Seek(offset, whence) < 0) return -1;
  const int64_t at = stream->Tell();
  return at >= 0 && uint64_t(at) <= stream->Size() ? 0 : -1;
}

int OggCloseCallback(void*) { return 0; }  // the source closes its stream itself

long OggTellCallback(void* block) { return long(StreamOf(block)->Tell()); }

}  // namespace

OggSource::OggSource(Stream* stream) : SoundSource(stream), decoder_(new OggDecoder{}) {}

OggSource::~OggSource() { Close(); }

int32_t OggSource::Open(std::string_view name) {
  if (!stream_ || !stream_->Open(name)) return 0;
  decoder_->source = this;
  ov_callbacks callbacks{OggReadCallback, OggSeekCallback, OggCloseCallback, OggTellCallback};
  if (ov_open_callbacks(decoder_.get(), &decoder_->file, nullptr, 0, callbacks) != 0) {
    Close();  // vorbisfile has already cleared the decoder
    return 0;
  }
  open_ = true;
  vorbis_info* info = ov_info(&decoder_->file, -1);
  if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
    Close();
    return 0;
  }
  // Every link of a chained file must match the first, or the channel's format would lie.
  for (long link = 1; link < ov_streams(&decoder_->file); ++link) {
    vorbis_info* other = ov_info(&decoder_->file, int(link));
    if (!other || other->channels != info->channels || other->rate != info->rate) {
      Close();
      return 0;
    }
  }
  format_.format_tag = 1;
  format_.channels = uint16_t(info->channels);
  format_.samples_per_sec = uint32_t(info->rate);
  format_.bits_per_sample = 16;
  format_.block_align = uint16_t(2 * info->channels);
  format_.avg_bytes_per_sec = format_.block_align * format_.samples_per_sec;
  format_.extra_size = 0;
  ogg_int64_t samples = ov_pcm_total(&decoder_->file, -1);
  total_ = samples > 0 ? uint32_t(uint64_t(samples) * format_.block_align) : 0;
  return 1;
}

int32_t OggSource::Close() {
  if (open_) ov_clear(&decoder_->file);
  open_ = false;
  if (stream_) stream_->Close();
  return 1;
}

int32_t OggSource::Setup(SoundChannel* channel) {
  channel->flags = 0;
  channel->total = total_;
  channel->remaining = total_;
  return SetStreamSegments(channel, format_);
}

uint32_t OggSource::Decode(void* destination, uint32_t bytes) {
  auto* out = static_cast<char*>(destination);
  uint32_t done = 0;
  int holes = 0;
  while (done < bytes) {
    int stream_number = 0;
    long n =
        ov_read(&decoder_->file, out + done, int(std::min<uint32_t>(bytes - done, 1 << 20)), 0, 2, 1, &stream_number);
    if (n > 0) {
      done += uint32_t(n);
    } else if (n == OV_HOLE && ++holes <= kHoleRetries) {
      continue;
    } else {
      break;  // the end, or an error that more reading will not mend
    }
  }
  return done;
}

uint32_t OggSource::Read(SoundChannel* channel, void* destination, uint32_t bytes) {
  if (channel->flags & kChannelDataEnded) {
    if (!(channel->flags & kChannelLoop)) return 0;
    channel->remaining = channel->total;
    channel->flags &= ~kChannelDataEnded;
    Rewind(channel);
  }
  auto* out = static_cast<uint8_t*>(destination);
  uint32_t want = std::min(bytes, channel->remaining);
  uint32_t got = Decode(out, want);
  // Whatever the stream did not deliver (its end, or a stream shorter than it said) is silence.
  if (got < bytes) FillSilence(format_, out + got, bytes - got);
  if (got < want || channel->remaining <= bytes) {
    channel->remaining = 0;
    channel->flags |= kChannelDataEnded;
  } else {
    channel->remaining -= bytes;
  }
  return got;
}

int32_t OggSource::Rewind(SoundChannel* channel) {
  SoundSource::Rewind(channel);
  if (open_) ov_pcm_seek(&decoder_->file, 0);
  return 1;
}

OggSource* NewOggSource(Stream* stream) { return new (std::nothrow) OggSource(stream); }

namespace {

int32_t StartStream(Source* archive, std::string_view name, int32_t channel, int32_t loop, int32_t pitch,
                    int32_t volume, int32_t pan) {
  if (!IsSoundEnabled()) return -1;
  Stream* stream = archive ? NewArchiveStream(archive) : NewFileStream();
  if (!stream) return -1;
  OggSource* source = NewOggSource(stream);
  if (!source) {
    stream->Release();
    return -1;
  }
  if (!source->Open(name)) {
    source->Release();
    return -1;
  }
  return StartOnChannel(channel, source, pitch, volume, pan, loop);
}

}  // namespace

int32_t PlayStream(Source* archive, std::string_view name, int32_t channel, int32_t loop, int32_t pitch, int32_t volume,
                   int32_t pan) {
  SoundLock lock;
  const int32_t result = StartStream(archive, name, channel, loop, pitch, volume, pan);
  plat::LogCall("sound", "play " + std::string(name) + (archive ? "" : " (file)") + " channel " +
                             std::to_string(channel) + " loop " + std::to_string(loop) + " volume " +
                             std::to_string(volume) + " -> " + std::to_string(result));
  return result;
}
