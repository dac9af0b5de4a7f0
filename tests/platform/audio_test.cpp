// The audio device: buffers, locks, cursors, mixing, faults, on the headless backend, plus a
// short run of the real SDL backend on its dummy driver.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/backend.h"
#include "platform/headless/audio_control.h"
#include "platform/headless/headless.h"
#include "support/harness.h"

namespace {

// Checks audio devices and buffers by filling buffers through Lock and Unlock, playing them, and
// comparing cursors and mixed samples with computed ones. On the headless backend time is virtual:
// AdvanceClock moves the cursors and produces the mix, which TakeAudioCapture hands over once
// SetAudioCapture has turned capture on. The Audio fixture makes a device for each of its tests
// and resets the headless audio state around it. The SdlAudio tests make their own devices and
// poll in real time, switching the backend back to headless right after creation.
plat::AudioFormat Format(uint16_t channels, uint32_t rate, uint16_t bits) {
  plat::AudioFormat f;
  f.channels = channels;
  f.samples_per_sec = rate;
  f.bits_per_sample = bits;
  f.block_align = uint16_t(channels * bits / 8);
  f.avg_bytes_per_sec = f.block_align * rate;
  return f;
}

// The headless state is reset before the device is made, so faults or captured sound from an
// earlier test can't reach it. TearDown destroys the device first and resets afterwards, with the
// base class set up first and torn down last.
class Audio : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    plat::headless::ResetAudio();
    int32_t result = -1;
    device = plat::CreateAudioDevice(&result);
    ASSERT_TRUE(device);
    EXPECT_EQ(result, plat::kAudioOk);
  }
  void TearDown() override {
    device.reset();
    plat::headless::ResetAudio();
    EngineTest::TearDown();
  }

  // A stereo 16-bit buffer whose frame i holds (i, -i).
  std::unique_ptr<plat::AudioBuffer> Ramp(uint32_t frames, uint32_t rate = 44100) {
    std::unique_ptr<plat::AudioBuffer> buffer;
    EXPECT_EQ(device->CreateBuffer(frames * 4, Format(2, rate, 16), &buffer), plat::kAudioOk);
    void *p1, *p2;
    uint32_t n1, n2;
    // A lock over the whole buffer from offset 0 doesn't wrap, so p1 covers every frame and the
    // second piece needs no filling.
    EXPECT_EQ(buffer->Lock(0, frames * 4, &p1, &n1, &p2, &n2), plat::kAudioOk);
    auto *s = static_cast<int16_t *>(p1);
    for (uint32_t i = 0; i < frames; ++i) {
      // Frame numbers past 32767 wrap in 16 bits. The 44100-frame ramp reaches that, but its test
      // looks at the cursor and not at the samples.
      s[2 * i] = int16_t(i);
      s[2 * i + 1] = int16_t(-int(i));
    }
    EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), plat::kAudioOk);
    return buffer;
  }

  // The cursor is a byte offset, so callers compare it with a frame number times 4.
  uint32_t PlayCursor(plat::AudioBuffer &b) {
    uint32_t play = 0, write = 0;
    EXPECT_EQ(b.GetCurrentPosition(&play, &write), plat::kAudioOk);
    return play;
  }

  std::unique_ptr<plat::AudioDevice> device;
};

TEST_F(Audio, CursorFollowsTheVirtualClockAndAOnceSoundStops) {
  auto buffer = Ramp(4410);  // 100 ms
  plat::headless::SetAudioCapture(true);
  ASSERT_EQ(buffer->Play(false), plat::kAudioOk);
  plat::headless::AdvanceClock(50);
  // 50 ms at 44100 Hz is 2205 frames of 4 bytes.
  EXPECT_EQ(PlayCursor(*buffer), 2205u * 4);
  uint32_t status = 0;
  buffer->GetStatus(&status);
  EXPECT_EQ(status, plat::kAudioStatusPlaying);
  // The total is now 110 ms, past the 100 ms of sound, so the playing bit clears without a call to
  // Stop.
  plat::headless::AdvanceClock(60);
  buffer->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  // Unity gain at the output rate gives the samples back exactly, then silence.
  std::vector<int16_t> out = plat::headless::TakeAudioCapture();
  // 110 ms gives 4851 output frames of two samples: 4410 of sound, then 441 of silence.
  ASSERT_EQ(out.size(), 4851u * 2);
  for (uint32_t i = 0; i < 4410; ++i) {
    ASSERT_EQ(out[2 * i], int16_t(i)) << i;
    ASSERT_EQ(out[2 * i + 1], int16_t(-int(i))) << i;
  }
  EXPECT_EQ(out[2 * 4410], 0);
}

TEST_F(Audio, LoopingWrapsAndHalfRateMovesHalfAsFast) {
  auto looping = Ramp(441);  // 10 ms
  auto slow = Ramp(44100, 22050);
  looping->Play(true);
  slow->Play(true);
  plat::headless::AdvanceClock(25);
  // 25 ms is 1102.5 frames, cut to 1102; after two full loops of 441 the cursor stands at frame
  // 220. At half the rate it is 551.25, cut to 551.
  EXPECT_EQ(PlayCursor(*looping), (1102u % 441) * 4);
  EXPECT_EQ(PlayCursor(*slow), 551u * 4);
  uint32_t status = 0;
  looping->GetStatus(&status);
  EXPECT_EQ(status, plat::kAudioStatusPlaying | plat::kAudioStatusLooping);
}

// Half way between two frames the mix is a half, rounded away from zero; a sum beyond full
// scale is clamped; at the output rate the frames come through as they are.
TEST_F(Audio, MixRoundsHalvesAwayFromZeroAndClampsTheSum) {
  auto half_rate = Ramp(100, 22050);
  plat::headless::SetAudioCapture(true);
  half_rate->Play(false);
  // 2 ms is 88.2 output frames, hence the 88 checked below.
  plat::headless::AdvanceClock(2);
  std::vector<int16_t> out = plat::headless::TakeAudioCapture();
  ASSERT_GE(out.size(), 88u * 2);
  for (int j = 0; j < 88; ++j) {
    // Output frame j lies at source position j / 2. For j = 3 that is 1.5, which becomes 2 on the
    // left and -2 on the right; for j = 4 it is exactly 2, and (4 + 1) / 2 in whole numbers also
    // gives 2.
    ASSERT_EQ(out[2 * j], (j + 1) / 2) << j;
    ASSERT_EQ(out[2 * j + 1], -((j + 1) / 2)) << j;
  }
  // Stopped so that it adds nothing to the loud buffers mixed next.
  half_rate->Stop();

  std::unique_ptr<plat::AudioBuffer> loud[2];
  // Two buffers at 30000 sum to 60000, beyond the 16-bit range, so the mix must stop at 32767 and
  // -32768 rather than wrap to the opposite sign.
  for (auto &b : loud) {
    ASSERT_EQ(device->CreateBuffer(441 * 4, Format(2, 44100, 16), &b), plat::kAudioOk);
    void *p1, *p2;
    uint32_t n1, n2;
    b->Lock(0, 441 * 4, &p1, &n1, &p2, &n2);
    auto *s = static_cast<int16_t *>(p1);
    for (uint32_t i = 0; i < 441; ++i) {
      s[2 * i] = 30000;
      s[2 * i + 1] = -30000;
    }
    b->Unlock(p1, n1, p2, n2);
    b->Play(true);
  }
  plat::headless::AdvanceClock(1);
  out = plat::headless::TakeAudioCapture();
  ASSERT_GE(out.size(), 44u * 2);
  for (size_t i = 0; i < out.size(); i += 2) {
    ASSERT_EQ(out[i], 32767) << i;
    ASSERT_EQ(out[i + 1], -32768) << i;
  }
  // With one buffer left the mix is 30000 again: the limit applies to the sum and leaves the
  // stored samples alone.
  loud[1]->Stop();
  plat::headless::AdvanceClock(1);
  out = plat::headless::TakeAudioCapture();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], 30000);
  EXPECT_EQ(out[1], -30000);
}

// Every format's frames come through as they are at the output rate, and half way between
// two frames at half of it; a loop shorter than the mixed stretch starts again at its first
// frame (at half rate its last frame leads towards the first).
TEST_F(Audio, ALoopComesThroughFrameByFrameInEveryFormat) {
  struct Case {
    uint16_t channels, bits;
    uint32_t rate;
  };
  for (const Case c : {Case{2, 16, 44100}, Case{1, 16, 44100}, Case{2, 8, 44100}, Case{1, 8, 44100}, Case{2, 16, 22050},
                       Case{1, 16, 22050}, Case{2, 8, 22050}, Case{1, 8, 22050}}) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits, " << c.rate << " Hz");
    constexpr uint32_t kFrames = 300;  // shorter than the 441 frames of 10 ms
    plat::AudioFormat format = Format(c.channels, c.rate, c.bits);
    std::unique_ptr<plat::AudioBuffer> b;
    ASSERT_EQ(device->CreateBuffer(kFrames * format.block_align, format, &b), plat::kAudioOk);
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_EQ(b->Lock(0, kFrames * format.block_align, &p1, &n1, &p2, &n2), plat::kAudioOk);
    // Frame i: left i (scaled to the format), right minus that; every mixed value is whole.
    auto left = [&](uint32_t i) { return c.bits == 16 ? int(i) * 50 : int(i % 100) * 256; };
    // A mono frame goes to both outputs, so right equals left there.
    auto right = [&](uint32_t i) { return c.channels == 2 ? -left(i) : left(i); };
    for (uint32_t i = 0; i < kFrames; ++i) {
      for (uint16_t ch = 0; ch < c.channels; ++ch) {
        int v = ch == 0 ? left(i) : right(i);
        if (c.bits == 16) {
          auto sample = int16_t(v);
          std::memcpy(static_cast<uint8_t *>(p1) + (size_t(i) * c.channels + ch) * 2, &sample, 2);
        } else {
          // 8-bit samples are unsigned with silence at 128. Frame 5 stores 133 on the left and 123
          // on the right, which mix as 1280 and -1280. Taking i % 100 in left keeps the stored
          // values between 29 and 227.
          static_cast<uint8_t *>(p1)[size_t(i) * c.channels + ch] = uint8_t(128 + v / 256);
        }
      }
    }
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), plat::kAudioOk);
    // Drops sound left from the previous case, so that out[0] is the first frame of this one.
    plat::headless::TakeAudioCapture();
    plat::headless::SetAudioCapture(true);
    b->Play(true);
    // 20 ms is 882 output frames, of which 800 are checked. The loop of 300 frames starts again
    // after 300 output frames at the full rate and after 600 at half of it, so both rates pass the
    // seam.
    plat::headless::AdvanceClock(20);
    std::vector<int16_t> out = plat::headless::TakeAudioCapture();
    b->Stop();
    ASSERT_GE(out.size(), 800u * 2);
    const uint32_t per_frame = 44100 / c.rate;
    for (uint32_t j = 0; j < 800; ++j) {
      // At half rate, output frame 599 lies between frame 299 and frame 0. In 16 bits that is
      // (14950 + 0) / 2 = 7475 on the left.
      uint32_t i = j / per_frame % kFrames, next = (i + 1) % kFrames;
      bool half = j % per_frame != 0;
      ASSERT_EQ(out[2 * j], half ? (left(i) + left(next)) / 2 : left(i)) << j;
      ASSERT_EQ(out[2 * j + 1], half ? (right(i) + right(next)) / 2 : right(i)) << j;
    }
  }
}

// A looping buffer shorter than one output step wraps several times per mixed frame.
TEST_F(Audio, ATinyFastLoopWrapsInsideItsBuffer) {
  auto tiny = Ramp(3, 200000);  // frames 0, 1, 2; about 4.5 frames per output frame
  plat::headless::SetAudioCapture(true);
  tiny->Play(true);
  plat::headless::AdvanceClock(10);
  std::vector<int16_t> out = plat::headless::TakeAudioCapture();
  ASSERT_EQ(out.size(), 441u * 2);
  // One step moves further than the loop is long: from frame 2 it reaches about 6.5, and taking
  // off 3 once still leaves 3.5, outside the buffer. A mix between frames 0, 1 and 2 can't leave
  // the range 0 to 2, so other values would mean a read from elsewhere.
  for (size_t i = 0; i < out.size(); i += 2) {
    EXPECT_GE(out[i], 0);
    EXPECT_LE(out[i], 2);
  }
  EXPECT_LT(PlayCursor(*tiny), 3u * 4);
}

TEST_F(Audio, LocksAreBoundedAndWrap) {
  std::unique_ptr<plat::AudioBuffer> b;
  ASSERT_EQ(device->CreateBuffer(400, Format(2, 44100, 16), &b), plat::kAudioOk);
  void *p1, *p2;
  uint32_t n1, n2;
  // Offset 400 is one past the last byte, so it is refused even though a lock may wrap.
  EXPECT_EQ(b->Lock(400, 4, &p1, &n1, &p2, &n2), plat::kAudioErrInvalidParam);
  EXPECT_EQ(b->Lock(0, 401, &p1, &n1, &p2, &n2), plat::kAudioErrInvalidParam);
  EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2), plat::kAudioErrInvalidParam);
  // The range runs 100 bytes to the end of the buffer and goes on with 100 from its start. The
  // fill values tell the two pieces apart when the whole buffer is locked again below.
  ASSERT_EQ(b->Lock(300, 200, &p1, &n1, &p2, &n2), plat::kAudioOk);
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(n2, 100u);
  std::memset(p1, 0x11, n1);
  std::memset(p2, 0x22, n2);
  void *q1, *q2;
  uint32_t m1, m2;
  EXPECT_EQ(b->Lock(0, 4, &q1, &m1, &q2, &m2), plat::kAudioErrInvalidParam);  // one lock at a time
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), plat::kAudioOk);
  ASSERT_EQ(b->Lock(0, 400, &p1, &n1, &p2, &n2), plat::kAudioOk);
  auto *bytes = static_cast<uint8_t *>(p1);
  EXPECT_EQ(bytes[0], 0x22);
  EXPECT_EQ(bytes[99], 0x22);
  // Byte 100 belongs to neither piece and still holds the zero of a new buffer.
  EXPECT_EQ(bytes[100], 0);
  EXPECT_EQ(bytes[300], 0x11);
  EXPECT_EQ(bytes[399], 0x11);
  b->Unlock(p1, n1, p2, n2);
}

TEST_F(Audio, VolumePanAndMasterScaleTheMix) {
  std::unique_ptr<plat::AudioBuffer> b;
  ASSERT_EQ(device->CreateBuffer(441 * 4, Format(2, 44100, 16), &b), plat::kAudioOk);
  void *p1, *p2;
  uint32_t n1, n2;
  b->Lock(0, 441 * 4, &p1, &n1, &p2, &n2);
  auto *s = static_cast<int16_t *>(p1);
  for (uint32_t i = 0; i < 441 * 2; ++i) s[i] = 20000;
  b->Unlock(p1, n1, p2, n2);
  int32_t volume = 1, master = 1;
  ASSERT_EQ(b->GetVolume(&volume), plat::kAudioOk);
  EXPECT_EQ(volume, 0);
  // 0 is full volume and the scale runs downwards, so a value above it is refused.
  EXPECT_EQ(b->SetVolume(1), plat::kAudioErrInvalidParam);
  ASSERT_EQ(b->SetVolume(-600), plat::kAudioOk);  // about half
  b->GetVolume(&volume);
  EXPECT_EQ(volume, -600);
  ASSERT_EQ(b->SetPan(10000), plat::kAudioOk);  // left silent
  plat::headless::SetAudioCapture(true);
  b->Play(true);
  plat::headless::AdvanceClock(1);
  auto out = plat::headless::TakeAudioCapture();
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], 0);
  // Volume is in hundredths of a decibel: -600 gives a gain of 0.50119, so 20000 comes out near
  // 10024. Panning fully right silences the left but doesn't lower the right any further.
  EXPECT_NEAR(out[1], 20000 * 0.50119, 1);  // 10^(-600 / 2000)
  // The master level works on top of the buffer's own volume, and at its minimum it silences a
  // buffer that is still playing.
  device->SetMasterVolume(plat::kAudioVolumeMin);
  ASSERT_EQ(device->GetMasterVolume(&master), plat::kAudioOk);
  EXPECT_EQ(master, plat::kAudioVolumeMin);
  plat::headless::AdvanceClock(1);
  out = plat::headless::TakeAudioCapture();
  EXPECT_EQ(out[1], 0);
}

TEST_F(Audio, InjectedFaultsAndLostBuffers) {
  auto buffer = Ramp(441);
  buffer->Play(true);
  plat::headless::LoseAudioBuffers();
  uint32_t status = 0;
  buffer->GetStatus(&status);
  // Losing the buffer also ends playback: the status is the lost bit alone, without the playing
  // and looping bits set before.
  EXPECT_EQ(status, plat::kAudioStatusLost);
  void *p1, *p2;
  uint32_t n1, n2;
  EXPECT_EQ(buffer->Lock(0, 4, &p1, &n1, &p2, &n2), plat::kAudioErrBufferLost);
  EXPECT_EQ(buffer->Restore(), plat::kAudioOk);
  EXPECT_EQ(buffer->Lock(0, 4, &p1, &n1, &p2, &n2), plat::kAudioOk);
  // The lock must be given back here, since a second lock is refused anyway and would hide whether
  // the injected fault works below.
  buffer->Unlock(p1, n1, p2, n2);

  plat::headless::AudioFaults faults;
  faults.create_buffer = true;
  faults.lock = true;
  faults.cooperative_level = true;
  // The faults act on the device and buffer that already exist, not just on ones made later.
  plat::headless::SetAudioFaults(faults);
  std::unique_ptr<plat::AudioBuffer> none;
  EXPECT_NE(device->CreateBuffer(400, Format(2, 44100, 16), &none), plat::kAudioOk);
  EXPECT_FALSE(none);
  EXPECT_NE(device->SetCooperativeLevel(nullptr, 2), plat::kAudioOk);
  EXPECT_NE(buffer->Lock(0, 4, &p1, &n1, &p2, &n2), plat::kAudioOk);

  // Clears the earlier faults, so that the missing device is the one cause left for the failure.
  faults = {};
  faults.no_device = true;
  plat::headless::SetAudioFaults(faults);
  int32_t result = 0;
  EXPECT_FALSE(plat::CreateAudioDevice(&result));
  EXPECT_NE(result, plat::kAudioOk);
}

TEST_F(Audio, RefusesFormatsItCannotPlay) {
  std::unique_ptr<plat::AudioBuffer> b;
  // Three 16-bit channels make 6-byte frames, so 600 bytes are 100 whole frames and the channel
  // count is left as the reason to refuse.
  plat::AudioFormat bad = Format(3, 44100, 16);
  EXPECT_NE(device->CreateBuffer(600, bad, &b), plat::kAudioOk);
  EXPECT_NE(device->CreateBuffer(0, Format(2, 44100, 16), &b), plat::kAudioOk);
  EXPECT_NE(device->CreateBuffer(6, Format(2, 44100, 16), &b), plat::kAudioOk);  // not whole frames
  // The same 6 bytes are fine here, because a mono 8-bit frame is one byte.
  EXPECT_EQ(device->CreateBuffer(6, Format(1, 22050, 8), &b), plat::kAudioOk);
}

TEST(SdlAudio, TheDummyDriverPlaysABuffer) {
  // Set before the device is made, because SDL picks its driver when its audio starts.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  plat::SelectBackend(plat::Backend::kSdl);
  int32_t result = -1;
  auto device = plat::CreateAudioDevice(&result);
  // The choice of backend matters at creation, so it is switched back at once. That way a failing
  // assertion below can't leave SDL selected for later tests.
  plat::SelectBackend(plat::Backend::kHeadless);
  ASSERT_TRUE(device) << "no SDL dummy audio driver";
  std::unique_ptr<plat::AudioBuffer> b;
  ASSERT_EQ(device->CreateBuffer(44100 * 4, Format(2, 44100, 16), &b), plat::kAudioOk);
  b->Play(true);
  uint32_t play = 0;
  // Playback runs in real time here, so the loop polls for up to 100 * 10 ms = 1 s and ends as
  // soon as the cursor moves. The write cursor isn't wanted, hence the null.
  for (int i = 0; i < 100 && play == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    b->GetCurrentPosition(&play, nullptr);
  }
  EXPECT_GT(play, 0u);
}

// An output that turns out to be missing (here: a driver SDL does not know) still gives a
// device: its buffers play silent, their cursors moving with the clock, so nothing waits on
// them forever.
TEST(SdlAudio, AMissingOutputPlaysSilentWithMovingCursors) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  plat::SelectBackend(plat::Backend::kSdl);
  int32_t result = -1;
  auto device = plat::CreateAudioDevice(&result);
  plat::SelectBackend(plat::Backend::kHeadless);
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_TRUE(device);
  // Creation reports success even though the driver doesn't exist, so a caller can't tell from the
  // result that nothing will be heard.
  EXPECT_EQ(result, plat::kAudioOk);
  std::unique_ptr<plat::AudioBuffer> b;
  ASSERT_EQ(device->CreateBuffer(44100 * 4, Format(2, 44100, 16), &b), plat::kAudioOk);
  b->Play(true);
  uint32_t play = 0;
  // Waits up to 5 s, longer than the dummy driver test.
  for (int i = 0; i < 500 && play == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    b->GetCurrentPosition(&play, nullptr);
  }
  EXPECT_GT(play, 0u);
}

}  // namespace
