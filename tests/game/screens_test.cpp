// The brand, title and ending screens: what each frame shows of the picture (its opacity, or
// the plain copy), the clicks that cut the fades and end the waits, the menu requests during
// the title, and the ending's music fade.
#include "game/screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "draw/screen_objects.h"
#include "game/game_screen.h"
#include "game/presets.h"
#include "game/sound_commands.h"
#include "pixel/draw_params.h"
#include "platform/call_log.h"
#include "platform/headless/headless.h"
#include "platform/headless/input_control.h"
#include "platform/input.h"
#include "platform/window.h"
#include "resources/resource_ids.h"
#include "script/name_sets.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "shell/shell_hooks.h"
#include "sound/ogg_source.h"
#include "sound/sound_device.h"
#include "sound/volume.h"
#include "support/game/harness.h"

namespace {

using support::GameTest;

constexpr int kOpaque = 256;  // the plain copy
constexpr int kNone = -1;     // no picture over the window

// What the topmost object of the window shows this frame.
int TopPicture() {
  auto* image = dynamic_cast<ImageObject*>(g_window_root->LastChild());
  if (!image) return kNone;
  const DrawParams& p = image->draw_params();
  if (p.flags == 0) return kOpaque;
  return p.flags == kDrawOpacity ? int(p.opacity) : -2;
}

// from, from + step, ... clamped to and ending with `to` (either direction).
std::vector<int> Ramp(int from, int to, int step) {
  std::vector<int> values;
  for (int v = from;; v = to > from ? std::min(v + step, to) : std::max(v - step, to)) {
    values.push_back(v);
    if (v == to) break;
  }
  return values;
}

std::vector<int> Hold(int value, int frames) { return std::vector<int>(size_t(frames), value); }

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The frames as runs ("255x250"), for readable failures.
std::string Runs(const std::vector<int>& frames) {
  std::string text;
  for (size_t i = 0; i < frames.size();) {
    size_t n = 1;
    while (i + n < frames.size() && frames[i + n] == frames[i]) ++n;
    text += std::to_string(frames[i]) + (n > 1 ? "x" + std::to_string(n) : "") + " ";
    i += n;
  }
  return text;
}

class ScreensTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    clicks_through_screens = false;  // each test clicks as it needs
    game.Sound("bgm/BGM01", 1.0);
  }

  // Records what every frame from now on shows.
  void RecordFrames() {
    OnFrame([this](uint64_t) { shown.push_back(TopPicture()); });
  }

  // A menu command posted to the main window with that frame's input: the next frame
  // dispatches it.
  void CommandAt(uint64_t frame, uint32_t command) {
    plat::headless::AtFrame(frame, [command] { plat::PostMessage(g_main_window, plat::kWmCommand, command, 0); });
  }

  std::vector<int> shown;
};

TEST_F(ScreensTest, TheProgramShowsTheBrandThenTheTitleBeforeTheGame) {
  clicks_through_screens = true;
  game.Script("_start.txt", ".PST A = 1\n");
  std::vector<uint32_t> seen;  // the middle of the window, each time it changes
  OnFrame([&](uint64_t) {
    support::ArgbImage client = Client();
    if (client.pixels.empty()) return;
    uint32_t middle = client.pixels[300 * 800 + 400];
    if (middle == support::screen_colors::kBrand || middle == support::screen_colors::kTitle)
      if (seen.empty() || seen.back() != middle) seen.push_back(middle);
  });
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(seen, (std::vector<uint32_t>{support::screen_colors::kBrand, support::screen_colors::kTitle}));
  // The title's music: once, looping on the music channel.
  const std::vector<std::string> log = plat::TakeCallLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) {
                            return line.rfind("sound: play bgm/BGM01.ogg channel 0 loop 1 ", 0) == 0 &&
                                   line.find("-> 0") != std::string::npos;
                          }),
            1);
}

TEST_F(ScreensTest, TheEndingCommandShowsTheEndingThenTheTitleAgain) {
  clicks_through_screens = true;
  game.Script("_start.txt", ".END\n");
  std::vector<uint32_t> seen;
  OnFrame([&](uint64_t frame) {
    uint32_t middle = Client().pixels[300 * 800 + 400];
    if (middle == support::screen_colors::kBrand || middle == support::screen_colors::kTitle ||
        middle == support::screen_colors::kEnding)
      if (seen.empty() || seen.back() != middle) seen.push_back(middle);
    if (seen.size() == 4) person.HoldsKey(plat::kDikF12, frame);  // the title again: enough
  });
  EXPECT_EQ(RunProgram(), 1);
  using namespace support::screen_colors;
  EXPECT_EQ(seen, (std::vector<uint32_t>{kBrand, kTitle, kEnding, kTitle}));
  // The screens' pictures stand outside the story: none of them counts as seen.
  for (const char* name : {"brand", "title", "end"}) EXPECT_FALSE(g_seen_images.Contains(name)) << name;
}

struct BrandCase {
  const char* what;
  std::vector<uint64_t> clicks;  // frames counted from the screen's start
  std::vector<int> expected;
  int button = 0;  // of the clicks: 0 left, 1 right
};

void PrintTo(const BrandCase& c, std::ostream* os) { *os << c.what; }

// Frames of 20 ms: the 5-second wait is 250 frames.
const BrandCase kBrandCases[] = {
    {"NoClick", {}, Join({Ramp(0, 255, 4), Hold(255, 250), Ramp(255, 0, 4)})},
    // The click shows the logo at once; the wait still runs its full time.
    {"ClickInTheFadeIn", {10}, Join({Ramp(0, 36, 4), Hold(255, 1 + 250), Ramp(255, 0, 4)})},
    {"SecondClickEndsTheWait", {10, 111}, Join({Ramp(0, 36, 4), Hold(255, 1 + 100), Ramp(255, 0, 4)})},
    {"ClickInTheFadeOut", {65 + 250 + 10}, Join({Ramp(0, 255, 4), Hold(255, 250), Ramp(255, 219, 4)})},
    // Only the left button cuts a fade.
    {"RightClickInTheFadeIn", {10}, Join({Ramp(0, 255, 4), Hold(255, 250), Ramp(255, 0, 4)}), 1},
};

class BrandScreenTest : public ScreensTest, public ::testing::WithParamInterface<BrandCase> {};

TEST_P(BrandScreenTest, FadesAndClicksCutItsSteps) {
  const BrandCase& c = GetParam();
  uint32_t during_wait = 0, after = 0;
  int code = RunInGame([&] {
    plat::headless::SetFrameStep(20);
    uint64_t start = Frame();
    for (uint64_t click : c.clicks) person.Clicks(c.button, start + click);
    plat::headless::AtFrame(start + 100, [&] { during_wait = Client().pixels[300 * 800 + 400]; });
    RecordFrames();
    BrandScreen();
    OnFrame(nullptr);
    EXPECT_EQ(TopPicture(), kNone);
    PumpFrame();
    after = Client().pixels[300 * 800 + 400];
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Runs(shown), Runs(c.expected));
  if (c.clicks.empty()) {
    EXPECT_EQ(during_wait, support::screen_colors::kBrand);
  }
  EXPECT_EQ(after, 0xFF000000u);
}

INSTANTIATE_TEST_SUITE_P(Clicks, BrandScreenTest, ::testing::ValuesIn(kBrandCases),
                         [](const auto& info) { return std::string(info.param.what); });

struct TitleCase {
  const char* what;
  uint64_t click;  // frame of a left click, 0 for none
  uint64_t command_frame;
  uint32_t command;
  int32_t result;
  std::vector<int> expected;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.what; }

// The fade-in shows frames 1 to 16 and the wait starts at frame 17; a click is waited out
// until its release one frame later, and a command comes one frame after it was given.
const std::vector<int> kTitleIn = Ramp(0, 255, 17), kTitleOut = Ramp(255, 0, 17);
const TitleCase kTitleCases[] = {
    {"Click", 30, 0, 0, 1, Join({kTitleIn, Hold(kOpaque, 14 + 1), kTitleOut})},
    {"BackToTitle", 0, 30, res::kCommandBackToTitle, -1, Join({kTitleIn, Hold(kOpaque, 15), kTitleOut})},
    {"LoadSlot7", 0, 30, res::kCommandLoad, 9, Join({kTitleIn, Hold(kOpaque, 15), kTitleOut})},
    // Requests in the fades count as requests in the wait do; the screen is left at once.
    {"BackToTitleInTheFadeIn", 0, 5, res::kCommandBackToTitle, -1, Ramp(0, 85, 17)},
    {"LoadInTheFadeOut", 30, 40, res::kCommandLoad, 9, Join({kTitleIn, Hold(kOpaque, 15), Ramp(255, 102, 17)})},
};

class TitleScreenTest : public ScreensTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleScreenTest, ResultsForClicksAndMenuRequests) {
  const TitleCase& c = GetParam();
  ASSERT_EQ(kTitleIn.size(), 16u);
  int32_t result = 0;
  bool music_in_wait = false;
  uint32_t corner = 0;  // the window's last pixel in the wait
  int code = RunInGame([&] {
    g_shell_hooks.save_load_dialog = [](int32_t mode) { return mode == 1 ? 7 : -1; };
    uint64_t start = Frame();
    if (c.click) person.Clicks(0, start + c.click);
    if (c.command) CommandAt(start + c.command_frame, c.command);
    // The title music plays for the screen's length and no longer.
    plat::headless::AtFrame(start + 20, [&] {
      music_in_wait = GetSoundChannelState(0) == 1;
      corner = Client().pixels[599 * 800 + 799];
    });
    RecordFrames();
    result = TitleScreen();
    OnFrame(nullptr);
    EXPECT_EQ(TopPicture(), kNone);
    EXPECT_EQ(GetSoundChannelState(0), 0);
    EXPECT_EQ(SoundRecord[0], "BGM01");
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(Runs(shown), Runs(c.expected));
  EXPECT_EQ(music_in_wait, c.command_frame != 5);
  if (c.command_frame != 5) {
    EXPECT_EQ(corner, support::screen_colors::kTitle) << "the whole picture is shown";
  }
}

INSTANTIATE_TEST_SUITE_P(Requests, TitleScreenTest, ::testing::ValuesIn(kTitleCases),
                         [](const auto& info) { return std::string(info.param.what); });

struct EndingCase {
  const char* what;
  bool music;
  uint8_t enable_bgm, bgm_volume;
  double start;  // the music level the fade starts from
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.what; }

const EndingCase kEndingCases[] = {
    {"Volume100", true, 1, 100, 25},
    {"Volume40", true, 1, 40, 10},
    {"MusicSwitchedOff", true, 0, 100, 0},
    {"NothingPlaying", false, 1, 100, 0},
};

class EndingScreenTest : public ScreensTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EndingScreenTest, FadesThePictureThenTheMusicInFortySteps) {
  const EndingCase& c = GetParam();
  std::vector<int32_t> volumes;
  int code = RunInGame([&] {
    // Frames of 25 ms: a music step every fourth frame.
    plat::headless::SetFrameStep(25);
    g_game_settings.EnableBgm = c.enable_bgm;
    g_game_settings.BgmVolume = c.bgm_volume;
    if (c.music) PlayStream(g_sources.sound, "bgm/BGM01.ogg", 0, 1, 4096, VolumeToAttenuation(int32_t(c.start)), 0);
    person.Clicks(0, Frame() + 17 + 30);
    OnFrame([&](uint64_t) {
      shown.push_back(TopPicture());
      SoundLock lock;
      int32_t volume = 1;  // no sound on the channel
      if (SoundChannel* channel = GetSoundChannel(0); channel->buffer) channel->buffer->GetVolume(&volume);
      volumes.push_back(volume);
    });
    EndingScreen();
    OnFrame(nullptr);
    EXPECT_EQ(TopPicture(), kNone);
    EXPECT_EQ(GetSoundChannelState(0), 0);
  });
  EXPECT_EQ(code, 0);
  const size_t picture_frames = 17 + 30 + 1 + 17;  // the wait ends when the click is released
  const int music_frames = c.music ? 160 : 0;
  EXPECT_EQ(Runs(shown), Runs(Join({Ramp(0, 255, 16), Hold(255, 30 + 1), Ramp(255, 0, 16), Hold(0, music_frames)})));
  ASSERT_EQ(volumes.size(), picture_frames + size_t(music_frames));
  // Frame j of the music fade shows step k = (j - 1) / 4, made 100 k ms after the fade began:
  // the start level less k fortieths of it.
  for (int j = 1; j <= music_frames; ++j) {
    int k = (j - 1) / 4;
    EXPECT_EQ(volumes[picture_frames + size_t(j) - 1], VolumeToAttenuation(int32_t(c.start - k * c.start * 0.025)))
        << "music frame " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Music, EndingScreenTest, ::testing::ValuesIn(kEndingCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
