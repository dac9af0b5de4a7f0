// The speed presets (both conversions, the clamped setters, the menu's items and the indexes
// written back at exit) and the four volume rules with their switches on and off.
#include "game/presets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/settings.h"
#include "game/game_screen.h"
#include "platform/call_log.h"
#include "resources/resource_ids.h"
#include "shell/frame_step.h"
#include "sound/sound_device.h"
#include "support/game/harness.h"

namespace {

using ::testing::ElementsAre;

// Keeps the sound device's lines and cuts the seven characters of "sound: ". Taking the log also
// empties it, so tests call this and ignore the result to drop what earlier steps logged.
std::vector<std::string> SoundLog() {
  std::vector<std::string> lines;
  for (const std::string& line : plat::TakeCallLog())
    if (line.rfind("sound: ", 0) == 0) lines.push_back(line.substr(7));
  return lines;
}

TEST(Presets, IndexesAndValuesConvertBothWays) {
  const int32_t waits[] = {0, 50, 200, 400};
  // The setter takes an index and the two getters give back the value and the index, so each round
  // checks both directions.
  for (int32_t i = 0; i < 4; ++i) {
    SetMessageWait(i);
    EXPECT_EQ(MessageSpeed(), waits[i]);
    EXPECT_EQ(GetMessageWaitIndex(), i);
  }
  const int32_t skips[] = {0, 1, 100, 600, 1000};
  for (int32_t i = 0; i < 5; ++i) {
    SetMessageSkip(i);
    EXPECT_EQ(SkipTime(), skips[i]);
    EXPECT_EQ(GetMessageSkipIndex(), i);
  }
}

TEST(Presets, TheSettersClampTheirIndexToTheTable) {
  // The wait table has four entries and the skip table five, so index 4 is clamped for the wait
  // but is the last valid one for the skip. The INT32 limits catch a clamp that does arithmetic on
  // the index before comparing it.
  struct Case {
    int32_t index;
    int32_t wait, skip;
  } cases[] = {{-1, 0, 0}, {INT32_MIN, 0, 0}, {4, 400, 1000}, {5, 400, 1000}, {INT32_MAX, 400, 1000}, {3, 400, 600}};
  for (const Case& c : cases) {
    SetMessageWait(c.index);
    SetMessageSkip(c.index);
    EXPECT_EQ(MessageSpeed(), c.wait) << c.index;
    EXPECT_EQ(SkipTime(), c.skip) << c.index;
  }
}

TEST(Presets, LevelsTruncateEachDivision) {
  // The voice column agrees with volume * 255 / 100, and the music column with that result divided
  // by 10. For 99 this gives 252 and then 25, where a single step of 99 * 25 / 100 would give 24.
  struct Case {
    int32_t volume;
    int32_t music, voice;
  } cases[] = {{0, 0, 0}, {1, 0, 2}, {50, 12, 127}, {99, 25, 252}, {100, 25, 255}};
  for (const Case& c : cases) {
    EXPECT_EQ(MusicLevel(c.volume), c.music) << c.volume;
    EXPECT_EQ(EffectLevel(c.volume), c.music) << c.volume;
    EXPECT_EQ(VoiceLevel(c.volume), c.voice) << c.volume;
    EXPECT_EQ(MasterLevel(c.volume), c.voice) << c.volume;
  }
}

class PresetsInGame : public support::GameTest {};

TEST_F(PresetsInGame, TheVolumeRulesSetPlayingChannelsFromTheSwitchAndTheVolume) {
  for (const char* name : {"bgm/M", "voice/V", "se/E1", "se/E2"}) game.Sound(name, 0.5);
  RunInGame([&] {
    GameScreen screen;
    g_game_settings.BgmVolume = 50;
    g_game_settings.VoiceVolume = 50;
    g_game_settings.SeVolume = 100;
    g_game_settings.MainVolume = 50;
    SoundLog();
    ApplyBgmEnable(1);  // nothing plays: no channel takes a volume
    EXPECT_TRUE(SoundLog().empty());

    support::RunCommands(".WAV M\n.VOI V\n.S1B E1\n.S2B E2\n");
    // Starting the four sounds logs lines of its own, which are dropped so that only the switches'
    // volumes are compared.
    SoundLog();
    ApplyBgmEnable(0);
    ApplyVoiceEnable(0);
    ApplySeEnable(0);
    // Music is on channel 0, voice on 3 and effects on 1 and 2, so one effect switch sets two
    // channels. Switching off only mutes: the states below show the channels still playing.
    EXPECT_THAT(SoundLog(), ElementsAre("volume 0 -10000", "volume 3 -10000", "volume 1 -10000", "volume 2 -10000"));
    for (int32_t channel = 0; channel < 4; ++channel) EXPECT_EQ(GetSoundChannelState(channel), 1) << channel;
    ApplyBgmEnable(1);
    ApplyVoiceEnable(1);
    ApplySeEnable(1);
    // The figures agree with 1000 * log10(level / 255), cut towards zero. Music at 50 has level 12
    // and gives -1327, voice at 50 has 127 and gives -302, effects at 100 have 25 and give -1008.
    EXPECT_THAT(SoundLog(), ElementsAre("volume 0 -1327", "volume 3 -302", "volume 1 -1008", "volume 2 -1008"));
    ApplyMasterVolume();
    // The master volume is read from the settings at each call. Full volume gives 0, and volume 0,
    // which has no logarithm, gives the floor of -10000.
    g_game_settings.MainVolume = 100;
    ApplyMasterVolume();
    g_game_settings.MainVolume = 0;
    ApplyMasterVolume();
    EXPECT_THAT(SoundLog(), ElementsAre("master -302", "master 0", "master -10000"));
  });
}

TEST_F(PresetsInGame, TheSettingsStartThePresetsAndTheMenuChangesThem) {
  // 9 is past the skip table, so the preset starts at its last entry, 1000.
  WriteSettings("MessageWait=3\r\nMessageSkip=9\r\n");
  RunInGame([&] {
    EXPECT_EQ(MessageSpeed(), 400);
    EXPECT_EQ(SkipTime(), 1000);
    // Each command changes one preset and the other keeps its value from the row above, so the
    // order of the rows matters.
    struct Item {
      uint32_t command;
      int32_t speed, skip;
    } items[] = {
        {res::kCommandMessageWaitFastest, 0, 1000},  {res::kCommandMessageWaitFast, 50, 1000},
        {res::kCommandMessageWaitNormal, 200, 1000}, {res::kCommandMessageWaitSlow, 400, 1000},
        {res::kCommandMessageSkipOff, 400, 0},       {res::kCommandMessageSkipFastest, 400, 1},
        {res::kCommandMessageSkipFast, 400, 100},    {res::kCommandMessageSkipNormal, 400, 600},
        {res::kCommandMessageSkipSlow, 400, 1000},   {res::kCommandMessageWaitFast, 50, 1000},
        {res::kCommandMessageSkipFast, 50, 100},
    };
    for (const Item& item : items) {
      person.ChoosesMenuCommand(item.command);
      // The chosen command takes effect when the frame is pumped, so the presets are read only
      // after it.
      PumpFrame();
      EXPECT_EQ(MessageSpeed(), item.speed) << item.command;
      EXPECT_EQ(SkipTime(), item.skip) << item.command;
    }
  });
  // Read after the game has ended, when the settings are written back. They hold indexes, not
  // values: the last wait of 50 is index 1 and the last skip of 100 is index 2.
  EXPECT_EQ(Setting("MessageWait"), "1");
  EXPECT_EQ(Setting("MessageSkip"), "2");
}

}  // namespace
