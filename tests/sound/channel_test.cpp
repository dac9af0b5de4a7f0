// Streaming channels on the headless audio device, driven tick by tick with the virtual clock.
#include <gtest/gtest.h>

#include "platform/headless/audio_control.h"
#include "platform/headless/headless.h"
#include "platform/message_box.h"
#include "sound/pattern_source.h"
#include "sound/sound_device.h"
#include "sound/sound_fixture.h"
#include "sound/volume.h"
#include "support/harness.h"

namespace {

class Channels : public SoundTest {
 protected:
  static constexpr uint32_t kSegment = 22052;  // 44100 Hz x 4 bytes x 1 s / 8, in whole frames

  int Start(uint32_t bytes, bool loop, int channel = -1, int* deleted = nullptr) {
    return StartOnChannel(channel, new PatternSource(bytes, 2, 44100, deleted), 4096, 0, 0, loop);
  }

  // Moves the virtual clock to ms after the start and runs one tick.
  void TickAt(uint32_t ms) {
    plat::headless::SetClock(ms);
    StreamTick();
  }

  std::vector<uint8_t> BufferBytes(int channel) {
    SoundChannel* c = GetSoundChannel(channel);
    void *p1, *p2;
    uint32_t n1, n2;
    EXPECT_EQ(c->buffer->Lock(0, c->buffer_size, &p1, &n1, &p2, &n2), plat::kAudioOk);
    std::vector<uint8_t> out(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
    c->buffer->Unlock(p1, n1, p2, n2);
    return out;
  }

  // Checks that bytes [at, at + count) of a buffer hold the pattern from stream offset from.
  static void ExpectPattern(const std::vector<uint8_t>& buffer, uint32_t at, uint32_t count, uint64_t from) {
    for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(buffer[at + i], PatternByte(from + i)) << "buffer byte " << at + i;
  }
  static void ExpectSilence(const std::vector<uint8_t>& buffer, uint32_t at, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(buffer[at + i], 0) << "buffer byte " << at + i;
  }
};

TEST_F(Channels, SegmentSizesFollowRateAlignAndStreamSize) {
  struct Case {
    uint32_t rate;
    uint16_t channels;
    int32_t stream_size;
    uint32_t segment;
  } cases[] = {
      {44100, 2, 4, 88200}, {44100, 2, 3, 66152}, {22050, 2, 4, 44100},
      {44100, 1, 4, 44100}, {22050, 1, 3, 16538}, {44100, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SetSoundStreamSize(c.stream_size);
    plat::AudioFormat f;
    f.channels = c.channels;
    f.samples_per_sec = c.rate;
    f.block_align = uint16_t(2 * c.channels);
    SoundChannel channel;
    ASSERT_TRUE(SetStreamSegments(&channel, f));
    EXPECT_EQ(channel.segment_size, c.segment) << c.rate << " " << c.channels << " " << c.stream_size;
    EXPECT_EQ(channel.buffer_size, 8 * c.segment);
  }
  SetSoundStreamSize(INT32_MAX);  // would not fit in 32 bits: refused, not wrapped
  plat::AudioFormat f;
  SoundChannel channel;
  EXPECT_FALSE(SetStreamSegments(&channel, f));
}

TEST_F(Channels, AShortSoundPlaysOnceAndIsReleasedWhenPlayedToItsEnd) {
  ASSERT_EQ(Start(kSegment * 3 / 2, false), 0);
  auto bytes = BufferBytes(0);
  ExpectPattern(bytes, 0, kSegment * 3 / 2, 0);
  ExpectSilence(bytes, kSegment * 3 / 2, kSegment * 5 / 2);
  EXPECT_EQ(GetSoundChannel(0)->write_position, 4 * kSegment);

  TickAt(130);  // the cursor left segment 0
  EXPECT_EQ(IsSoundChannelPlaying(0), 1);
  EXPECT_EQ(GetSoundChannel(0)->bytes_played, kSegment);
  TickAt(200);  // still in segment 1: nothing to do
  EXPECT_EQ(GetSoundChannel(0)->bytes_played, kSegment);
  TickAt(260);  // left segment 1: all played
  EXPECT_EQ(IsSoundChannelPlaying(0), 0);
  EXPECT_EQ(GetSoundChannel(0)->buffer, nullptr);
  EXPECT_EQ(GetSoundChannelState(0), 0);
}

TEST_F(Channels, ShortLoopsAreRepeatedInTheFirstFill) {
  ASSERT_EQ(Start(kSegment * 3 / 2, true, 1), 1);  // two copies of two segments fit
  auto bytes = BufferBytes(1);
  for (uint32_t copy = 0; copy < 2; ++copy) {
    ExpectPattern(bytes, copy * 2 * kSegment, kSegment * 3 / 2, 0);
    ExpectSilence(bytes, copy * 2 * kSegment + kSegment * 3 / 2, kSegment / 2);
  }
  EXPECT_EQ(GetSoundChannel(1)->write_position, 4 * kSegment);

  ASSERT_EQ(Start(kSegment * 3, true, 2), 2);  // two copies of three segments do not fit
  EXPECT_EQ(GetSoundChannel(2)->write_position, 3 * kSegment);
  TickAt(130);  // the refill continues the loop from its start in segment 3
  ExpectPattern(BufferBytes(2), 3 * kSegment, kSegment, 0);

  ASSERT_EQ(Start(0, true, 3), 3);  // an empty loop fills silence and ends its first fill
  EXPECT_EQ(GetSoundChannel(3)->write_position, 4 * kSegment);
}

TEST_F(Channels, ALongStreamIsRefilledFourSegmentsAhead) {
  ASSERT_EQ(Start(kSegment * 20, false), 0);
  for (uint32_t k = 1; k <= 10; ++k) {
    TickAt(k * 125 + 5);  // the cursor is in segment k (mod 8)
    uint32_t written = (k + 3) % 8;
    ExpectPattern(BufferBytes(0), written * kSegment, kSegment, uint64_t(k + 3) * kSegment);
    ASSERT_EQ(GetSoundChannel(0)->bytes_played, k * kSegment);
  }
}

TEST_F(Channels, ACursorTwoSegmentsAheadStallsTheRefill) {
  ASSERT_EQ(Start(kSegment * 20, false), 0);
  TickAt(310);  // the cursor jumped to segment 2 before any tick
  EXPECT_EQ(GetSoundChannel(0)->bytes_played, 0u);
  EXPECT_EQ(GetSoundChannel(0)->write_position, 4 * kSegment);
  TickAt(1000 + 5);  // the cursor is back in segment 0 (after 8 segments)... still stalled
  EXPECT_EQ(GetSoundChannel(0)->bytes_played, 0u);
  TickAt(1125 + 5);  // segment 1 again: the refill resumes
  EXPECT_EQ(GetSoundChannel(0)->bytes_played, kSegment);
}

TEST_F(Channels, StopBusyChannelsAndChannelNumbers) {
  EXPECT_EQ(StopSoundChannel(2), 1);  // a free channel: nothing changes
  EXPECT_EQ(GetSoundChannelState(2), 0);
  int deleted = 0;
  ASSERT_EQ(Start(kSegment * 20, false, 2, &deleted), 2);
  EXPECT_EQ(Start(kSegment, false, 2, &deleted), -1);  // busy: refused, its source released
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(IsSoundChannelPlaying(2), 1);
  EXPECT_EQ(Start(kSegment, false, 7, &deleted), -1);
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(Start(kSegment, false, -1, &deleted), 0);  // the first free channel
  EXPECT_EQ(FindFreeSoundChannel(), 1);
  StopSoundChannel(2);
  EXPECT_EQ(GetSoundChannelState(2), 0);
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(SetSoundChannelVolume(-1, 0), 0);
  EXPECT_EQ(SetSoundChannelVolume(2, 0), 0);  // free
  EXPECT_EQ(SetSoundChannelVolume(0, -500), 1);
  StopSoundChannel(0);  // its source counts into this test's local
  EXPECT_EQ(deleted, 4);
}

TEST_F(Channels, FadesStepEvery100MillisecondsThenStop) {
  ASSERT_EQ(Start(kSegment * 20, true, 0), 0);
  SoundChannel* c = GetSoundChannel(0);
  c->flags |= kChannelFading;
  c->fade_volume = 255;
  c->fade_step = 100;
  c->fade_time = 0;
  EXPECT_EQ(GetSoundChannelState(0), 2);
  TickAt(99);
  EXPECT_EQ(c->fade_volume, 255);
  TickAt(100);
  EXPECT_EQ(c->fade_volume, 155);
  TickAt(350);  // two whole steps, not below 0
  EXPECT_EQ(c->fade_volume, 0);
  TickAt(450);
  EXPECT_EQ(GetSoundChannelState(0), 0);
}

TEST_F(Channels, ALostBufferIsRestoredInTheNextTick) {
  ASSERT_EQ(Start(kSegment * 20, false), 0);
  plat::headless::LoseAudioBuffers();
  TickAt(10);
  uint32_t status = 0;
  GetSoundChannel(0)->buffer->GetStatus(&status);
  EXPECT_EQ(status & plat::kAudioStatusLost, 0u);
}

TEST_F(Channels, ABufferThatCannotBeMadeIsReported) {
  SetSoundStreamSize(0);
  int deleted = 0;
  person.AnswersMessageBox(plat::kIdOk,
                           "CreateStreamBuffer(80070057)\r\n  wFormatTag=   1\r\n  nChannels=2\r\n"
                           "  nSamplesPerSec=44100\r\n  nAvgBytesPerSec=176400\r\n  nBlockAlign=4\r\n"
                           "  wBitsPerSample=16\r\n  cbSize=0\r\n");
  EXPECT_EQ(Start(kSegment, false, -1, &deleted), -1);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(FindFreeSoundChannel(), 0);
}

class SoundStart : public support::EngineTest {
 protected:
  void TearDown() override {
    ShutdownSound();
    SetSoundThreadEnabled(true);
    plat::headless::ResetAudio();
    EngineTest::TearDown();
  }
};

TEST_F(SoundStart, RefusedSetUpStepsShowTheirBoxAndReturnTheResult) {
  SetSoundThreadEnabled(false);
  struct Case {
    plat::headless::AudioFaults faults;
    const char* text;
  } cases[] = {
      {{false, true, false, false, false, false}, "SetCooperativeLevel(80004005)"},
      {{false, false, true, false, false, false}, "CreatePrimaryBuffer(80004005)"},
      {{false, false, false, true, false, false}, "SetPrimaryFormat(80004005)"},
  };
  for (const Case& c : cases) {
    plat::headless::SetAudioFaults(c.faults);
    person.AnswersMessageBox(plat::kIdOk, c.text);
    EXPECT_EQ(InitSound(nullptr, SoundConfig{}), int32_t(0x80004005u)) << c.text;
    EXPECT_EQ(IsSoundEnabled(), 0);
  }
}

TEST_F(SoundStart, WithoutADeviceOrWhenDisabledEverythingRunsSilent) {
  SetSoundThreadEnabled(false);
  plat::headless::AudioFaults faults;
  faults.no_device = true;
  plat::headless::SetAudioFaults(faults);
  EXPECT_EQ(InitSound(nullptr, SoundConfig{}), 0);
  EXPECT_EQ(IsSoundEnabled(), 0);
  EXPECT_EQ(SetSoundChannelVolume(0, 0), 1);
  plat::headless::ResetAudio();
  SoundConfig off;
  off.enable = 0;
  EXPECT_EQ(InitSound(nullptr, off), 0);
  EXPECT_EQ(IsSoundEnabled(), 0);
}

TEST(Volume, Curve) {
  struct {
    int32_t volume, attenuation;
  } cases[] = {{0, -10000}, {-5, -10000}, {1, -2406}, {2, -2105}, {64, -600},
               {128, -299}, {200, -105},  {254, -1},  {255, 0},   {300, 0}};
  for (auto& c : cases) EXPECT_EQ(VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
}

}  // namespace
