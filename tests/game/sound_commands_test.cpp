// The sound commands through the sound layer's call log: the volume rules, music that goes on,
// voices deferred or not played while skipping, effects and their records, the restoration of
// a saved scene, archive and loose-folder paths, and hostile names from a save file.
#include "game/sound_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "base/input.h"
#include "base/settings.h"
#include "game/game_host.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/save_files.h"
#include "game/scene_records.h"
#include "pixel/dib_surface.h"
#include "platform/call_log.h"
#include "platform/sjis.h"
#include "script/interpreter.h"
#include "sound/sound_device.h"
#include "support/game/harness.h"

namespace {

using support::RunCommands;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The sound layer's lines of the call log since the last call.
std::vector<std::string> SoundLog() {
  // Taking the log empties it, so lines from other layers are dropped for good along with the
  // sound lines that are returned. Calling this and ignoring the result is how the tests discard
  // what happened before the step they check.
  std::vector<std::string> lines;
  for (const std::string& line : plat::TakeCallLog())
    if (line.rfind("sound: ", 0) == 0) lines.push_back(line.substr(7));
  return lines;
}

// Only the starts.
std::vector<std::string> Plays(const std::vector<std::string>& log) {
  // Stops are left out, so a test that compares these lines makes no claim about how channels are
  // silenced before a start.
  std::vector<std::string> plays;
  for (const std::string& line : log)
    if (line.rfind("play ", 0) == 0) plays.push_back(line);
  return plays;
}

// Builds the exact line of a successful start, for example "play se/SE01.ogg channel 1 loop 0
// volume -1327 -> 1". The number after the arrow is the logged result and must equal the channel,
// so a start that logs another result fails the comparison.
std::string Play(const std::string& path, int channel, int loop, int volume) {
  return "play " + path + " channel " + std::to_string(channel) + " loop " + std::to_string(loop) + " volume " +
         std::to_string(volume) + " -> " + std::to_string(channel);
}

// Writes a record directly, as if a command or a save had left it. The name passes through
// SetSceneRecord, so it is cut to 30 bytes here too.
void SetRecord(SceneRecordIndex index, uint8_t mode, const char* name) {
  SetSceneRecord(g_scene_records[index], mode, name);
}

class SoundCommandsTest : public support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    for (const char* name : {"bgm/BGM01", "bgm/BGM02", "voice/V001", "voice/V002", "se/SE01", "se/SE02"})
      game.Sound(name, 0.5);
  }

  // Runs body in the game with a screen up, the call log emptied first.
  void InGame(const std::function<void()>& body) {
    // The screen lives exactly as long as the body, and its own start-up sounds are drained before
    // the body runs, so the first SoundLog() in a test holds just that test's lines.
    RunInGame([&] {
      GameScreen screen;
      SoundLog();
      body();
    });
  }
};

// Music and effects share one scale, -1327 at setting 50 and -1008 at 100, while voices are
// louder, -302 and 0. Switching music or effects off still starts the sound, at -10000, whereas
// switching voices off starts nothing.
TEST_F(SoundCommandsTest, VolumesFollowTheSettingsRules) {
  struct Case {
    const char* script;
    uint8_t enable_bgm, enable_voice, enable_se;
    uint8_t bgm, voice, se;
    std::vector<std::string> plays;
  } cases[] = {
      {".WAV BGM01\n", 1, 1, 1, 50, 50, 50, {Play("bgm/BGM01.ogg", 0, 1, -1327)}},
      {".WAV BGM01\n", 1, 1, 1, 100, 50, 50, {Play("bgm/BGM01.ogg", 0, 1, -1008)}},
      {".WAV BGM01\n", 0, 1, 1, 100, 50, 50, {Play("bgm/BGM01.ogg", 0, 1, -10000)}},
      {".VOI V001\n.SED\n", 1, 1, 1, 50, 50, 50, {Play("voice/V001.ogg", 3, 0, -302)}},
      {".VOI V001\n.SED\n", 1, 1, 1, 50, 100, 50, {Play("voice/V001.ogg", 3, 0, 0)}},
      {".VOI V001\n.SED\n", 1, 0, 1, 50, 100, 50, {}},
      {".S1A SE01\n", 1, 1, 1, 50, 50, 50, {Play("se/SE01.ogg", 1, 0, -1327)}},
      {".S2B SE02\n", 1, 1, 1, 50, 50, 100, {Play("se/SE02.ogg", 2, 1, -1008)}},
      {".S2A SE02\n", 1, 1, 0, 50, 50, 100, {Play("se/SE02.ogg", 2, 0, -10000)}},
  };
  InGame([&] {
    for (const Case& c : cases) {
      // The first three cases all play BGM01. Music that is already playing under the same name
      // goes on without a new start, so the channels are stopped and the recorded names cleared to
      // make each case log its own play.
      StopSoundChannel(0), StopSoundChannel(1), StopSoundChannel(2), StopSoundChannel(3);
      for (std::string& name : SoundRecord) name.clear();
      g_game_settings.EnableBgm = c.enable_bgm;
      g_game_settings.EnableVoice = c.enable_voice;
      g_game_settings.EnableSe = c.enable_se;
      g_game_settings.BgmVolume = c.bgm;
      g_game_settings.VoiceVolume = c.voice;
      g_game_settings.SeVolume = c.se;
      SoundLog();
      RunCommands(c.script);
      EXPECT_EQ(Plays(SoundLog()), c.plays) << c.script;
    }
  });
}

// SoundLog() is compared whole here, not through Plays(): an empty log proves that the repeated
// command neither stopped nor restarted the channel.
TEST_F(SoundCommandsTest, TheSameMusicGoesOnAndAnotherRestarts) {
  InGame([&] {
    RunCommands(".WAV BGM01\n");
    EXPECT_THAT(SoundLog(), ElementsAre("stop 0", Play("bgm/BGM01.ogg", 0, 1, -1327)));
    RunCommands(".WAV BGM01\n");
    EXPECT_THAT(SoundLog(), IsEmpty());
    EXPECT_EQ(GetSoundChannelState(0), 1);
    PlayMusic(0, "bgm01", 1);  // as a save file may name it: the case does not count
    EXPECT_THAT(SoundLog(), IsEmpty());
    RunCommands(".WAV BGM02\n");
    EXPECT_THAT(SoundLog(), ElementsAre("stop 0", Play("bgm/BGM02.ogg", 0, 1, -1327)));
    EXPECT_EQ(SoundRecord[0], "BGM02");
    EXPECT_EQ(g_scene_records[kMusicRecord].mode, 1);
    EXPECT_STREQ(g_scene_records[kMusicRecord].name, "BGM02");

    // The name "00" stops the music and sets the record's mode to 0, which is what keeps the
    // restoration below from starting BGM02 again.
    RunCommands(".WAV 00\n");
    EXPECT_THAT(SoundLog(), ElementsAre("stop 0"));
    EXPECT_EQ(GetSoundChannelState(0), 0);
    EXPECT_EQ(g_scene_records[kMusicRecord].mode, 0);
    // A save made now brings back silence.
    RestoreSavedScene();
    EXPECT_THAT(Plays(SoundLog()), IsEmpty());
  });
}

TEST_F(SoundCommandsTest, MusicNamesAreComparedWholeWhateverTheirLength) {
  loose = true;  // archive names hold at most 20 bytes
  // The shorter name is a prefix of the longer one, so a comparison that stopped at 19 bytes would
  // take them for the same music and skip the second start.
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST", nineteen = twenty.substr(0, 19);
  const std::string long_name(200, 'L');
  for (const std::string& name : {twenty, nineteen, long_name}) game.Sound("bgm/" + name, 0.5);
  InGame([&] {
    // Four commands give three starts, because the repeated twenty-letter name goes on playing.
    RunCommands(".WAV " + twenty + "\n.WAV " + twenty + "\n.WAV " + nineteen + "\n.WAV " + long_name + "\n");
    EXPECT_THAT(Plays(SoundLog()), ElementsAre(Play("./script/sound/bgm/" + twenty + ".ogg (file)", 0, 1, -1327),
                                               Play("./script/sound/bgm/" + nineteen + ".ogg (file)", 0, 1, -1327),
                                               Play("./script/sound/bgm/" + long_name + ".ogg (file)", 0, 1, -1327)));
    // The two records differ on purpose: SoundRecord holds all 200 bytes, while the scene record,
    // which goes into the save, holds the first 30.
    EXPECT_EQ(SoundRecord[0], long_name);
    EXPECT_EQ(std::strlen(g_scene_records[kMusicRecord].name), 30u);
  });
}

TEST_F(SoundCommandsTest, AVoiceAboveAMessageLineWaitsForIt) {
  InGame([&] {
    GameScriptStateGroup group;
    group.Compile(plat::Utf8ToCp932(u8".VOI V001\nこんにちは\n"), "voice.txt");
    ScriptState* voice = group.first_state();
    ASSERT_EQ(voice->type, kNodeVoi);
    // Execution moves on to the message line as usual; only the sound is held back, and not even a
    // stop is logged.
    EXPECT_EQ(voice->Execute(), voice->next_state());
    EXPECT_THAT(SoundLog(), IsEmpty());
    // The message line runs it with its own type marked otherwise.
    voice->next_state()->type = kNodeSed;
    // With the next state no longer typed as a message, the same voice state now starts its sound.
    // The type of the following state is thus what decides, at the moment of execution.
    voice->Execute();
    EXPECT_THAT(Plays(SoundLog()), ElementsAre(Play("voice/V001.ogg", 3, 0, -302)));

    // An empty line, another command and the end of the script are the three followers that do not
    // defer a voice.
    for (const char* script : {".VOI V002\n\n", ".VOI V002\n.GRP BLACK\n", ".VOI V002\n"}) {
      GameScriptStateGroup other;
      other.Compile(script, "voice.txt");
      other.first_state()->Execute();
      // Two stops come before a start, but "00" and a skipped voice log just one. The command
      // itself stops the channel once, whether or not a new voice follows.
      EXPECT_THAT(SoundLog(), ElementsAre("stop 3", "stop 3", Play("voice/V002.ogg", 3, 0, -302))) << script;
    }
    RunCommands(".VOI 00\n");
    EXPECT_THAT(SoundLog(), ElementsAre("stop 3"));
  });
}

TEST_F(SoundCommandsTest, NoVoiceStartsWhileSkipping) {
  InGame([&] {
    // Either skip mode or any one of the three held bits is enough by itself to keep a voice from
    // starting.
    struct Case {
      int32_t skip_mode;
      uint32_t held;
    } cases[] = {{1, 0}, {2, 0}, {0, 0x8000}, {0, 0x10000}, {0, 0x20000}};
    for (const Case& c : cases) {
      // A voice is started first so that the skipped command has something to cut: V002 does not
      // play, but V001 must still end.
      RunCommands(".VOI V001\n");
      SoundLog();
      SkipMode = c.skip_mode;
      g_input.held = c.held;
      RunCommands(".VOI V002\n");
      EXPECT_THAT(SoundLog(), ElementsAre("stop 3")) << c.skip_mode << " " << c.held;
      EXPECT_EQ(GetSoundChannelState(3), 0);
      // Both values are global. Left set, they would keep V001 from starting at the top of the
      // next case, and the held bits would blur the effect check below.
      SkipMode = 0;
      g_input.held = 0;
      // Effects are never held back.
      SkipMode = 1;
      RunCommands(".S1A SE01\n");
      EXPECT_THAT(Plays(SoundLog()), ElementsAre(Play("se/SE01.ogg", 1, 0, -1327)));
      SkipMode = 0;
    }
  });
}

// A record's mode is 1 for an effect played once and 2 for a looping one, and the restoration
// replays just mode 2. In the second case the single SE02 overwrites the looping SE01 on the same
// channel, so nothing comes back.
TEST_F(SoundCommandsTest, EffectsKeepTheirRecordsAndOnlyLoopingOnesComeBack) {
  struct Case {
    const char* script;
    uint8_t effect1, effect2;
    std::vector<std::string> restored;
  } cases[] = {
      {".S2B SE02\n.S1A SE01\n", 1, 2, {Play("se/SE02.ogg", 2, 1, -1327)}},
      {".S1B SE01\n.S1A SE02\n", 1, 0, {}},
      {".S1B SE01\n.S2B SE02\n", 2, 2, {Play("se/SE01.ogg", 1, 1, -1327), Play("se/SE02.ogg", 2, 1, -1327)}},
      {".S1B SE01\n.S1M\n.S2B SE02\n.S2M\n", 0, 0, {}},
  };
  InGame([&] {
    for (const Case& c : cases) {
      // Without this the second case would still find mode 2 in the second effect's record, left
      // there by the first case, where it expects 0.
      ClearSceneRecords();
      RunCommands(c.script);
      EXPECT_EQ(g_scene_records[kEffect1Record].mode, c.effect1) << c.script;
      EXPECT_EQ(g_scene_records[kEffect2Record].mode, c.effect2) << c.script;
      // The channels are silenced and the log drained, so the starts seen after the restoration
      // come from the records alone.
      for (int channel = 0; channel < 4; ++channel) StopSoundChannel(channel);
      SoundLog();
      RestoreSavedScene();
      EXPECT_EQ(Plays(SoundLog()), c.restored) << c.script;
    }
    EXPECT_THAT(SoundRecord, ::testing::Each("")) << "effects write no sound record";
  });
}

TEST_F(SoundCommandsTest, TheSceneComesBackInOrderMusicEffectsPictureLeftCharacter) {
  game.Picture("EV10000", support::SolidPicture(800, 600, 0xFF123456));
  game.Picture("A000100", support::SolidPicture(4, 4, 0xFF00FF00));
  InGame([&] {
    SetRecord(kPictureRecord, 2, "EV10000");
    SetRecord(kLeftCharacterRecord, 1, "A000100");
    SetRecord(kMusicRecord, 1, "BGM02");
    SetRecord(kEffect1Record, 2, "SE01");
    // Mode 1 marks an effect played once, so SE02 must be missing from the starts below.
    SetRecord(kEffect2Record, 1, "SE02");
    RestoreSavedScene();
    EXPECT_THAT(Plays(SoundLog()), ElementsAre(Play("bgm/BGM02.ogg", 0, 1, -1327), Play("se/SE01.ogg", 1, 1, -1327)));
    EXPECT_EQ(PictureFlags, uint32_t(kPlainScreen | kPicturePending));
    uint32_t work = 0;
    // Pixels take 4 bytes, so this reads pixel 17 of the top row, which lies inside the
    // 4-pixel-wide left character. Green there, not the picture's colour, shows that the character
    // was drawn after the picture; the other order would have covered it.
    std::memcpy(&work, WorkPicture->view().Row(0) + 4 * 17, 4);
    EXPECT_EQ(work, 0xFF00FF00u);
  });
}

// Modes 0 and 1 fill the scene with black or white at once. Modes 2 and 3 and the left character
// change only the work picture and set the pending flag, so the player sees black until a
// dissolve. Column 17 samples the left character and column 414 the picture of mode 3.
TEST_F(SoundCommandsTest, EachPictureRecordComesBackAsItsCommandLeftIt) {
  game.Picture("EV10000", support::SolidPicture(800, 600, 0xFF123456));
  game.Picture("A000100", support::SolidPicture(4, 4, 0xFF00FF00));
  constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kEvent = 0xFF123456, kBody = 0xFF00FF00;
  struct Case {
    uint8_t picture_mode;
    const char* picture;
    uint8_t left_mode;
    uint32_t flags;
    uint32_t scene_at_0;                          // what the player sees now
    uint32_t work_at_0, work_at_17, work_at_414;  // what the first dissolve will show
  } cases[] = {
      {0, "", 0, kPlainScreen, kBlack, kBlack, kBlack, kBlack},
      {1, "", 0, kPlainScreen, kWhite, kWhite, kWhite, kWhite},
      {2, "EV10000", 0, kPlainScreen | kPicturePending, kBlack, kEvent, kEvent, kEvent},
      {3, "A000100", 0, kPlainScreen | kPicturePending, kBlack, kBlack, kBlack, kBody},
      {0, "", 1, kPlainScreen | kPicturePending, kBlack, kBlack, kBody, kBlack},
      {7, "EV10000", 0, kPlainScreen, kBlack, kBlack, kBlack, kBlack},  // no such mode: nothing
  };
  auto pixel = [](const DibSurface* surface, int x) {
    uint32_t p = 0;
    std::memcpy(&p, surface->view().Row(0) + 4 * x, 4);
    return p;
  };
  // RunInGame is used instead of InGame because each case needs a fresh GameScreen; with a shared
  // one, pixels and flags of the previous case could pass for a result.
  RunInGame([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.picture_mode) + " " + c.picture + " " + std::to_string(c.left_mode));
      GameScreen screen;
      SetRecord(kPictureRecord, c.picture_mode, c.picture);
      SetRecord(kLeftCharacterRecord, c.left_mode, "A000100");
      RestoreSavedScene();
      EXPECT_EQ(PictureFlags, c.flags);
      EXPECT_EQ(pixel(ScreenSurface, 0), c.scene_at_0);
      EXPECT_EQ(pixel(WorkPicture, 0), c.work_at_0);
      EXPECT_EQ(pixel(WorkPicture, 17), c.work_at_17);
      EXPECT_EQ(pixel(WorkPicture, 414), c.work_at_414);
    }
  });
}

TEST_F(SoundCommandsTest, SoundsComeFromTheArchiveOrTheLooseFolder) {
  for (bool from_folder : {false, true}) {
    // The switch is set before InGame starts the game, so each pass runs wholly from one source.
    // Channels, loops and volumes must agree between the two; the logged path is the only
    // difference.
    loose = from_folder;
    std::vector<std::string> plays;
    InGame([&] {
      RunCommands(".WAV BGM01\n.S1A SE01\n.VOI V001\n");
      plays = Plays(SoundLog());
    });
    if (from_folder)
      EXPECT_THAT(plays, ElementsAre(Play("./script/sound/bgm/BGM01.ogg (file)", 0, 1, -1327),
                                     Play("./script/sound/se/SE01.ogg (file)", 1, 0, -1327),
                                     Play("./script/sound/voice/V001.ogg (file)", 3, 0, -302)));
    else
      EXPECT_THAT(plays, ElementsAre(Play("bgm/BGM01.ogg", 0, 1, -1327), Play("se/SE01.ogg", 1, 0, -1327),
                                     Play("voice/V001.ogg", 3, 0, -302)));
  }
}

TEST_F(SoundCommandsTest, AHostileNameInASaveFileRestoresThatRecordAsEmpty) {
  game.Script("_start.txt", ".PST A = 1\n\n.PST B = 1\n");
  game.Picture("EV10000", support::SolidPicture(800, 600, 0xFF123456));
  struct Case {
    const char* name;
    bool kept;
  } cases[] = {
      {"BGM01", true}, {"../BGM01", false}, {"bgm/../BGM01", false}, {"/BGM01", false}, {"C:BGM01", false},
      {"a\\b", false}, {"", false},         {"BGM 01", false},
  };
  // In the refused cases all three records carry the unfit name, so a single one slipping through
  // to a sound would show up in the log. The kept case uses a proper name for each kind and proves
  // that the empty logs do not come from a load that restores nothing.
  for (const Case& c : cases) {
    std::vector<std::string> plays;
    RunInGame([&] {
      // A save at page 1 whose records name the case's name, as a damaged or crafted file would.
      SetSceneRecord(g_scene_records[kMusicRecord], 1, c.name);
      SetSceneRecord(g_scene_records[kPictureRecord], 2, c.kept ? "EV10000" : c.name);
      SetSceneRecord(g_scene_records[kEffect1Record], 2, c.kept ? "SE01" : c.name);
      CurrentPage = 1;
      // A failed ASSERT leaves just this lambda, not the test; the loop then goes on with an empty
      // list of plays.
      ASSERT_EQ(SaveToSlot(1, ""), 1);
      SoundLog();
      // The run must still end with 0: an unfit name costs the scene its record, not the player
      // the whole save.
      EXPECT_EQ(RunGame("_start.txt", 2), 0) << c.name;
      plays = Plays(SoundLog());
    });
    if (c.kept)
      EXPECT_THAT(plays, ElementsAre(Play("bgm/BGM01.ogg", 0, 1, -1327), Play("se/SE01.ogg", 1, 1, -1327)));
    else
      EXPECT_THAT(plays, IsEmpty()) << c.name;
  }
}

TEST_F(SoundCommandsTest, TheResetStopsEveryChannelAndForgetsTheNames) {
  InGame([&] {
    RunCommands(".WAV BGM01\n.VOI V001\n");
    SoundLog();
    GameScriptStateGroup group;
    // The reset stops all four channels in order, including the two effect channels that were
    // never started, so it does not depend on what is playing. The names must go as well: a
    // remembered BGM01 could make a later request for it look like music that is already on.
    EXPECT_EQ(group.OnMessage(0x5000, 0, 0), 1);
    EXPECT_THAT(SoundLog(), ElementsAre("stop 0", "stop 1", "stop 2", "stop 3"));
    EXPECT_THAT(SoundRecord, ::testing::Each(""));
    EXPECT_EQ(GetSoundChannelState(0), 0);
  });
}

}  // namespace
