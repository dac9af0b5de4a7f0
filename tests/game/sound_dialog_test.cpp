// The sound settings dialog opened from the menu: the sliders' scroll codes and keys, each
// heard at once on its channels (whatever the group's switch says).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "game/game_state.h"
#include "game/scene_records.h"
#include "game/sound_commands.h"
#include "platform/call_log.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "resources/resource_ids.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "sound/ogg_source.h"
#include "sound/sound_device.h"
#include "sound/volume.h"
#include "support/game/harness.h"

namespace {

// -1 lies outside the channel numbers, so one list of int32_t can name the master and the channels
// side by side.
constexpr int32_t kMaster = -1;  // the primary buffer, beside the channels 0..3

// Reads back the volume a channel, or the master for kMaster, has now. The result starts at 1,
// which is above 0 dB and so no attenuation at all: without a device or a buffer the 1 comes back
// and an expected value fails to match.
int32_t Attenuation(int32_t channel) {
  int32_t volume = 1;
  if (channel == kMaster) {
    if (plat::AudioDevice* device = SoundAudioDevice()) device->GetMasterVolume(&volume);
    return volume;
  }
  // Held from the lookup to the end of the read, so code that takes the same lock cannot change
  // the channel's buffer in between.
  SoundLock lock;
  if (SoundChannel* c = GetSoundChannel(channel); c->buffer) c->buffer->GetVolume(&volume);
  return volume;
}

class SoundDialogTest : public support::GameTest {
 protected:
  // Makes one sound for each channel. The names here have no extension, while PlayStream is given
  // the same ones with .ogg.
  void SetUp() override {
    GameTest::SetUp();
    for (const char* name : {"bgm/M", "se/E1", "se/E2", "voice/V"}) game.Sound(name, 1.0);
  }

  // Starts a tone on every channel at 0 dB, then opens the dialog from the menu.
  void OpenWithTones(std::function<void(plat::Dialog*)> actions) {
    // The index is the channel: music on 0, effects on 1 and 2, the voice on 3. The channel lists
    // of the cases below count on this order.
    const char* names[] = {"bgm/M.ogg", "se/E1.ogg", "se/E2.ogg", "voice/V.ogg"};
    for (int32_t channel = 0; channel < 4; ++channel)
      ASSERT_EQ(PlayStream(g_sources.sound, names[channel], channel, 1, 4096, 0, 0), channel);
    // Both calls only prepare what the user will do; PumpFrame then carries it out. The dialog has
    // closed again when this helper returns, so values of the open dialog must be read inside the
    // actions. A tone that fails to start leaves the helper at its ASSERT, before any dialog is
    // opened.
    person.AnswersDialog(res::kSoundDialog, std::move(actions));
    person.ChoosesMenuCommand(res::kCommandSoundSettings);
    PumpFrame();
  }
};

// One movement of one slider. Lines move by 1 and pages by 10, and down or right makes it louder,
// since the thumb's position is the volume itself.
struct ScrollCase {
  const char* what;
  int32_t trackbar;
  uint8_t before;    // the setting's volume
  uint32_t code;     // scroll code, or a key with kKey
  int32_t position;  // for the thumb codes
  // Each division drops its remainder: music at 51 gives 51 x 255 / 100 = 130, then 130 / 10 = 13.
  // A voice at 99 keeps the full 252.
  int32_t level;     // the 0..255 level the group's rule gives the new volume
  std::vector<int32_t> channels;
  int32_t after;  // the new volume, where the slider's own thumb stands too
};
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.what; }

// A bit above the 16 of a key code, so that one field can hold either kind; the test masks it off
// before it presses the key.
constexpr uint32_t kKey = 0x10000;

const ScrollCase kScrollCases[] = {
    // Music: volume x 255 / 100 / 10.
    {"MusicLineDown", res::kSoundBgmVolumeTrackbar, 50, plat::kTbLineDown, 0, 13, {0}, 51},
    {"MusicLineUpStopsAtZero", res::kSoundBgmVolumeTrackbar, 0, plat::kTbLineUp, 0, 0, {0}, 0},
    {"MusicPageDownStopsAt100", res::kSoundBgmVolumeTrackbar, 95, plat::kTbPageDown, 0, 25, {0}, 100},
    {"MusicPageUp", res::kSoundBgmVolumeTrackbar, 50, plat::kTbPageUp, 0, 10, {0}, 40},
    {"MusicThumbTrackTo100", res::kSoundBgmVolumeTrackbar, 50, plat::kTbThumbTrack, 100, 25, {0}, 100},
    {"MusicThumbPosition", res::kSoundBgmVolumeTrackbar, 50, plat::kTbThumbPosition, 30, 7, {0}, 30},
    {"MusicTop", res::kSoundBgmVolumeTrackbar, 50, plat::kTbTop, 0, 0, {0}, 0},
    {"MusicBottom", res::kSoundBgmVolumeTrackbar, 50, plat::kTbBottom, 0, 25, {0}, 100},
    {"MusicEndTrackKeepsIt", res::kSoundBgmVolumeTrackbar, 50, plat::kTbEndTrack, 0, 12, {0}, 50},
    {"MusicHomeKey", res::kSoundBgmVolumeTrackbar, 50, kKey | plat::kVkHome, 0, 0, {0}, 0},
    {"MusicEndKey", res::kSoundBgmVolumeTrackbar, 50, kKey | plat::kVkEnd, 0, 25, {0}, 100},
    // Voice and the master: volume x 255 / 100; effects as music, on both effect channels.
    {"VoiceThumb", res::kSoundVoiceVolumeTrackbar, 100, plat::kTbThumbTrack, 50, 127, {3}, 50},
    {"VoiceRightKey", res::kSoundVoiceVolumeTrackbar, 98, kKey | plat::kVkRight, 0, 252, {3}, 99},
    {"EffectsPageDown", res::kSoundSeVolumeTrackbar, 50, plat::kTbPageDown, 0, 15, {1, 2}, 60},
    {"MasterLineUp", res::kSoundMainVolumeTrackbar, 51, plat::kTbLineUp, 0, 127, {kMaster}, 50},
};

class SoundDialogScrollTest : public SoundDialogTest, public ::testing::WithParamInterface<ScrollCase> {};

// Moves one slider and listens while the dialog is still open. For EffectsPageDown the volume goes
// from 50 to 60, channels 1 and 2 must have level 15, and channels 0 and 3 must still be at the 0
// dB their tones began with.
TEST_P(SoundDialogScrollTest, PreviewsTheNewVolumeAtOnce) {
  const ScrollCase& c = GetParam();
  std::vector<int32_t> heard, untouched;
  int32_t position = -1;
  int code = RunInGame([&] {
    GameSettings& s = g_game_settings;
    s.EnableBgm = s.EnableVoice = s.EnableSe = 0;  // the preview ignores the switches
    // All four volumes get the same start, so the first check in the dialog holds for whichever
    // slider the case names.
    s.MainVolume = s.BgmVolume = s.VoiceVolume = s.SeVolume = c.before;
    OpenWithTones([&](plat::Dialog* d) {
      EXPECT_EQ(plat::TrackbarPos(d, c.trackbar), c.before);
      if (c.code & kKey) {
        // A key goes to the control with the focus, so the slider must have it first.
        plat::SetFocusedControl(d, c.trackbar);
        plat::PressDialogKey(d, uint16_t(c.code & 0xFFFF));
      } else {
        plat::ScrollTrackbar(d, c.trackbar, c.code, c.position);
      }
      // Position and volumes have to be taken before the dialog closes, because closing sets the
      // channels by the settings again.
      position = plat::TrackbarPos(d, c.trackbar);
      for (int32_t channel : c.channels) heard.push_back(Attenuation(channel));
      // The master is none of these four, so for kMaster every channel counts as untouched: its
      // slider must leave the channels' own volumes alone.
      for (int32_t channel : {0, 1, 2, 3})
        if (std::find(c.channels.begin(), c.channels.end(), channel) == c.channels.end())
          untouched.push_back(Attenuation(channel));
      plat::CloseDialogBox(d);
    });
  });
  EXPECT_EQ(code, 0);
  // As many copies of the level as the case has channels, so both effect channels must have it.
  EXPECT_EQ(heard, std::vector<int32_t>(c.channels.size(), VolumeToAttenuation(c.level)));
  // The settings hold other volumes than 0 dB, so this also shows that opening the dialog does not
  // yet apply them to the channels.
  EXPECT_EQ(untouched, std::vector<int32_t>(untouched.size(), 0));
  EXPECT_EQ(position, c.after);
}

INSTANTIATE_TEST_SUITE_P(Codes, SoundDialogScrollTest, ::testing::ValuesIn(kScrollCases),
                         [](const auto& info) { return std::string(info.param.what); });

// The switches are mixed and the four volumes all differ, so a control tied to the wrong setting
// shows up as a wrong entry.
TEST_F(SoundDialogTest, ShowsTheSwitchesAndVolumesOfTheSettings) {
  std::vector<bool> radios;
  std::vector<int32_t> positions;
  int code = RunInGame([&] {
    GameSettings& s = g_game_settings;
    s.EnableVoice = 1;
    s.EnableBgm = 0;
    s.EnableSe = 1;
    s.MainVolume = 10;
    s.BgmVolume = 20;
    s.VoiceVolume = 30;
    s.SeVolume = 40;
    OpenWithTones([&](plat::Dialog* d) {
      // Walks the ids as one unbroken run: voice on and off, music on and off, effects on and off.
      // Each group thus gives a pair of opposite marks.
      for (int32_t id = res::kSoundVoiceOnRadio; id <= res::kSoundSeOffRadio; ++id)
        radios.push_back(plat::IsControlChecked(d, id));
      // These ids must follow one another as well, in the order master, music, voice, effects.
      for (int32_t id = res::kSoundMainVolumeTrackbar; id <= res::kSoundSeVolumeTrackbar; ++id)
        positions.push_back(plat::TrackbarPos(d, id));
      plat::PressDialogKey(d, plat::kVkEscape);
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(radios, (std::vector<bool>{true, false, false, true, true, false}));
  EXPECT_EQ(positions, (std::vector<int32_t>{10, 20, 30, 40}));
}

// One visit to the dialog, with the music's setting before it and the setting and the sound after
// it.
struct CloseCase {
  const char* what;
  uint8_t enable_bgm;  // the settings before
  // Has to end by closing the dialog, with OK, Escape or the close box.
  std::function<void(plat::Dialog*)> actions;
  uint8_t enable_bgm_after, bgm_volume_after;
  int32_t music_level;  // on channel 0 once the dialog has closed
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.what; }

void Ok(plat::Dialog* d) { plat::ClickControl(d, plat::kIdOkButton); }

// Music at 50 (level 12) before each visit; voice, effects and the master at 50 too.
const CloseCase kCloseCases[] = {
    {"CancelRestoresTheVolume", 1,
     [](plat::Dialog* d) {
       // The preview is at 100 (level 25) when Escape comes, so level 12 afterwards shows that the
       // old volume was put back.
       plat::ScrollTrackbar(d, res::kSoundBgmVolumeTrackbar, plat::kTbBottom);
       plat::PressDialogKey(d, plat::kVkEscape);
     },
     1, 50, 12},
    {"CancelKeepsSwitchedOffMusicSilent", 0,
     [](plat::Dialog* d) {
       // The preview makes music heard that is switched off; closing must silence it and not
       // merely return to the level of 50.
       plat::ScrollTrackbar(d, res::kSoundBgmVolumeTrackbar, plat::kTbBottom);
       plat::CloseDialogBox(d);
     },
     0, 50, 0},
    {"OkTakesTheNewVolume", 1,
     [](plat::Dialog* d) {
       // 80 x 255 / 100 = 204, and 204 / 10 gives the level 20.
       plat::ScrollTrackbar(d, res::kSoundBgmVolumeTrackbar, plat::kTbThumbPosition, 80);
       Ok(d);
     },
     1, 80, 20},
    {"SwitchedOffWhileTheSliderMovesStaysSilent", 1,
     [](plat::Dialog* d) {
       // The switch goes off before the slider moves, so the preview is the last thing heard
       // before OK. The 60 is kept in the settings all the same.
       plat::ClickControl(d, res::kSoundBgmOffRadio);
       plat::ScrollTrackbar(d, res::kSoundBgmVolumeTrackbar, plat::kTbPageDown);
       Ok(d);
     },
     0, 60, 0},
    // Nothing differs from the settings, yet the preview was heard: OK silences it again.
    {"SwitchedOffAndTheSliderMovedBack", 0,
     [](plat::Dialog* d) {
       plat::ScrollTrackbar(d, res::kSoundBgmVolumeTrackbar, plat::kTbPageDown);
       plat::ScrollTrackbar(d, res::kSoundBgmVolumeTrackbar, plat::kTbPageUp);
       Ok(d);
     },
     0, 50, 0},
    {"SwitchedOnAgain", 0,
     [](plat::Dialog* d) {
       // The slider is never touched here: OK alone has to bring the music from silence to the
       // level of its stored 50.
       plat::ClickControl(d, res::kSoundBgmOnRadio);
       Ok(d);
     },
     1, 50, 12},
};

class SoundDialogCloseTest : public SoundDialogTest, public ::testing::WithParamInterface<CloseCase> {};

// Compares all five volumes after the visit, so a case that touches only the music also shows that
// voice, effects and master follow their own settings.
TEST_P(SoundDialogCloseTest, LeavesEveryGroupAsTheSettingsInForceSay) {
  const CloseCase& c = GetParam();
  std::vector<int32_t> after;
  GameSettings settings;
  int code = RunInGame([&] {
    // Only the music's switch is set; the other groups stay switched on, as the fixed values
    // expected below need.
    g_game_settings.EnableBgm = c.enable_bgm;
    OpenWithTones(c.actions);
    // The order here must match the expected list: master, music, both effect channels, voice.
    for (int32_t channel : {kMaster, 0, 1, 2, 3}) after.push_back(Attenuation(channel));
    settings = g_game_settings;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(settings.EnableBgm, c.enable_bgm_after);
  EXPECT_EQ(settings.BgmVolume, c.bgm_volume_after);
  // 50 x 255 / 100 = 127 serves the master and the voice as it is; the effects take a tenth of it,
  // 12.
  const int32_t at_50 = VolumeToAttenuation(127), effects_at_50 = VolumeToAttenuation(12);
  EXPECT_EQ(after,
            (std::vector<int32_t>{at_50, VolumeToAttenuation(c.music_level), effects_at_50, effects_at_50, at_50}));
}

INSTANTIATE_TEST_SUITE_P(Closing, SoundDialogCloseTest, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.what); });

// The variables start with values the checks reject, so a run in which the dialog's actions never
// happen cannot pass.
TEST_F(SoundDialogTest, TheVoiceTestPlaysWithVoicesSwitchedOff) {
  game.Sound("voice/A017", 0.5);
  std::string record;
  int32_t state = -1, volume = 1;
  uint8_t enabled = 1;
  int code = RunInGame([&] {
    g_game_settings.EnableVoice = 0;
    OpenWithTones([&](plat::Dialog* d) {
      // The slider moves before the button is clicked, so the voice must start at 80 x 255 / 100 =
      // 204, where the stored 50 would give 127.
      plat::ScrollTrackbar(d, res::kSoundVoiceVolumeTrackbar, plat::kTbThumbTrack, 80);
      plat::TakeCallLog();
      plat::ClickControl(d, res::kSoundVoiceTestButton);
      state = GetSoundChannelState(3);
      volume = Attenuation(3);
      // A tone was started on this channel before, so the record's name is what tells the test
      // voice from it.
      record = SoundRecord[3];
      // Read while the dialog is open: playing the test must not switch voices on in the settings.
      enabled = g_game_settings.EnableVoice;
      plat::PressDialogKey(d, plat::kVkEscape);
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(record, "A017");
  EXPECT_EQ(volume, VolumeToAttenuation(204));  // the slider's 80, not the settings' 50
  EXPECT_EQ(enabled, 0);
}

// Skipping holds back the script's voices, never the dialog's.
TEST_F(SoundDialogTest, TheVoiceTestPlaysWhileSkipping) {
  game.Sound("voice/A017", 0.5);
  int32_t state = -1;
  int code = RunInGame([&] {
    // Set before the dialog opens and cleared within the same run, since the global would
    // otherwise carry over into later tests.
    SkipMode = 1;
    OpenWithTones([&](plat::Dialog* d) {
      plat::ClickControl(d, res::kSoundVoiceTestButton);
      state = GetSoundChannelState(3);
      plat::PressDialogKey(d, plat::kVkEscape);
    });
    SkipMode = 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(state, 1);
}

// Effects have channels 1 and 2. The test sound goes to channel 1 unless the first effect's record
// has mode 2, when it must take channel 2 and leave the loop alone.
TEST_F(SoundDialogTest, TheEffectTestTakesTheChannelNoLoopingEffectHolds) {
  game.Sound("se/SE_A01", 0.5);
  struct Case {
    uint8_t effect1_mode;
    int32_t channel;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}};
  // Each mode gets a game run of its own, with fresh results, so no sound or log line of one mode
  // counts for the next.
  for (const Case& c : cases) {
    std::vector<std::string> plays;
    int32_t volume = 1;
    int code = RunInGame([&] {
      g_scene_records[kEffect1Record].mode = c.effect1_mode;
      OpenWithTones([&](plat::Dialog* d) {
        // Full volume is 255 / 10 = 25, which differs both from the tones' 0 dB and from the level
        // of the stored volume.
        plat::ScrollTrackbar(d, res::kSoundSeVolumeTrackbar, plat::kTbBottom);
        // Throws away what was logged so far, so that the four tones started before the dialog are
        // not counted as plays of the button.
        plat::TakeCallLog();
        plat::ClickControl(d, res::kSoundSeTestButton);
        for (const std::string& line : plat::TakeCallLog())
          if (line.rfind("sound: play", 0) == 0) plays.push_back(line);
        volume = Attenuation(c.channel);
        plat::PressDialogKey(d, plat::kVkEscape);
      });
    });
    EXPECT_EQ(code, 0);
    // Must be an ASSERT, because plays[0] is read right after it.
    ASSERT_EQ(plays.size(), 1u) << int(c.effect1_mode);
    EXPECT_NE(plays[0].find("se/SE_A01.ogg channel " + std::to_string(c.channel) + " loop 0"), std::string::npos)
        << plays[0];
    EXPECT_EQ(volume, VolumeToAttenuation(25)) << int(c.effect1_mode);
  }
}

}  // namespace
