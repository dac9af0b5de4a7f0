// Ogg Vorbis encoding with libvorbisenc and plain decoding with vorbisfile, for tests.
#include "support/ogg_builder.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>

namespace support {

// Produces a sine tone as a complete Ogg Vorbis file in memory, and decodes such files back to
// PCM. Encoding runs in a fixed order: set up the codec, write the three header packets, feed
// samples in chunks while draining finished packets into pages, then flush the remainder. An empty
// result means the encoder refused the channel count or rate.
std::vector<uint8_t> EncodeOggTone(int channels, int rate, uint32_t frames, double frequency) {
  std::vector<uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.0f) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 20261218);  // a fixed serial number: the same bytes every run
  auto append = [&](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &header_comment);
  ogg_stream_packetin(&stream, &header_code);
  // Flushing forces out a page even when it is not full, so the audio begins on a fresh page, as
  // Vorbis in Ogg requires.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) append(page);

  const uint32_t chunk = 4096;
  for (uint32_t done = 0;;) {
    // 10000 frames go in as 4096, 4096 and 1808; the next pass gets n = 0 and ends the stream.
    uint32_t n = std::min(chunk, frames - done);
    if (n == 0) {
      // Zero samples tells the encoder that the input is over, so the drain below yields the last
      // packets before the loop breaks.
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, int(n));
      for (uint32_t i = 0; i < n; ++i) {
        // Time counts from the start of the tone, not of the chunk, so the wave has no jump at
        // chunk borders.
        double t = double(done + i) / rate;
        // Channels differ in pitch: at 440, channel 0 gets 440 Hz and channel 1 gets 880 Hz.
        for (int c = 0; c < channels; ++c) buffer[c][i] = float(0.5 * std::sin(2 * M_PI * frequency * (c + 1) * t));
      }
      vorbis_analysis_wrote(&dsp, int(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) append(page);
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&stream, &page)) append(page);
  ogg_stream_clear(&stream);
  // The block and the analysis state go before info, which the state still refers to.
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

namespace {
struct Cursor {
  const std::vector<uint8_t>* bytes;
  size_t pos = 0;
};
// Follows fread's contract: the result counts items, and 0 at the end of the bytes means end of
// file.
size_t ReadBytes(void* dest, size_t size, size_t count, void* data) {
  auto* c = static_cast<Cursor*>(data);
  size_t n = std::min(size * count, c->bytes->size() - c->pos);
  std::memcpy(dest, c->bytes->data() + c->pos, n);
  c->pos += n;
  return size ? n / size : 0;
}
}  // namespace

std::vector<uint8_t> DecodeOggToPcm(const std::vector<uint8_t>& ogg) {
  std::vector<uint8_t> pcm;
  Cursor cursor{&ogg};
  OggVorbis_File file;
  // Without seek and tell callbacks vorbisfile reads straight through as an unseekable stream;
  // without a close callback the bytes stay the caller's.
  ov_callbacks callbacks{ReadBytes, nullptr, nullptr, nullptr};
  if (ov_open_callbacks(&cursor, &file, nullptr, 0, callbacks) != 0) return pcm;
  char buffer[4096];
  int stream_number = 0;
  long n;
  // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. Zero is the end; a
  // negative result reports a gap or error, adds nothing, and reading goes on.
  while ((n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &stream_number)) != 0)
    if (n > 0) pcm.insert(pcm.end(), buffer, buffer + n);
  ov_clear(&file);
  return pcm;
}

}  // namespace support
