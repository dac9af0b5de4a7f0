// The game host: RunGame on small scripts through the real program, the results of the run's
// requests, the resumption of a save, the errors that stop a run before it starts, and the
// services the commands share.
#include "game/game_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/exception.h"
#include "base/settings.h"
#include "draw/screen_objects.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/message_window.h"
#include "game/save_files.h"
#include "game/save_format.h"
#include "game/sound_commands.h"
#include "game/text_window.h"
#include "pixel/dib_surface.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "resources/resource_ids.h"
#include "script/debug_window.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "sound/sound_device.h"
#include "support/game/harness.h"

namespace {

// Fixture for tests at two depths. Some go through RunProgram and judge the exit code and the save
// file left on disk; others call RunGame inside RunInGame, where the globals can still be read
// after the run has ended. A hook set with OnFrame watches or steers a run from within, and tells
// the title from the run by ScreenShown or LayerRoot.
class GameHostTest : public support::GameTest {
 protected:
  // An empty system save file before a run is read as it is (the defaults stay), so a whole
  // one afterwards was written when the run ended.
  void EmptySystemSave() const { std::ofstream(InFolder("save00.dat"), std::ios::binary); }
  // True only for a run that ended with both name lists empty: the two bytes after the global
  // block are then the bare terminators of the lists. One SFS name or seen picture makes the file
  // longer and the result false. A missing file gives false as well, through the error code.
  bool SystemSaveWritten() const {
    std::error_code error;
    return std::filesystem::file_size(InFolder("save00.dat"), error) == kGlobalBlockSize + 2 && !error;
  }

  // At the next frame after the title, the request a menu command makes.
  void RequestAtNextFrame(int32_t request) {
    // The request is captured by value because the hook runs long after this method has returned.
    // It removes itself once it has fired, so a single request is made.
    OnFrame([this, request](uint64_t) {
      if (ScreenShown()) return;
      MenuRequest = request;
      OnFrame(nullptr);
    });
  }
};

// An unset variable reads as -1, which is how the tests show that a command did not run. It cannot
// be told from a variable that was set to -1.
int32_t Variable(const char* name) { return VariableValue(name, -1); }

TEST_F(GameHostTest, AScriptRunsToItsEndThroughTheProgram) {
  struct Case {
    const char* script;
    // Expected read flag of page 16383 after the run: it follows REPR, and stays 0 when the script
    // does not set REPR.
    int32_t page_16383;
  } cases[] = {
      {".PST A = 5\n.PST REPR = 1\n", 1},
      {".PST A = 5\n.PST REPR = 0\n", 0},
      {".PST A = 5\n", 0},
  };
  for (const Case& c : cases) {
    game.Script("_start.txt", c.script);
    // Back to zero bytes for each case; otherwise the file of the case before would satisfy
    // SystemSaveWritten.
    EmptySystemSave();
    SceneReplayMode = 1;  // a run never starts replaying: its PST commands set their variables
    EXPECT_EQ(RunProgram(), 0) << c.script;
    EXPECT_EQ(Variable("A"), 5) << c.script;
    EXPECT_EQ(IsPageRead(16383), c.page_16383) << c.script;
    EXPECT_TRUE(SystemSaveWritten()) << c.script;
    std::vector<uint8_t> saved;
    ASSERT_TRUE(plat::ReadWholeFile(InFolder("save00.dat"), saved, kGlobalBlockSize + 2));
    // The flag of page 16383 is the lowest bit of the last byte in the global block, so this
    // checks the file against what IsPageRead gave in memory.
    EXPECT_EQ(saved[kGlobalBlockSize - 1] & 1, c.page_16383) << c.script;
  }
}

// Both scripts are needed for a start. The evidence is the save file that is still empty
// afterwards, together with exit code 1 and a message box that names the script.
TEST_F(GameHostTest, AMissingScriptStopsTheProgramBeforeTheSystemSaveIsRead) {
  for (const char* missing : {"_start.txt", "iv.txt"}) {
    // Written again in each pass, since the first pass removes it; in the second pass only iv.txt
    // is missing.
    game.Script("_start.txt", ".PST A = 1\n");
    game.Remove(support::GameFolder::kScript, missing);
    person.AnswersMessageBox(plat::kIdOk, std::string("Script: file not found '") + missing + "'");
    EmptySystemSave();
    EXPECT_EQ(RunProgram(), 1) << missing;
    EXPECT_FALSE(SystemSaveWritten()) << missing;
  }
}

// Unlike a missing script, an unknown jump target is met when the run is already under way. The
// exit code is 1 in both cases, but here the end of the run still writes the save.
TEST_F(GameHostTest, ARunTimeErrorStillWritesTheSystemSave) {
  game.Script("_start.txt", ".PST A = 1\n.JMP NOWHERE\n");
  person.AnswersMessageBox(plat::kIdOk, "Source: _start.txt\r\nLine: 3\r\n");
  EmptySystemSave();
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_TRUE(SystemSaveWritten());
}

TEST_F(GameHostTest, LoadScriptTextNamesTheMissingFile) {
  game.Script("_start.txt", ".PST A = 1\n");
  RunInGame([&] {
    try {
      LoadScriptText("none.txt", nullptr);
      ADD_FAILURE() << "no error";
    } catch (const ExceptionHandle& e) {
      EXPECT_STREQ(e.source, "script\\scr_gui.cpp");
      EXPECT_EQ(e.line, 2625);
      EXPECT_EQ(e.type, 0);
      EXPECT_STREQ(e.message, "Script: file not found 'none.txt'");
    }
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> text = LoadScriptText("_start.txt", &size);
    // The size counts the terminating null: the text has 11 characters, so 12 bytes are compared.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text.get()), size), std::string(".PST A = 1\n", 12));
  });
}

// The empty line splits the script into two pages. The save names page 1, so the run starts behind
// it: A is not set, B is set by the second page, and C can only come from the save because no
// script mentions it.
TEST_F(GameHostTest, ALoadResumesAfterTheSavedPageWithTheSavedVariables) {
  game.Script("_start.txt", ".PST A = 1\n\n.PST B = 2\n");
  game.Script("other.txt", ".PST A = 1\n");
  ScriptVariableTable saved;
  saved.Set("C", 5);
  // Must have exactly this size, because the span given to BuildSlotFile has a fixed extent and a
  // vector of another length would break its precondition.
  std::vector<uint8_t> thumbnail(kThumbnailAreaSize);
  const SceneRecord records[kSceneRecordCount] = {};
  ASSERT_TRUE(plat::MakeDirectory(InFolder("save")));
  ASSERT_TRUE(plat::WriteFileAtomic(
      InFolder("save/save03.dat"),
      BuildSlotFile(SaveHeader{}, 1, std::span<const uint8_t, kThumbnailAreaSize>(thumbnail), records, saved)));
  RunInGame([&] {
    // A second argument of 2 or more asks for a load and holds the slot plus 2; file numbers start
    // at 1, so the argument 4 means slot 2 and save03.dat.
    EXPECT_EQ(RunGame("_start.txt", 2 + 2), 0);  // slot 2 is file 3
    EXPECT_EQ(Variable("A"), -1);
    EXPECT_EQ(Variable("B"), 2);
    EXPECT_EQ(Variable("C"), 5);
    EXPECT_EQ(CurrentPage, 1);

    // A missing file restores nothing: the variables start empty, the page stays.
    StartPage = -1;
    EXPECT_EQ(RunGame("other.txt", 2 + 6), 0);
    EXPECT_EQ(Variable("A"), 1);
    EXPECT_EQ(Variable("C"), -1);
  });
}

TEST_F(GameHostTest, ARequestInTheLastFrameOfARunIsMappedAsTheRunMapsIt) {
  game.Script("_start.txt", ".PST A = 1\n");
  struct Case {
    int32_t request;  // MenuRequest: 1 title, 2 load, 3 rewind
    // A load comes back in the form RunGame takes as its second argument: slot 6 gives 2 + 6 = 8.
    int32_t result;
  } cases[] = {{1, 1}, {2, 2 + 6}, {3, 0}};
  RunInGame([&] {
    for (const Case& c : cases) {
      // Set for all three requests, so the cases 1 and 3 also show that the slot does not leak
      // into their results.
      SetLoadSlot(6);
      RequestAtNextFrame(c.request);
      EXPECT_EQ(RunGame("_start.txt", 0), c.result) << c.request;
      // The run has to consume the request; one left pending would still be there for the next
      // run.
      EXPECT_EQ(MenuRequest, 0);
    }
  });
}

// The request arrives while .FLS is still holding the script, so the .PST behind it is not reached
// and A stays unset. The results are the same as for a request in the last frame.
TEST_F(GameHostTest, AMenuRequestDuringARunEndsItWithTheRequest) {
  game.Script("_start.txt", ".FLS 20\n.PST A = 1\n");
  struct Case {
    int32_t request;
    int32_t result;
  } cases[] = {{1, 1}, {2, 2 + 6}, {3, 0}};
  RunInGame([&] {
    for (const Case& c : cases) {
      SetLoadSlot(6);
      uint64_t frames = 0;
      OnFrame([&](uint64_t) {  // in the run, once the title is over
        // The count starts only when the title is gone, as the left side is tested first.
        // Comparing with exactly 3 makes the request once, so it is not raised again in later
        // frames.
        if (!ScreenShown() && ++frames == 3) MenuRequest = c.request;
      });
      EXPECT_EQ(RunGame("_start.txt", 0), c.result) << c.request;
      EXPECT_EQ(Variable("A"), -1) << c.request;
      EXPECT_EQ(g_window_root->FirstChild(), nullptr) << c.request;
      // The hook refers to this pass's frames and c, so it must be gone before they go out of
      // scope.
      OnFrame(nullptr);
    }
  });
}

TEST_F(GameHostTest, ARunLeavesNothingOnTheWindow) {
  game.Script("_start.txt", ".FLS 1\n");
  RunInGame([&] {
    EXPECT_EQ(RunGame("_start.txt", 0), 0);
    EXPECT_EQ(LayerRoot, nullptr);
    EXPECT_EQ(ScreenPicture, nullptr);
    EXPECT_EQ(ScreenSurface, nullptr);
    EXPECT_EQ(WorkPicture, nullptr);
    EXPECT_EQ(g_message_window, nullptr);
    EXPECT_EQ(g_window_root->FirstChild(), nullptr);
    // Checks the picture itself as well as the pointers: each pixel of the client area must be
    // opaque black again.
    support::ArgbImage client = Client();
    EXPECT_THAT(client.pixels, ::testing::Each(0xFF000000u));
  });
}

TEST_F(GameHostTest, ARunEndsWithEveryChannelStopped) {
  for (const char* name : {"bgm/M", "se/E1", "se/E2", "voice/V"}) game.Sound(name, 5.0);
  game.Script("_start.txt", ".WAV M\n.S1B E1\n.S2B E2\n.VOI V\n.SED\n.FLS 1\n");
  std::vector<int32_t> playing, after;
  RunInGame([&] {
    OnFrame([&](uint64_t) {
      // Only the first frame with a screen is sampled; without the empty() test, four more states
      // would be added per frame and ElementsAre would fail.
      if (LayerRoot && playing.empty())
        for (int32_t channel = 0; channel < 4; ++channel) playing.push_back(GetSoundChannelState(channel));
    });
    EXPECT_EQ(RunGame("_start.txt", 2 + 98), 0);
    OnFrame(nullptr);
    // Read while the program is still up, so the zeros come from the end of the run and not from
    // the shutdown of the program.
    for (int32_t channel = 0; channel < 4; ++channel) after.push_back(GetSoundChannelState(channel));
  });
  EXPECT_THAT(playing, ::testing::ElementsAre(1, 1, 1, 1));
  EXPECT_THAT(after, ::testing::ElementsAre(0, 0, 0, 0));
}

// Both items are greyed by the test before the run and again during the title, so finding them
// enabled at either point means that RunGame did it.
TEST_F(GameHostTest, TheRunEnablesBackToTitleAndLoadBeforeTheTitleAndAgainAfterIt) {
  game.Script("_start.txt", ".FLS 1\n");
  auto enabled = [] {
    return !(plat::GetMenuState(g_main_menu, res::kCommandBackToTitle) & plat::kMfGrayed) &&
           !(plat::GetMenuState(g_main_menu, res::kCommandLoad) & plat::kMfGrayed);
  };
  bool title_seen = false, during_title = false, during_run = false;
  RunInGame([&] {
    for (uint32_t id : {res::kCommandBackToTitle, res::kCommandLoad})
      plat::EnableMenuItem(g_main_menu, id, plat::kMfGrayed);
    OnFrame([&](uint64_t) {
      if (ScreenShown()) {
        // Must be read before the loop below greys the items, and only in the first title frame,
        // because later ones would see the test's own greying.
        if (!title_seen) during_title = enabled();
        title_seen = true;
        // Whatever the title leaves greyed, the run enables them again.
        for (uint32_t id : {res::kCommandBackToTitle, res::kCommandLoad})
          plat::EnableMenuItem(g_main_menu, id, plat::kMfGrayed);
      } else if (LayerRoot) {
        // Overwritten in each frame of the run, so the state in the last one decides.
        during_run = enabled();
      }
    });
    EXPECT_EQ(RunGame("_start.txt", 0), 0);
    OnFrame(nullptr);
  });
  EXPECT_TRUE(during_title);
  EXPECT_TRUE(during_run);
}

TEST_F(GameHostTest, ARunKeepsItsBacklogAndSeenPicturesOnlyWhileItLastsAndInTheSystemSave) {
  game.Picture("EV10000", support::SolidPicture(4, 4, 0xFF102030));
  // A save of the first page whose backlog holds one text; the run resumes after that page.
  ScriptVariableTable none;
  std::vector<uint8_t> thumbnail(kThumbnailAreaSize);
  const SceneRecord records[kSceneRecordCount] = {};
  std::vector<uint8_t> file =
      BuildSlotFile(SaveHeader{}, 1, std::span<const uint8_t, kThumbnailAreaSize>(thumbnail), records, none);
  const std::string text = "old text";
  // Puts the text and its terminating null in front of what BuildSlotFile wrote there, which turns
  // the empty backlog into a list of one entry.
  file.insert(file.begin() + kSlotListsOffset, text.c_str(), text.c_str() + text.size() + 1);
  // The leading newline makes an empty first page. The save stands on that page, so the commands
  // after it all run.
  game.Script("_start.txt", "\n.GRP EV10000\n.SFS NAME\n.FLS 1\n");
  ASSERT_TRUE(plat::MakeDirectory(InFolder("save")));
  ASSERT_TRUE(plat::WriteFileAtomic(InFolder("save/save01.dat"), file));
  std::vector<std::string> backlog_in_run, seen_in_run;
  RunInGame([&] {
    OnFrame([&](uint64_t) {
      if (!LayerRoot) return;
      // Copied in each frame because the lists are emptied when the run ends; the copies keep the
      // state of the last frame.
      backlog_in_run.assign(BacklogList.begin(), BacklogList.end());
      seen_in_run = SeenEventPictures;
    });
    EXPECT_EQ(RunGame("_start.txt", 2), 0);
    OnFrame(nullptr);
    EXPECT_TRUE(BacklogList.empty());
    EXPECT_TRUE(SeenEventPictures.empty());
  });
  EXPECT_THAT(backlog_in_run, ::testing::ElementsAre(text));
  // The picture EV10000 is recorded as EV1, not under its full name.
  EXPECT_THAT(seen_in_run, ::testing::ElementsAre("EV1"));
  std::vector<uint8_t> saved;
  ASSERT_TRUE(plat::ReadWholeFile(InFolder("save00.dat"), saved, 1 << 20));
  // Each list is a row of null-terminated names closed by an empty one, SFS names first: 5 + 1
  // bytes for NAME, then 4 + 1 for EV1, 11 in all. The length is passed because the literal holds
  // nulls.
  EXPECT_EQ(std::string(saved.begin() + kGlobalBlockSize, saved.end()), std::string("NAME\0\0EV1\0\0", 11));
}

TEST_F(GameHostTest, TheDebugVariableWindowClosesWithTheRun) {
  game.Script("_start.txt", ".FLS 1\n");
  bool open_in_run = false;
  RunInGame(
      [&] {
        OnFrame([&](uint64_t) {
          // Opens the window once, in the first frame that has a screen; later frames leave it
          // alone, so closing it is up to the run.
          if (!LayerRoot || open_in_run) return;
          ShowVariableWindow(1);
          open_in_run = DebugWindowOpen();
        });
        EXPECT_EQ(RunGame("_start.txt", 2 + 98), 0);
        OnFrame(nullptr);
        EXPECT_FALSE(DebugWindowOpen());
      },
      "-D");
  EXPECT_TRUE(open_in_run);
}

TEST_F(GameHostTest, TheQuitWritesTheSystemSaveBeforeTheProgramStops) {
  game.Script("_start.txt", ".PST A = 1\n");
  OnFrame([this](uint64_t frame) {  // once the brand and the title are over
    if (!ScreenShown()) person.HoldsKey(plat::kDikF12, frame);
  });
  EmptySystemSave();
  // A quit gives the same exit code as an error, so the save file has to show that the run was
  // ended in order.
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_TRUE(SystemSaveWritten());
}

TEST_F(GameHostTest, TheScreenIsBuiltForTheRunWithTheMessageWindowPlacedAndHidden) {
  game.Script("_start.txt", ".FLS 0\n");
  int32_t layers = 0;
  bool checked = false;
  RunInGame([&] {
    OnFrame([&](uint64_t) {
      if (checked || !LayerRoot) return;
      checked = true;
      for (Node* n = LayerRoot->FirstChild(); n; n = n->NextSibling()) ++layers;
      EXPECT_EQ(ScreenPicture->parent(), ScreenLayers[0]);
      EXPECT_EQ(ScreenPicture->source(), ScreenSurface);
      EXPECT_EQ(ScreenSurface->width(), 800);
      EXPECT_EQ(WorkPicture->height(), 600);
      EXPECT_EQ(PictureFlags, uint32_t(kPlainScreen));
      EXPECT_EQ(g_message_window->parent(), ScreenLayers[23]);
      EXPECT_FALSE(g_message_window->visible());
      EXPECT_EQ(g_message_window->x(), 0);
      // The window is 200 high, so at 400 it ends at the lower edge of the 600-line screen.
      EXPECT_EQ(g_message_window->y(), 400);
      EXPECT_EQ(g_message_window->base_delay, 10u);
      // The text inside the margins: 24 left, 40 right, 44 top, 16 bottom.
      EXPECT_EQ(g_message_window->text->x(), 24);
      EXPECT_EQ(g_message_window->text->y(), 44);
      // Gives a text area of 736 by 140.
      EXPECT_EQ(g_message_window->text->view().width(), 800 - 24 - 40);
      EXPECT_EQ(g_message_window->text->view().height(), 200 - 44 - 16);
    });
    RunGame("_start.txt", 0);
  });
  // Without this the test would pass when the hook never saw a screen, since none of the checks
  // inside it would have run.
  EXPECT_TRUE(checked);
  EXPECT_EQ(layers, 24);
}

TEST_F(GameHostTest, TheMessageWindowFrameIsTintedWithTheBaseColour) {
  RunInGame([&] {
    GameSettings settings;
    settings.BaseColor[0] = 0x12;
    settings.BaseColor[1] = 0x34;
    settings.BaseColor[2] = 0x56;
    // The first three values are red, green and blue and go into the pixels; the fourth becomes
    // the opacity of the drawing, 0x78, and leaves the pixel alpha alone.
    settings.BaseColor[3] = 0x78;
    ApplyMessageWindowColor(settings);  // no window: nothing
    ScopedObject<GameMessageWindow> window(new GameMessageWindow(800, 200, 24, 40, 44, 16));
    g_message_window = window.get();
    ApplyMessageWindowColor(settings);
    // The global does not own the window, so it is set only around the call and does not outlive
    // the scoped object.
    g_message_window = nullptr;
    CanvasObject* frame = window->frame;
    uint32_t pixel = 0;
    // The pixel at x 400, y 100, in the middle of the 800 by 200 frame, at 4 bytes per pixel.
    std::memcpy(&pixel, frame->view().Row(100) + 4 * 400, 4);
    EXPECT_EQ(pixel, 0xFF123456u);  // the white frame part, masked to the colour
    EXPECT_EQ(frame->draw_params().flags, 0x810u);
    EXPECT_EQ(frame->draw_params().opacity, 0x78u);

    // The frame part's own alpha comes through the mask.
    DibSurface half_clear(32);
    ASSERT_TRUE(half_clear.Create(800, 808));
    half_clear.FillRect(nullptr, 0x80FFFFFF);
    DibSurface* system = g_system_picture;
    g_system_picture = &half_clear;
    g_message_window = window.get();
    ApplyMessageWindowColor(settings);
    g_message_window = nullptr;
    // The global points to a local surface, so the real picture must be back before half_clear is
    // destroyed.
    g_system_picture = system;
    std::memcpy(&pixel, frame->view().Row(100) + 4 * 400, 4);
    // The mask keeps the source alpha: 0x80FFFFFF and 0xFF123456 give 0x80123456.
    EXPECT_EQ(pixel, 0x80123456u);
  });
}

TEST_F(GameHostTest, TheGroupsMessagesResetTheSceneAndLoadScripts) {
  game.Script("_start.txt", ".PST A = 1\n");
  RunInGame([&] {
    GameScriptStateGroup group;
    // Message 0x5001 returns a pointer through the result, so the result type must be as wide as
    // one. sizeof does not evaluate the call.
    static_assert(sizeof(group.OnMessage(0, 0, 0)) == sizeof(void*));
    // The caller owns the returned buffer and has to free it as an array.
    std::unique_ptr<uint8_t[]> text(
        reinterpret_cast<uint8_t*>(group.OnMessage(0x5001, reinterpret_cast<intptr_t>("_start.txt"), 0)));
    EXPECT_STREQ(reinterpret_cast<char*>(text.get()), ".PST A = 1\n");

    EXPECT_EQ(group.OnMessage(0x5000, 0, 0), 1);  // no window: only the sound
    EXPECT_EQ(group.OnMessage(0x5002, 0, 0), 0);

    // The reset closes a shown window at once, whatever its style, and keeps the style.
    GameScreen screen;
    g_message_window->style = kOpenFade;
    g_message_window->Show();
    const uint64_t frames = plat::headless::FrameCount();
    EXPECT_EQ(group.OnMessage(0x5000, 0, 0), 1);
    EXPECT_FALSE(g_message_window->visible());
    // An unchanged frame count proves that no closing fade was played, although the style asks for
    // one.
    EXPECT_EQ(plat::headless::FrameCount(), frames);
    EXPECT_EQ(g_message_window->style, uint32_t(kOpenFade));
  });
}

TEST_F(GameHostTest, CompiledNodesAreGameNodes) {
  game.Script("_start.txt", ".PST A = 1\n\n.SED\n");
  RunInGame([&] {
    GameScriptStateGroup group;
    group.Compile(".PST A = 1\n\n.SED\n", "_start.txt");
    int32_t nodes = 0;
    for (ScriptState* n = group.first_state(); n; n = n->next_state(), ++nodes)
      EXPECT_NE(dynamic_cast<GameScriptState*>(n), nullptr);
    // Three lines, one of them empty, compile to four nodes, so the count is not the number of
    // commands.
    EXPECT_EQ(nodes, 4);
  });
}

TEST_F(GameHostTest, SfsNamesAreUpperCasedAndKeptOnce) {
  GameScriptStateGroup group;
  for (const char* name : {"Alpha", "ALPHA", "beta", "alpha", "Beta2"}) group.AddSfsName(name);
  // Five names leave three: the case is folded before the comparison, and whole names are
  // compared, so BETA2 is kept beside BETA.
  EXPECT_THAT(group.sfs_names, ::testing::ElementsAre("ALPHA", "BETA", "BETA2"));
}

// For a name that is not found, the output depends on its form: a plain name leaves the string
// untouched, while one with a slash or backslash is still written out. The output pointer may be
// null when only the answer matters.
TEST_F(GameHostTest, ResolveDataPathTellsWhetherTheSourceHoldsTheName) {
  game.File(support::GameFolder::kScript, "ev/EV10000.png", {1, 2, 3});
  RunInGame([&] {
    struct Case {
      const char* name;
      int32_t found;
      const char* out;
    } cases[] = {
        {"iv.txt", 1, "iv.txt"},
        {"ev/EV10000.png", 1, "ev/EV10000.png"},
        {"none.txt", 0, "unchanged"},
        {"ev/none.png", 0, "ev/none.png"},
        {"ev\\none.png", 0, "ev\\none.png"},
        {"e\x95/none.png", 0, "e\x95/none.png"},  // a lead byte before the separator stands alone
    };
    for (const Case& c : cases) {
      std::string out = "unchanged";
      EXPECT_EQ(ResolveDataPath(g_sources.script, c.name, &out), c.found) << c.name;
      EXPECT_EQ(out, c.out) << c.name;
      EXPECT_EQ(ResolveDataPath(g_sources.script, c.name, nullptr), c.found) << c.name;
    }
  });
}

TEST_F(GameHostTest, TheFontCheckThrowsOnceTheFontChanged) {
  // Other changed settings alone must not throw; the font bit is then added to them, so the check
  // has to pick out its own bit.
  SettingsChanged = kChangedDisplaySpeed | kChangedTextSkip1;
  EXPECT_NO_THROW(FontChangedCheck(0));
  SettingsChanged |= kChangedFont;
  try {
    FontChangedCheck(0);
    ADD_FAILURE() << "no exception";
  } catch (const ScriptException& e) {
    EXPECT_EQ(e.code, 3);
  }
  // The flags are global and would carry over into later tests of the same process.
  SettingsChanged = 0;
}

}  // namespace
