// The fixture of the sound tests: the headless audio device, sound started without its
// thread (the tests run the tick themselves) and segments of 125 ms; everything stopped and
// put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "platform/headless/audio_control.h"
#include "sound/sound_device.h"
#include "support/harness.h"

class SoundTest : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    plat::headless::ResetAudio();
    SetSoundThreadEnabled(false);
    SetSoundStreamSize(1);
    ASSERT_EQ(InitSound(nullptr, SoundConfig{}), 0);
    ASSERT_TRUE(IsSoundEnabled());
  }
  void TearDown() override {
    for (int i = 0; i < kSoundChannelCount; ++i) StopSoundChannel(i);
    ShutdownSound();
    SetSoundThreadEnabled(true);
    SetSoundStreamSize(4);
    plat::headless::ResetAudio();
    EngineTest::TearDown();
  }
};
