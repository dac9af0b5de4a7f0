// Ogg Vorbis sources through PlayStream: from a file, from an archive, and damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "archive/source.h"
#include "platform/headless/audio_control.h"
#include "platform/headless/headless.h"
#include "sound/ogg_source.h"
#include "sound/sound_device.h"
#include "sound/sound_fixture.h"
#include "support/archive_builder.h"
#include "support/harness.h"
#include "support/memory_stream.h"
#include "support/ogg_builder.h"

namespace {

class OggStreams : public SoundTest {
 protected:
  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(InFolder(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return InFolder(name);
  }

  // The bytes the channel's buffer holds in [at, at + count).
  std::vector<uint8_t> BufferBytes(int channel, uint32_t at, uint32_t count) {
    SoundChannel* c = GetSoundChannel(channel);
    void *p1, *p2;
    uint32_t n1, n2;
    EXPECT_EQ(c->buffer->Lock(at, count, &p1, &n1, &p2, &n2), plat::kAudioOk);
    std::vector<uint8_t> out(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
    c->buffer->Unlock(p1, n1, p2, n2);
    return out;
  }

  static bool AllChannelsFree() {
    for (int i = 0; i < kSoundChannelCount; ++i)
      if (GetSoundChannel(i)->buffer) return false;
    return true;
  }
};

TEST_F(OggStreams, TenSecondsOfStereoGiveTheExpectedTotals) {
  std::string path = WriteFile("tone.ogg", support::EncodeOggTone(2, 44100, 441000));
  int channel = PlayStream(nullptr, path, -1, 0, 4096, 0, 0);
  ASSERT_EQ(channel, 0);
  SoundChannel* c = GetSoundChannel(0);
  EXPECT_EQ(c->total, 1764000u);
  EXPECT_EQ(c->format.channels, 2);
  EXPECT_EQ(c->format.block_align, 4);
  EXPECT_EQ(c->segment_size, 22052u);
}

TEST_F(OggStreams, AMonoFileHasHalfTheSegmentAndDecodesLikeVorbisfile) {
  std::vector<uint8_t> ogg = support::EncodeOggTone(1, 44100, 20000);
  std::vector<uint8_t> pcm = support::DecodeOggToPcm(ogg);
  ASSERT_EQ(pcm.size(), 40000u);
  ASSERT_EQ(PlayStream(nullptr, WriteFile("mono.ogg", ogg), 2, 0, 4096, 0, 0), 2);
  SoundChannel* c = GetSoundChannel(2);
  EXPECT_EQ(c->segment_size, 11026u);
  // The first fill holds the whole sound, then silence.
  std::vector<uint8_t> bytes = BufferBytes(2, 0, 4 * c->segment_size);
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), bytes.begin()));
  for (size_t i = pcm.size(); i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_TRUE(c->flags & kChannelDataEnded);
}

TEST_F(OggStreams, MissingAndDamagedFilesLeaveNothingBehind) {
  EXPECT_EQ(PlayStream(nullptr, InFolder("missing.ogg"), -1, 0, 4096, 0, 0), -1);
  std::vector<uint8_t> ogg = support::EncodeOggTone(2, 22050, 20000);
  std::vector<uint8_t> garbage(ogg.size(), 0x5A);
  EXPECT_EQ(PlayStream(nullptr, WriteFile("garbage.ogg", garbage), -1, 0, 4096, 0, 0), -1);
  std::vector<uint8_t> cut(ogg.begin(), ogg.begin() + 60);
  EXPECT_EQ(PlayStream(nullptr, WriteFile("cut.ogg", cut), -1, 0, 4096, 0, 0), -1);
  EXPECT_TRUE(AllChannelsFree());
}

TEST_F(OggStreams, ATruncatedFilePadsWithSilenceAndEnds) {
  std::vector<uint8_t> ogg = support::EncodeOggTone(2, 44100, 200000);
  std::vector<uint8_t> half(ogg.begin(), ogg.begin() + long(ogg.size() / 2));
  int channel = PlayStream(nullptr, WriteFile("half.ogg", half), -1, 0, 4096, 0, 0);
  if (channel < 0) GTEST_SKIP() << "vorbisfile refused the truncated file outright";
  for (uint32_t ms = 130; ms < 20000 && GetSoundChannel(channel)->buffer; ms += 125) {
    plat::headless::SetClock(ms);
    StreamTick();
  }
  EXPECT_TRUE(AllChannelsFree());
}

TEST_F(OggStreams, TwoStreamsOnOneArchiveEachReadTheirOwnEntry) {
  std::vector<uint8_t> a = support::EncodeOggTone(2, 44100, 44100, 300.0);
  std::vector<uint8_t> b = support::EncodeOggTone(2, 44100, 44100, 500.0);
  support::ArchiveBuilder builder;
  builder.Add("bgm\\a.ogg", a).Add("se\\b.ogg", b);
  Source* archive = OpenArchive(builder.WriteTo(InFolder("sound.saf")).c_str());
  ASSERT_NE(archive, nullptr);
  ASSERT_EQ(PlayStream(archive, "bgm\\a.ogg", 0, 0, 4096, 0, 0), 0);
  ASSERT_EQ(PlayStream(archive, "se\\b.ogg", 1, 0, 4096, 0, 0), 1);
  std::vector<uint8_t> pa = support::DecodeOggToPcm(a), pb = support::DecodeOggToPcm(b);
  uint32_t segment = GetSoundChannel(0)->segment_size;
  // Refills alternate between the two streams; each segment holds its own entry's PCM.
  for (uint32_t k = 1; k <= 3; ++k) {
    plat::headless::SetClock(k * 125 + 5);
    StreamTick();
    uint32_t written = (k + 3) % 8, from = (k + 3) * segment;
    std::vector<uint8_t> ga = BufferBytes(0, written * segment, segment);
    std::vector<uint8_t> gb = BufferBytes(1, written * segment, segment);
    size_t n = std::min<size_t>(segment, pa.size() > from ? pa.size() - from : 0);
    EXPECT_TRUE(std::equal(pa.begin() + from, pa.begin() + from + long(n), ga.begin())) << k;
    EXPECT_TRUE(std::equal(pb.begin() + from, pb.begin() + from + long(n), gb.begin())) << k;
  }
  StopSoundChannel(0);
  StopSoundChannel(1);
  SourceCloseAndRelease(archive);
}

// A memory stream for the decoder: a read that gives nothing is the end, no error, and after a
// million reads every read fails, so that a decoder lost in the stream ends instead of reading
// forever (the searches below need far fewer).
class DecoderStream : public support::MemoryStream {
 public:
  using MemoryStream::MemoryStream;
  uint32_t Read(void* buffer, uint32_t n) override {
    errno = ++reads_ > 1'000'000 ? EIO : 0;
    return errno ? 0 : MemoryStream::Read(buffer, n);
  }

 private:
  uint64_t reads_ = 0;
};

// An Ogg file at the start of a stream that says it is 5 GB long (reads past the file give
// nothing), keeping the farthest position the decoder asks for from the start.
class FarStream : public DecoderStream {
 public:
  explicit FarStream(const std::vector<uint8_t>& bytes) : DecoderStream(bytes), data_size_(int64_t(bytes.size())) {}
  static constexpr uint64_t kSize = uint64_t(5) << 30;
  int64_t Seek(int64_t offset, int32_t origin) override {
    if (origin == 0) farthest = std::max(farthest, offset);
    if (origin == 2) offset += int64_t(kSize) - data_size_;
    return MemoryStream::Seek(offset, origin);
  }
  uint64_t Size() override { return kSize; }
  int64_t farthest = 0;

 private:
  int64_t data_size_;
};

// A stream that cannot seek, as a pipe: every seek is refused and moves nothing.
class PipeStream : public DecoderStream {
 public:
  using DecoderStream::DecoderStream;
  int64_t Seek(int64_t, int32_t) override { return -1; }
};

TEST_F(OggStreams, TheDecoderSeeksWithWholeOffsetsAndHearsOfRefusedSeeks) {
  std::vector<uint8_t> ogg = support::EncodeOggTone(2, 44100, 20000);
  std::vector<uint8_t> pcm = support::DecodeOggToPcm(ogg);
  {
    auto* stream = new FarStream(ogg);
    OggSource* source = NewOggSource(stream);
    ASSERT_EQ(source->Open("far.ogg"), 1);
    EXPECT_GT(uint64_t(stream->farthest), uint64_t(1) << 32) << "positions past 4 GB reach the stream whole";
    EXPECT_EQ(source->Length(), pcm.size());
    std::vector<uint8_t> got(pcm.size());
    EXPECT_EQ(source->Decode(got.data(), uint32_t(got.size())), pcm.size());
    EXPECT_EQ(got, pcm);
    source->Release();
  }
  {
    OggSource* source = NewOggSource(new PipeStream(ogg));
    ASSERT_EQ(source->Open("pipe.ogg"), 1) << "read straight through";
    std::vector<uint8_t> got(pcm.size());
    EXPECT_EQ(source->Decode(got.data(), uint32_t(got.size())), pcm.size());
    EXPECT_EQ(got, pcm);
    source->Release();
  }
}

TEST_F(OggStreams, ALoopRestartsFromTheFirstSample) {
  std::vector<uint8_t> ogg = support::EncodeOggTone(2, 44100, 30000);  // 120000 bytes: 5.4 segments
  std::vector<uint8_t> pcm = support::DecodeOggToPcm(ogg);
  ASSERT_EQ(PlayStream(nullptr, WriteFile("loop.ogg", ogg), 3, 1, 4096, 0, 0), 3);
  uint32_t segment = GetSoundChannel(3)->segment_size;
  // Segments 4 and 5 hold the rest and the padded end; segment 6 starts the sound again.
  for (uint32_t k = 1; k <= 3; ++k) {
    plat::headless::SetClock(k * 125 + 5);
    StreamTick();
  }
  std::vector<uint8_t> again = BufferBytes(3, 6 * segment, segment);
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + segment, again.begin()));
}

}  // namespace
