// The real sound thread: on the headless device against the virtual clock, and on the SDL
// backend's dummy audio driver with a generated tone. These run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "platform/backend.h"
#include "platform/headless/audio_control.h"
#include "platform/headless/headless.h"
#include "sound/ogg_source.h"
#include "sound/pattern_source.h"
#include "sound/sound_device.h"
#include "support/harness.h"
#include "support/ogg_builder.h"

namespace {

// Runs the sound code with its own thread on, so bytes_played is read under SoundLock while that
// thread may be changing it. The playing tests start a channel, then poll this count until it
// moves far enough or a real-time deadline passes, so a stuck thread fails the test and does not
// hang it. The tests leave channels and the backend as they are, and TearDown puts them back.
uint32_t BytesPlayed(int channel) {
  SoundLock lock;
  return GetSoundChannel(channel)->bytes_played;
}

class SoundThreadTest : public support::EngineTest {
 protected:
  void TearDown() override {
    for (int i = 0; i < kSoundChannelCount; ++i) StopSoundChannel(i);
    ShutdownSound();
    SetSoundStreamSize(4);
    // Sound is shut down before the backend changes, so what the SDL test opened is closed while
    // SDL is still selected.
    plat::SelectBackend(plat::Backend::kHeadless);
    plat::headless::ResetAudio();
    EngineTest::TearDown();
  }
};

TEST_F(SoundThreadTest, TheThreadRefillsWhileTheMainThreadPlaysAndStops) {
  SetSoundStreamSize(1);
  ASSERT_EQ(InitSound(nullptr, SoundConfig{}), 0);
  ASSERT_EQ(StartOnChannel(-1, new PatternSource(22052 * 40, 2, 44100), 4096, 0, 0, 0), 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  uint32_t ms = 0;
  // One segment lasts about 125 virtual ms, so three need some 75 turns of 5 ms; the source holds
  // 40 segments and cannot run out first. The two calls with unused results make the main thread
  // enter the channel code while the refills go on.
  while (BytesPlayed(0) < 3 * 22052 && std::chrono::steady_clock::now() < deadline) {
    plat::headless::SetClock(ms += 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    IsSoundChannelPlaying(0);
    GetSoundChannelState(0);
  }
  EXPECT_GE(BytesPlayed(0), 3u * 22052);
  EXPECT_EQ(StopSoundChannel(0), 1);
  EXPECT_EQ(IsSoundChannelPlaying(0), 0);
}

TEST_F(SoundThreadTest, ASecondInitShutsTheRunningSoundDownFirst) {
  SetSoundStreamSize(1);
  ASSERT_EQ(InitSound(nullptr, SoundConfig{}), 0);
  int deleted = 0;
  ASSERT_EQ(StartOnChannel(-1, new PatternSource(22052 * 4, 2, 44100, &deleted), 4096, 0, 0, 0), 0);
  // The future of std::async waits for its thread when destroyed, so a timeout alone would not
  // free the test; the wait is bounded here and the old sound is then shut down by hand.
  auto again = std::async(std::launch::async, [] { return InitSound(nullptr, SoundConfig{}); });
  if (again.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
    ADD_FAILURE() << "the second InitSound waits for the first sound thread forever";
    ShutdownSound();  // lets the old thread end, so that the test can
  }
  EXPECT_EQ(again.get(), 0);
  EXPECT_TRUE(IsSoundEnabled());
  EXPECT_EQ(deleted, 1);  // the playing channel was released with the old sound, not dropped
  EXPECT_EQ(IsSoundChannelPlaying(0), 0);
  ASSERT_EQ(StartOnChannel(-1, new PatternSource(22052, 2, 44100), 4096, 0, 0, 0), 0);
}

TEST_F(SoundThreadTest, TheSdlDummyDriverPlaysAGeneratedTone) {
  std::string path = InFolder("tone.ogg");
  std::vector<uint8_t> ogg = support::EncodeOggTone(2, 44100, 88200);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
  // Must be set before InitSound, because SDL picks its driver when audio is initialised.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  plat::SelectBackend(plat::Backend::kSdl);
  SetSoundStreamSize(1);
  ASSERT_EQ(InitSound(nullptr, SoundConfig{}), 0);
  if (!IsSoundEnabled()) GTEST_SKIP() << "no SDL audio driver";
  int channel = PlayStream(nullptr, path, -1, 0, 4096, 0, 0);
  ASSERT_EQ(channel, 0);
  // No virtual clock is moved here: the dummy driver has to make progress in real time.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (BytesPlayed(0) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(BytesPlayed(0), 0u);
}

}  // namespace
