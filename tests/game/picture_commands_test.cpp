// The picture commands and the transitions on a game screen: the composition of event
// pictures and characters, the dissolve's frames, the fades, the flash, the ending fade, and
// what a menu request in the middle of one leaves behind.
#include "game/picture_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "base/exception.h"
#include "base/settings.h"
#include "draw/screen_objects.h"
#include "game/game_host.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/message_window.h"
#include "game/scene_records.h"
#include "pixel/dib_surface.h"
#include "platform/headless/headless.h"
#include "script/name_sets.h"
#include "shell/frame_step.h"
#include "support/game/harness.h"

namespace {

using support::RunCommands;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// The surface must have 32 bits per pixel and the point must lie inside it, as neither is checked.
// Copying the bytes avoids reading the row through a pointer of another type.
uint32_t PixelOf(const DibSurface* surface, int x, int y) {
  uint32_t pixel;
  std::memcpy(&pixel, surface->view().Row(y) + 4 * x, 4);
  return pixel;
}
// Commands compose into the work picture, and a commit or a fade brings the result to the scene.
// Tests compare the two to tell what is composed from what is shown.
uint32_t Work(int x, int y) { return PixelOf(WorkPicture, x, y); }
uint32_t Scene(int x, int y) { return PixelOf(ScreenSurface, x, y); }

// The names come in list order, which lets the tests use the list as a log of the pictures drawn.
// Every node is taken to be a StringSetEntry.
std::vector<std::string> SeenImages() {
  std::vector<std::string> names;
  for (OwnedListNode* n = g_seen_images.head(); n; n = n->next())
    names.push_back(static_cast<StringSetEntry*>(n)->name);
  return names;
}
void ClearSeenImages() {
  while (g_seen_images.head()) delete g_seen_images.head();
}

// A grey within one step of the level in every channel (the blend rounds its own way).
bool NearGrey(uint32_t pixel, uint32_t level) {
  // Alpha has no tolerance, unlike the colour channels.
  if ((pixel >> 24) != 0xFF) return false;
  for (int shift : {0, 8, 16}) {
    // Signed numbers are needed: for level 0 the lower bound is -1, which would wrap round if it
    // were unsigned.
    const int32_t channel = int32_t(pixel >> shift & 0xFF);
    if (channel < int32_t(level) - 1 || channel > int32_t(level) + 1) return false;
  }
  return true;
}

// The frames a call runs.
template <class F>
uint64_t FramesOf(F&& call) {
  // If the call throws, no count is returned, so tests that expect an exception count their frames
  // themselves.
  const uint64_t start = plat::headless::FrameCount();
  call();
  return plat::headless::FrameCount() - start;
}

class PictureCommandsTest : public support::GameTest {
 protected:
  // The list is global, so it is emptied before and after each test to keep one test's pictures
  // out of the next.
  void SetUp() override {
    GameTest::SetUp();
    ClearSeenImages();
  }
  void TearDown() override {
    ClearSeenImages();
    GameTest::TearDown();
  }
  void Picture(const std::string& name, uint32_t argb, int size = 4) {
    game.Picture(name, support::SolidPicture(size, size, argb));
  }
  // The client's centre pixel at the start of every frame from now on (what the frame before
  // showed).
  void RecordCentre(std::vector<uint32_t>& seen) {
    // Each entry lags one frame behind, so the first shows the state before the call under test.
    // The callback holds a reference to the list and must be removed before the list goes out of
    // scope.
    OnFrame([&seen](uint64_t) { seen.push_back(Client().pixels[300 * 800 + 400]); });
  }
};

TEST_F(PictureCommandsTest, TheDissolveIsSlowAfterAPlainScreenAndInstantWhenFastOrSkipping) {
  Picture("EV10000", 0xFF204060, 800);
  struct Case {
    const char* what;
    uint32_t flags_before;
    uint8_t display_speed;
    int32_t skip_mode;
    // Fast display and skipping leave just the closing frame, and with nothing pending no frame
    // runs at all.
    uint64_t frames;  // the dissolve's and the closing frame
  } cases[] = {
      {"after a plain screen", kPlainScreen | kPicturePending, 0, 0, 129 + 1},
      {"after a dissolve", kPicturePending, 0, 0, 17 + 1},
      {"fast display", kPlainScreen | kPicturePending, 1, 0, 1},
      {"skipping", kPicturePending, 0, 1, 1},
      {"nothing pending", kPlainScreen, 0, 0, 0},
  };
  RunInGame([&] {
    for (const Case& c : cases) {
      GameScreen screen;
      RunCommands(".GRP EV10000\n");
      // The flags are set after the script line because .GRP changes them itself.
      PictureFlags = c.flags_before;
      g_game_settings.DisplaySpeed = c.display_speed;
      SkipMode = c.skip_mode;
      EXPECT_EQ(FramesOf(CommitPicture), c.frames) << c.what;
      // One more frame, outside the count, brings the finished scene to the client.
      PumpFrame();
      const bool shown = c.flags_before & kPicturePending;
      EXPECT_EQ(Scene(400, 300), shown ? 0xFF204060 : kBlack) << c.what;
      EXPECT_EQ(Client().pixels[300 * 800 + 400], shown ? 0xFF204060 : kBlack) << c.what;
      // A commit clears both flags, which is what makes the following dissolve quick. Without a
      // pending picture the plain flag must survive.
      EXPECT_EQ(PictureFlags, shown ? 0u : uint32_t(kPlainScreen)) << c.what;
      EXPECT_EQ(support::ChildCount(ScreenLayers[0]), 1) << c.what << ": the dissolve's picture is gone";
      // The next round builds its screen and runs its script before it sets the mode, so skipping
      // must not carry over.
      SkipMode = 0;
    }
  });
}

TEST_F(PictureCommandsTest, TheQuickDissolveRisesBySixteen) {
  // Over black, a white picture shows the blend level directly in every channel.
  Picture("EV10000", kWhite, 800);
  std::vector<uint32_t> seen;
  RunInGame([&] {
    GameScreen screen;
    RunCommands(".GRP EV10000\n");
    // Leaving out the plain-screen flag selects the quick dissolve.
    PictureFlags = kPicturePending;
    RecordCentre(seen);
    CommitPicture();
    PumpFrame();
    OnFrame(nullptr);
  });
  // Frame k shows 16 * k, and the step to 256 is held at 255, which makes 17 levels. The second
  // 255 is the closing frame.
  const uint32_t levels[] = {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 255, 255};
  // The first record shows the frame before the dissolve.
  ASSERT_EQ(seen.size(), std::size(levels) + 1);
  EXPECT_EQ(seen[0], kBlack);
  for (size_t i = 0; i < std::size(levels); ++i)
    EXPECT_TRUE(NearGrey(seen[i + 1], levels[i])) << i << ": " << std::hex << seen[i + 1];
  EXPECT_EQ(seen.back(), kWhite);
}

TEST_F(PictureCommandsTest, BlackAndWhiteFadeSlowlyUnlessInstant) {
  struct Case {
    const char* script;
    uint8_t display_speed;
    uint64_t frames;
    uint32_t scene;
    uint8_t record;
    uint32_t flags_after;
  } cases[] = {
      {".GRP BLACK\n", 0, 129 + 1, kBlack, 0, kPlainScreen},
      {".GRP black\n", 0, 129 + 1, kBlack, 0, kPlainScreen},
      {".GRP WHITE\n", 0, 129 + 1, kWhite, 1, kPlainScreen},
      {".GRP BLACK\n", 1, 1, kBlack, 0, 0},  // the flags stay as they were
      {".GRP WHITE\n", 1, 1, kWhite, 1, 0},
  };
  RunInGame([&] {
    for (const Case& c : cases) {
      GameScreen screen;
      PictureFlags = 0;
      // Grey is neither of the two results, so a fade that did nothing would be noticed.
      ScreenSurface->FillRect(nullptr, 0xFF808080);
      // Both records start with modes the command has to overwrite: the picture's becomes 0 for
      // black or 1 for white, and the left character's is cleared.
      g_scene_records[kPictureRecord].mode = 3;
      g_scene_records[kLeftCharacterRecord].mode = 1;
      g_game_settings.DisplaySpeed = c.display_speed;
      // The fade runs inside the command itself, so no CommitPicture follows.
      EXPECT_EQ(FramesOf([&] { RunCommands(c.script); }), c.frames) << c.script;
      EXPECT_EQ(Scene(799, 599), c.scene) << c.script;
      EXPECT_EQ(Work(0, 0), c.scene) << c.script;
      EXPECT_EQ(Client().pixels[599 * 800 + 799], c.scene) << c.script;
      // The screen picture must be back to plain drawing, with no blend flags left from the fade.
      EXPECT_EQ(ScreenPicture->draw_params().flags, 0u) << c.script;
      EXPECT_EQ(PictureFlags, c.flags_after) << c.script;
      EXPECT_EQ(g_scene_records[kPictureRecord].mode, c.record) << c.script;
      EXPECT_EQ(g_scene_records[kLeftCharacterRecord].mode, 0) << c.script;
      EXPECT_EQ(support::ChildCount(ScreenLayers[0]), 1) << c.script;
    }
  });
}

TEST_F(PictureCommandsTest, AfterAFadeTheNextDissolveIsSlowAndTheOneAfterItQuick) {
  Picture("EV10000", 0xFF102030, 800);
  RunInGame([&] {
    GameScreen screen;
    PictureFlags = 0;
    // The fade leaves the plain-screen flag set, and composing the event picture keeps it, so the
    // first commit is slow. That commit clears it, and the second takes 17 frames.
    RunCommands(".GRP BLACK\n.GRP EV10000\n");
    EXPECT_EQ(FramesOf(CommitPicture), 129u + 1);
    RunCommands(".GRP EV10000\n");
    EXPECT_EQ(FramesOf(CommitPicture), 17u + 1);
  });
}

TEST_F(PictureCommandsTest, AnEventPictureDrawsItsBaseThenEachSelectedOverlayInOrder) {
  for (const char* name : {"EV10000", "EV11000", "EV10200", "EV10020", "EV10002", "EV1A000", "EV10B00", "EV100C0",
                           "EV1000D", "EV0000", "EV20000"})
    Picture(name, 0xFF000000u | uint32_t(name[3]) << 16 | uint32_t(name[5]));
  struct Case {
    // After EV comes the base digit and then up to four selectors. Each selector other than 0 adds
    // the picture that has it in the same position and zeros in the others. EV11020 draws the base
    // EV10000, then EV11000 for its first selector and EV10020 for its third.
    const char* code;
    std::vector<std::string> drawn;
  } cases[] = {
      {"EV10000", {"EV10000"}},
      {"EV11020", {"EV10000", "EV11000", "EV10020"}},
      {"EV1ABCD", {"EV10000", "EV1A000", "EV10B00", "EV100C0", "EV1000D"}},
      {"EV10202XYZ", {"EV10000", "EV10200", "EV10002"}},  // nothing past the selectors
      {"EV1102", {"EV10000", "EV11000", "EV10020"}},      // short: the missing selector is none
      {"EV11", {"EV10000", "EV11000"}},
      {"EV", {"EV0000"}},
  };
  RunInGame([&] {
    GameScreen screen;
    for (const Case& c : cases) {
      // Without this the list would still hold the pictures of the case before.
      ClearSeenImages();
      ComposeEventCG(c.code);
      EXPECT_THAT(SeenImages(), ElementsAreArray(c.drawn)) << c.code;
    }
  });
}

TEST_F(PictureCommandsTest, GrpRecordsTheEventPictureAndItsFamilyOnce) {
  Picture("EV10000", kWhite);
  Picture("EV11000", kWhite);
  Picture("ab20000", kWhite);
  RunInGame([&] {
    GameScreen screen;
    PictureFlags = 0;
    // A left character is marked as present so that the test can see .GRP remove it.
    g_scene_records[kLeftCharacterRecord].mode = 1;
    // The three commands share the first three characters, EV1, so the family is listed once,
    // while the picture record keeps the last code.
    RunCommands(".GRP EV10000\n.GRP EV11000 SECOND\n.GRP EV10000\n");
    EXPECT_EQ(g_scene_records[kPictureRecord].mode, 2);
    EXPECT_STREQ(g_scene_records[kPictureRecord].name, "EV10000");
    EXPECT_EQ(g_scene_records[kLeftCharacterRecord].mode, 0);
    EXPECT_EQ(PictureFlags, uint32_t(kPicturePending));
    ComposeEventCG("ab20000");  // composing alone records nothing
    EXPECT_THAT(SeenEventPictures, ElementsAre("EV1"));
    // The entry is in small letters and the command in capitals. The list stays at two entries, so
    // the family is matched without regard to case.
    SeenEventPictures.push_back("ab2");
    RunCommands(".GRP AB20000\n");
    EXPECT_THAT(SeenEventPictures, ElementsAre("EV1", "ab2"));
  });
}

TEST_F(PictureCommandsTest, ACharacterStandsAtItsLettersPlaceOnTheRightOrTheLeft) {
  struct Place {
    char letter;
    // Kind 3 stands on the right and kind 4 on the left. Letters without a place of their own are
    // drawn at x 0, and small letters stand where their capitals do.
    int32_t right, left;
  } places[] = {{'A', 414, 17}, {'B', 409, 13}, {'C', 413, 16}, {'D', 462, 63}, {'E', 432, 33}, {'F', 0, 0},
                {'G', 0, 0},    {'H', 0, 0},    {'I', 0, 0},    {'J', 414, 0},  {'K', 417, 29}, {'L', 401, 11},
                {'M', 0, 0},    {'Z', 0, 0},    {'a', 414, 17}, {'k', 417, 29}};
  constexpr uint32_t kBody = 0xFF00FF00;
  // The picture is stored under the capital letter, so the codes with small letters also test that
  // the name is found.
  for (const Place& p : places) Picture(std::string(1, char(std::toupper(p.letter))) + "000100", kBody);
  RunInGame([&] {
    GameScreen screen;
    for (const Place& p : places) {
      for (int32_t kind : {3, 4}) {
        // The work picture keeps what was drawn before, so the last body has to be wiped out
        // first.
        WorkPicture->FillRect(nullptr, kBlack);
        ComposeCharacter(std::string(1, p.letter) + "000100", kind);
        const int32_t x = kind == 3 ? p.right : p.left;
        EXPECT_EQ(Work(x, 0), kBody) << p.letter << " " << kind;
        // The body is 4 by 4, so x to x + 3 is covered and the pixels on either side must still be
        // black. That fixes the place exactly.
        EXPECT_EQ(Work(x + 3, 3), kBody) << p.letter << " " << kind;
        // At x 0 there is no pixel to the left to read.
        if (x > 0) {
          EXPECT_EQ(Work(x - 1, 0), kBlack) << p.letter << " " << kind;
        }
        EXPECT_EQ(Work(x + 4, 0), kBlack) << p.letter << " " << kind;
      }
    }
  });
}

TEST_F(PictureCommandsTest, ACharacterDrawsTheSelectedBackgroundBodyAndFace) {
  // The sizes shrink from background to face, so a part of each layer stays visible under the
  // next.
  Picture("H010000", 0xFF000080, 800);
  Picture("A000200", 0xFF008000, 8);
  Picture("A000003", 0xFF800000, 4);
  struct Case {
    // After the letter come three pairs of digits for the background, the body and the face, and
    // 00 leaves a part out. A010203 draws H010000, whose name starts with H and not with the
    // character's letter, then A000200 and A000003.
    const char* code;
    std::vector<std::string> drawn;
  } cases[] = {
      {"A010203", {"H010000", "A000200", "A000003"}},
      {"A000203", {"A000200", "A000003"}},
      {"A010003", {"H010000", "A000003"}},
      {"A010200", {"H010000", "A000200"}},
      {"A000000", {}},
      {"A01020", {"H010000", "A000200"}},  // a face selector cut short is none
      {"A0102", {"H010000", "A000200"}},
      {"A01", {"H010000"}},
      {"A0", {}},
      {"", {}},
  };
  RunInGame([&] {
    GameScreen screen;
    for (const Case& c : cases) {
      ClearSeenImages();
      ComposeCharacter(c.code, 4);
      EXPECT_THAT(SeenImages(), ElementsAreArray(c.drawn)) << c.code;
    }
    // Each lands on what the work picture holds: background, then body, then face at x 17.
    WorkPicture->FillRect(nullptr, kWhite);
    ComposeCharacter("A010203", 4);
    // The face is 4 wide and covers 17 to 20, the body is 8 wide and shows again from 21 to 24,
    // and the background shows at 16 and from 25 on.
    EXPECT_EQ(Work(16, 0), 0xFF000080u);
    EXPECT_EQ(Work(17, 0), 0xFF800000u);
    EXPECT_EQ(Work(21, 0), 0xFF008000u);
    EXPECT_EQ(Work(25, 0), 0xFF000080u);
  });
}

TEST_F(PictureCommandsTest, EachPictureIsDrawnThroughItsOwnAlpha) {
  // A face clear but for one marker, a half-clear overlay: what lies under them shows.
  game.Picture("A000100", support::SolidPicture(8, 8, 0xFF00C000));
  // The clear pixels are white underneath, so a face drawn without its alpha would cover the green
  // body with white.
  game.Picture("A000001", support::WithMarker(support::SolidPicture(8, 8, 0x00FFFFFF), 2, 2, 2, 0xFFC00000));
  game.Picture("EV10000", support::SolidPicture(8, 8, 0xFF0000FF));
  game.Picture("EV11000", support::SolidPicture(8, 8, 0x80FF0000));
  RunInGame([&] {
    GameScreen screen;
    ComposeCharacter("A000101", 4);
    EXPECT_EQ(Work(17 + 0, 0), 0xFF00C000u);
    EXPECT_EQ(Work(17 + 2, 2), 0xFFC00000u);
    ComposeEventCG("EV11000");
    const uint32_t mixed = Work(0, 0);
    // Red at alpha 0x80 over opaque blue gives about 128 of red and leaves about 127 of blue. The
    // margin of 2 allows for rounding.
    EXPECT_NEAR(int(mixed >> 16 & 0xFF), 0x80, 2) << std::hex << mixed;
    EXPECT_NEAR(int(mixed & 0xFF), 0x7F, 2) << std::hex << mixed;
  });
}

TEST_F(PictureCommandsTest, AnEventPictureAndALeftCharacterShowInOneDissolve) {
  Picture("EV10000", 0xFF202020, 800);
  Picture("A000100", 0xFFC00000, 4);
  Picture("A000001", 0xFF00C000, 2);
  RunInGame([&] {
    GameScreen screen;
    // The character is composed on top of the event picture before anything is committed, so one
    // dissolve shows both.
    RunCommands(".GRP EV10000\n.CHL A000101\n");
    EXPECT_EQ(g_scene_records[kPictureRecord].mode, 2);
    EXPECT_EQ(g_scene_records[kLeftCharacterRecord].mode, 1);
    EXPECT_STREQ(g_scene_records[kLeftCharacterRecord].name, "A000101");
    EXPECT_EQ(Scene(17, 0), kBlack) << "nothing is shown before the dissolve";
    EXPECT_EQ(FramesOf(CommitPicture), 129u + 1);
    EXPECT_EQ(Scene(16, 0), 0xFF202020u);
    // The face is 2 wide here and covers 17 and 18, so the body is visible from 19.
    EXPECT_EQ(Scene(17, 0), 0xFF00C000u);
    EXPECT_EQ(Scene(19, 0), 0xFFC00000u);
    EXPECT_EQ(Client().pixels[19], 0xFFC00000u);

    // A character on the right takes over the picture record, with mode 3, and clears the left
    // one.
    RunCommands(".CHR A000101\n");
    EXPECT_EQ(g_scene_records[kPictureRecord].mode, 3);
    EXPECT_STREQ(g_scene_records[kPictureRecord].name, "A000101");
    EXPECT_EQ(g_scene_records[kLeftCharacterRecord].mode, 0);
    // The right place for A is 414 and the face covers 414 and 415, so 416 is the first column of
    // the body.
    EXPECT_EQ(Work(416, 0), 0xFFC00000u);
  });
}

TEST_F(PictureCommandsTest, TheFlashShowsWhiteCountTimesAndLeavesTheSceneWhite) {
  struct Case {
    const char* script;
    // White and black take turns for 7 frames each and white comes last, so a count of 3 gives 2 *
    // 3 - 1 = 5 runs. The last run is one longer because the scene itself stays white after the
    // flash. A count of 0 still turns the scene white, in one frame.
    std::vector<int> runs;  // frames white, black, white ... as the client showed them
  } cases[] = {
      {".FLS 3\n", {7, 7, 7, 7, 8}},
      {".PST N = 2\n.FLS N\n", {7, 7, 8}},
      {".FLS 1\n", {8}},
      {".FLS 0\n", {1}},
  };
  RunInGame([&] {
    for (const Case& c : cases) {
      GameScreen screen;
      PictureFlags = 0;
      std::vector<uint32_t> seen;
      int32_t above_the_screen = 0;
      OnFrame([&](uint64_t frame) {
        seen.push_back(Client().pixels[300 * 800 + 400]);
        // The flash counts as present when the root has a second child and that child comes after
        // the layers.
        if (support::ChildCount(g_window_root) == 2 && g_window_root->LastChild() != LayerRoot) ++above_the_screen;
        // A click is sent for every other frame. If the waits reacted to input, the runs would
        // come out shorter than 7.
        if (frame % 2 == 0) person.Clicks(0, frame + 1);  // the waits take no input
      });
      RunCommands(c.script);
      PumpFrame();  // shows the last frame's picture to the record
      OnFrame(nullptr);
      std::vector<int> runs;
      uint32_t last = 0;
      // The first entry shows the client before the command, so counting starts with the second.
      for (size_t i = 1; i < seen.size(); ++i) {
        if (runs.empty() || seen[i] != last) runs.push_back(0);
        ++runs.back();
        last = seen[i];
      }
      EXPECT_EQ(seen.size() > 1 ? seen[1] : 0, kWhite) << c.script;
      EXPECT_THAT(runs, ElementsAreArray(c.runs)) << c.script;
      EXPECT_EQ(Scene(0, 0), kWhite) << c.script;
      EXPECT_EQ(PictureFlags, uint32_t(kPlainScreen)) << c.script;
      EXPECT_EQ(support::ChildCount(g_window_root), 1) << c.script << ": the flash is gone";
      // The flash is missing in two of the recorded frames, the command's closing one and the
      // extra one pumped above. For .FLS 1 that is 9 records and 7 with the flash.
      EXPECT_EQ(above_the_screen, int32_t(seen.size()) - 2) << c.script;
    }
  });
}

TEST_F(PictureCommandsTest, TheEndingCurtainFallsIn52FramesThenTheRunReturnsToTheTitle) {
  game.Script("_start.txt", ".FLS 0\n.END\n.PST A = 1\n");
  RunInGame([&] {
    {
      GameScreen screen;
      // On a white scene the curtain's level can be read straight from the pixel.
      FillScene(kWhite);
      g_message_window->Show();
      MessageShown = 1;
      std::vector<uint32_t> seen, over_the_window;
      uint64_t ending_starts = 0;
      OnFrame([&](uint64_t frame) {
        seen.push_back(Client().pixels[300 * 800 + 400]);
        over_the_window.push_back(Client().pixels[500 * 800 + 400]);
        // The first frame in which the ending screen is up is kept, and 0 means that it has not
        // come yet.
        if (!ending_starts && ScreenShown()) ending_starts = frame;
      });
      const uint64_t start = Frame();
      // The click falls 60 frames into the wait of about 187. If it cut the wait short, the lower
      // bound on the frames below would fail.
      person.Clicks(0, start + 52 + 1 + 60);  // in the 3-second wait, which takes no input
      try {
        RunCommands(".END\n");
        ADD_FAILURE() << "END returned";
      } catch (const ScriptException& e) {
        // The command does not return: it leaves by an exception with code 0, while a menu request
        // gives code 1.
        EXPECT_EQ(e.code, 0);
      }
      OnFrame(nullptr);
      // 52 frames of the curtain, one with the window hidden, then the 3-second wait, before
      // the ending screen.
      ASSERT_NE(ending_starts, 0u);
      const uint64_t frames = ending_starts - 1 - start;
      // 3000 / 16 is 187 in whole numbers, so 240 or 241 frames are accepted. The spare one allows
      // for the rounding of the wait.
      EXPECT_GE(frames, 52u + 1 + 3000 / 16);
      EXPECT_LE(frames, 52u + 1 + 3000 / 16 + 1);
      ASSERT_GE(seen.size(), 53u);
      for (size_t i = 1; i <= 52; ++i) {
        // The grey falls by 5 a frame: 255 in the first, 250 in the second and 255 - 5 * 51 = 0 in
        // the 52nd.
        const uint32_t grey = 255 - uint32_t(5 * (i - 1));
        EXPECT_TRUE(NearGrey(seen[i], grey)) << i << ": " << std::hex << seen[i];
      }
      EXPECT_EQ(seen[1], kWhite);
      EXPECT_EQ(seen[52], kBlack);
      EXPECT_EQ(seen[53], kBlack);
      // The curtain falls over the message window too.
      EXPECT_NE(over_the_window[1], kBlack);
      // This pixel is in row 500, where the message window stands, and it has to go black together
      // with the scene.
      EXPECT_EQ(over_the_window[52], kBlack);
      EXPECT_FALSE(g_message_window->visible());
      EXPECT_EQ(MessageShown, 0);
      EXPECT_EQ(support::ChildCount(ScreenLayers[23]), 1) << "the curtain is gone";
    }
    // The inner scope has ended, so its screen is gone before the game runs a whole script. There
    // .END makes RunGame return 1 and no exception gets out.
    EXPECT_EQ(RunGame("_start.txt", 0), 1);
  });
}

TEST_F(PictureCommandsTest, AMenuRequestInATransitionLeavesNothingBehind) {
  Picture("EV10000", 0xFF336699, 800);
  struct Case {
    const char* script;
    // .GRP with an event picture only composes, so its dissolve has to be started by a commit. The
    // other commands run their transition themselves.
    bool commit;
    // The dissolve leaves the new picture in the scene even when it is cut off, while the other
    // transitions leave the scene as black as it was.
    uint32_t scene;  // what the scene holds after the request
  } cases[] = {
      {".GRP EV10000\n", true, 0xFF336699}, {".GRP WHITE\n", false, kBlack}, {".GRP BLACK\n", false, kBlack},
      {".FLS 3\n", false, kBlack},          {".END\n", false, kBlack},
  };
  RunInGame([&] {
    for (const Case& c : cases) {
      GameScreen screen;
      uint64_t frames = 0;
      OnFrame([&](uint64_t) {
        // The fifth frame falls inside every one of these transitions, even the quickest.
        if (++frames == 5) MenuRequest = 2;
      });
      try {
        RunCommands(c.script);
        if (c.commit) CommitPicture();
        ADD_FAILURE() << c.script << ": no request";
      } catch (const ScriptException& e) {
        EXPECT_EQ(e.code, 1) << c.script;
      }
      OnFrame(nullptr);
      EXPECT_EQ(Scene(400, 300), c.scene) << c.script;
      // One child in each place is the normal state. A second would be a picture, curtain or flash
      // that was not removed while the exception unwound.
      EXPECT_EQ(support::ChildCount(ScreenLayers[0]), 1) << c.script;
      EXPECT_EQ(support::ChildCount(ScreenLayers[23]), 1) << c.script;
      EXPECT_EQ(support::ChildCount(g_window_root), 1) << c.script;
    }
  });
}

TEST_F(PictureCommandsTest, SedChangesNothing) {
  RunInGame([&] {
    GameScreen screen;
    PictureFlags = 0;
    // The command must neither wait for a frame nor touch the picture flags.
    EXPECT_EQ(FramesOf([] { RunCommands(".SED\n"); }), 0u);
    EXPECT_EQ(PictureFlags, 0u);
  });
}

}  // namespace
