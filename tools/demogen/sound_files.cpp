// Ogg Vorbis encoding in memory and the RIFF WAVE writer.
#include "demogen/sound_files.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace demogen {

namespace {

// libogg keeps a page's header and body in two buffers that it may reuse on the next call to the
// stream, so both are copied out at once, header first.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// Low byte first, as RIFF stores its numbers; bits above the sixteenth are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); }

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

}  // namespace

std::vector<uint8_t> EncodeOgg(const std::vector<float>& samples, int channels, int rate, float quality) {
  std::vector<uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
    vorbis_info_clear(&info);
    throw std::runtime_error("libvorbisenc refuses the format");
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "demogen");
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x51756F72);  // a fixed serial number: the same bytes every run

  ogg_packet id, comments, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
  ogg_stream_packetin(&stream, &id);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  // Flushing ends the page even when it is not full, so the audio packets start on a fresh page,
  // as Vorbis in Ogg requires.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

  const size_t frames = samples.size() / size_t(channels);
  // Moves every block that is ready through analysis and bitrate control into the stream. Only
  // pages that have filled up are written here; the flush after the last drain writes the rest.
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) AppendPage(out, page);
      }
    }
  };
  // Feeds at most 1024 frames a time: 2500 frames go in as 1024, 1024 and 452. Here n is at least
  // 1, which matters because a count of zero means the end.
  for (size_t at = 0; at < frames;) {
    const size_t n = std::min<size_t>(1024, frames - at);
    float** buffer = vorbis_analysis_buffer(&dsp, int(n));
    for (size_t i = 0; i < n; ++i)
      for (int ch = 0; ch < channels; ++ch) buffer[ch][i] = samples[(at + i) * size_t(channels) + size_t(ch)];
    vorbis_analysis_wrote(&dsp, int(n));
    drain();
    at += n;
  }
  // Zero frames marks the end of the sound, which lets the encoder release the blocks it still
  // holds back.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int channels, int rate) {
  const uint32_t data_bytes = uint32_t(samples.size() * 2);
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // The size leaves out the tag and itself: 4 bytes for WAVE, 24 for the format chunk, 8 for the
  // data header. 100 samples give 236.
  Put32(out, 36 + data_bytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, uint32_t(channels));
  Put32(out, uint32_t(rate));
  Put32(out, uint32_t(rate * channels * 2));
  Put16(out, uint32_t(channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, data_bytes);
  // Clamping first keeps the product within 16 bits: 1.0 becomes 32767, and anything below -1.0
  // becomes -32767.
  for (float v : samples) Put16(out, uint32_t(uint16_t(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767)))));
  return out;
}

}  // namespace demogen
