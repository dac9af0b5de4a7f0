// The game host: RunGame on small scripts through the real program, the results of the run's
// requests, the resumption of a save, the errors that stop a run before it starts, and the
// services the commands share.
#include "game/game_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "base/exception.h"
#include "base/settings.h"
#include "draw/screen_objects.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/message_window.h"
#include "game/sound_commands.h"
#include "pixel/dib_surface.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "support/game/harness.h"
#include "support/game/stand_ins/save_files.h"

namespace {

class GameHostTest : public support::GameTest {
 protected:
  void TearDown() override {
    stand_in::g_save_slots.clear();
    GameTest::TearDown();
  }

  bool SystemSaveWritten() const { return std::filesystem::exists(InFolder("save00.dat")); }

  // At the next frame, the request a menu command makes.
  void RequestAtNextFrame(int32_t request) {
    OnFrame([this, request](uint64_t) {
      MenuRequest = request;
      OnFrame(nullptr);
    });
  }
};

int32_t Variable(const char* name) { return VariableValue(name, -1); }

TEST_F(GameHostTest, AScriptRunsToItsEndThroughTheProgram) {
  struct Case {
    const char* script;
    int32_t page_16383;
  } cases[] = {
      {".PST A = 5\n.PST REPR = 1\n", 1},
      {".PST A = 5\n.PST REPR = 0\n", 0},
      {".PST A = 5\n", 0},
  };
  for (const Case& c : cases) {
    game.Script("_start.txt", c.script);
    std::filesystem::remove(InFolder("save00.dat"));
    EXPECT_EQ(RunProgram(), 0) << c.script;
    EXPECT_EQ(Variable("A"), 5) << c.script;
    EXPECT_EQ(IsPageRead(16383), c.page_16383) << c.script;
    EXPECT_TRUE(SystemSaveWritten()) << c.script;
  }
}

TEST_F(GameHostTest, AMissingScriptStopsTheProgramBeforeTheSystemSaveIsRead) {
  for (const char* missing : {"_start.txt", "iv.txt"}) {
    game.Script("_start.txt", ".PST A = 1\n");
    game.Remove(support::GameFolder::kScript, missing);
    person.AnswersMessageBox(plat::kIdOk, std::string("Script: file not found '") + missing + "'");
    EXPECT_EQ(RunProgram(), 1) << missing;
    EXPECT_FALSE(SystemSaveWritten()) << missing;
  }
}

TEST_F(GameHostTest, ARunTimeErrorStillWritesTheSystemSave) {
  game.Script("_start.txt", ".PST A = 1\n.JMP NOWHERE\n");
  person.AnswersMessageBox(plat::kIdOk, "Source: _start.txt\r\nLine: 3\r\n");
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
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text.get()), size), std::string(".PST A = 1\n", 12));
  });
}

TEST_F(GameHostTest, ALoadResumesAfterTheSavedPageWithTheSavedVariables) {
  game.Script("_start.txt", ".PST A = 1\n\n.PST B = 2\n");
  game.Script("other.txt", ".PST A = 1\n");
  stand_in::SaveSlot slot;
  slot.page = 1;
  slot.variables = {{"C", 5}};
  stand_in::g_save_slots[3] = slot;
  RunInGame([&] {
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
    int32_t result;
  } cases[] = {{1, 1}, {2, 2 + 6}, {3, 0}};
  RunInGame([&] {
    for (const Case& c : cases) {
      SetLoadSlot(6);
      RequestAtNextFrame(c.request);
      EXPECT_EQ(RunGame("_start.txt", 0), c.result) << c.request;
      EXPECT_EQ(MenuRequest, 0);
    }
  });
}

TEST_F(GameHostTest, ARunLeavesNothingOnTheWindow) {
  game.Script("_start.txt", ".PST A = 1\n");
  RunInGame([&] {
    EXPECT_EQ(RunGame("_start.txt", 0), 0);
    EXPECT_EQ(LayerRoot, nullptr);
    EXPECT_EQ(ScreenPicture, nullptr);
    EXPECT_EQ(ScreenSurface, nullptr);
    EXPECT_EQ(WorkPicture, nullptr);
    EXPECT_EQ(g_message_window, nullptr);
    EXPECT_EQ(g_window_root->FirstChild(), nullptr);
    support::ArgbImage client = Client();
    EXPECT_THAT(client.pixels, ::testing::Each(0xFF000000u));
  });
}

TEST_F(GameHostTest, TheQuitWritesTheSystemSaveBeforeTheProgramStops) {
  game.Script("_start.txt", ".PST A = 1\n");
  person.HoldsKey(plat::kDikF12);
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_TRUE(SystemSaveWritten());
}

TEST_F(GameHostTest, TheMessageWindowFrameIsTintedWithTheBaseColour) {
  RunInGame([&] {
    GameSettings settings;
    settings.BaseColor[0] = 0x12;
    settings.BaseColor[1] = 0x34;
    settings.BaseColor[2] = 0x56;
    settings.BaseColor[3] = 0x78;
    ApplyMessageWindowColor(settings);  // no window: nothing
    ScopedObject<GameMessageWindow> window(new GameMessageWindow(800, 200, 24, 40, 44, 16));
    g_message_window = window.get();
    ApplyMessageWindowColor(settings);
    g_message_window = nullptr;
    CanvasObject* frame = window->frame;
    uint32_t pixel = 0;
    std::memcpy(&pixel, frame->view().Row(100) + 4 * 400, 4);
    EXPECT_EQ(pixel, 0xFF123456u);  // the white frame part, masked to the colour
    EXPECT_EQ(frame->draw_params().flags, 0x810u);
    EXPECT_EQ(frame->draw_params().opacity, 0x78u);
  });
}

TEST_F(GameHostTest, TheGroupsMessagesResetTheSceneAndLoadScripts) {
  game.Script("_start.txt", ".PST A = 1\n");
  RunInGame([&] {
    GameScriptStateGroup group;
    static_assert(sizeof(group.OnMessage(0, 0, 0)) == sizeof(void*));
    std::unique_ptr<uint8_t[]> text(
        reinterpret_cast<uint8_t*>(group.OnMessage(0x5001, reinterpret_cast<intptr_t>("_start.txt"), 0)));
    EXPECT_STREQ(reinterpret_cast<char*>(text.get()), ".PST A = 1\n");

    EXPECT_EQ(group.OnMessage(0x5000, 0, 0), 1);
    EXPECT_EQ(group.OnMessage(0x5002, 0, 0), 0);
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
    EXPECT_EQ(nodes, 4);
  });
}

TEST_F(GameHostTest, SfsNamesAreUpperCasedAndKeptOnce) {
  GameScriptStateGroup group;
  for (const char* name : {"Alpha", "ALPHA", "beta", "alpha", "Beta2"}) group.AddSfsName(name);
  EXPECT_THAT(group.sfs_names, ::testing::ElementsAre("ALPHA", "BETA", "BETA2"));
}

TEST_F(GameHostTest, ResolveDataPathTellsWhetherTheSourceHoldsTheName) {
  game.File(support::GameFolder::kScript, "ev/EV10000.png", {1, 2, 3});
  RunInGame([&] {
    struct Case {
      const char* name;
      int32_t found;
      const char* out;
    } cases[] = {
        {"iv.txt", 1, "iv.txt"},           {"ev/EV10000.png", 1, "ev/EV10000.png"}, {"none.txt", 0, "unchanged"},
        {"ev/none.png", 0, "ev/none.png"}, {"ev\\none.png", 0, "ev\\none.png"},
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
  SettingsChanged = kChangedDisplaySpeed | kChangedTextSkip1;
  EXPECT_NO_THROW(FontChangedCheck(0));
  SettingsChanged |= kChangedFont;
  try {
    FontChangedCheck(0);
    ADD_FAILURE() << "no exception";
  } catch (const ScriptException& e) {
    EXPECT_EQ(e.code, 3);
  }
  SettingsChanged = 0;
}

}  // namespace
