// The program's life cycle: the start sequence and its failures, the quit paths, an error in
// the game, the run loop, a second copy, the options and the font list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "base/exception.h"
#include "base/settings.h"
#include "entry/entry_fixture.h"
#include "entry/win_main.h"
#include "platform/call_log.h"
#include "platform/headless/audio_control.h"
#include "platform/headless/headless.h"
#include "platform/headless/input_control.h"
#include "platform/headless/windowing.h"
#include "platform/input.h"
#include "platform/instance_lock.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/sjis.h"
#include "platform/termination.h"
#include "platform/window.h"
#include "resources/resource_ids.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "sound/sound_device.h"

namespace entry_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const std::vector<std::string> kParts = {"surfaces", "display", "screen", "window object", "game", "fonts"};

std::vector<std::string> PartsLog(const std::vector<std::string>& log) { return support::CallLogOf(log, kParts); }

// The game's waits, as the game would run them: frames until something ends the run.
int32_t RunFrames(const char*, int32_t) {
  // The loop has no exit of its own, so the run ends only by an exception coming out of PumpFrame;
  // that is why no value is returned.
  for (;;) PumpFrame();
}

class LifeCycle : public EntryTest {
 protected:
  // With change set, the draw speed is switched through the menu during the run, which adds a
  // second box at the end.
  void RunWithAnUnwritableSettingsFile(bool change);
};

TEST_F(LifeCycle, StartsEveryPartInOrderAndStopsInReverse) {
  EXPECT_EQ(RunProgram(), 0);
  std::vector<std::string> log = plat::TakeCallLog();
  // ElementsAre compares the complete list in order, so an extra, missing or moved call to a part
  // fails the test. A new step in the start sequence needs its line here.
  EXPECT_THAT(PartsLog(log),
              ElementsAre("surfaces: clear registry", "display: dx version", "display: new 16",
                          "display: init 800x600x24 full=0 select=0 refresh=0 -> 0", "display: clear 0", "game: bgm 1",
                          "game: voice 1", "game: se 1", "game: message wait 2", "game: message skip 3", "screen: new",
                          "screen: back surface 800x600x16", "screen: cursor preset 0", "screen: skip 0 0",
                          "window object: new", "window object: attach", "window object: background FF000000",
                          "game: system picture", "fonts: enumerate 128", "game: reset system data",
                          "game: brand screen", "game: run _start.txt 0", "game: release snapshot",
                          "screen: release (adopted)", "display: restore mode", "display: delete"));
  EXPECT_THAT(DebugLines(), ElementsAre("DirectX=700\n", "Initial Start\n"));
  EXPECT_TRUE(std::filesystem::is_directory(InFolder("save")));
  EXPECT_EQ(Setting("SkipFrame"), "1");  // written back
  EXPECT_EQ(Setting("Options"), "");
  // The globals must be empty after WinMain returns, because a later run in the same process would
  // otherwise meet leftovers of this one.
  EXPECT_EQ(g_sources.system, nullptr);
  EXPECT_EQ(IsSoundEnabled(), 0);
  EXPECT_EQ(g_root_node, nullptr);
  EXPECT_EQ(g_screen, nullptr);
  EXPECT_EQ(plat::MainWindowHandle(), nullptr);
}

// What the menu shows while a run is going on.
TEST_F(LifeCycle, MenuDuringTheRunFollowsTheSettings) {
  WriteSettings("SkipFrame=8\r\nMessageWait=0\r\nMessageSkip=1\r\n");
  std::vector<uint32_t> states;
  parts->run_game = [&](const char*, int32_t) {
    // Looked up while the game runs, as the menu is part of the running program's state.
    EXPECT_EQ(plat::GetMenuState(g_main_menu, res::kCommandRewind), plat::kMenuNotFound) << "no item to grey";
    for (uint32_t id : {40003u, 40010u, 40011u, 40027u, 40028u, 40029u, 40007u, 40004u, 40020u, 40025u})
      states.push_back(plat::GetMenuState(g_main_menu, id) & (plat::kMfGrayed | plat::kMfChecked));
    return 0;
  };
  EXPECT_EQ(RunProgram(), 0);
  const uint32_t g = plat::kMfGrayed, c = plat::kMfChecked;
  EXPECT_THAT(states, ElementsAre(g, g, g, 0u, 0u, 0u, c, 0u, c, c));
  // The reload value is one less than the setting: SkipFrame=8 gives 7, and the default of 1 gives
  // the "skip 0 0" seen in the start sequence.
  EXPECT_EQ(SkipReload, 7);
  EXPECT_THAT(PartsLog(plat::TakeCallLog()), ::testing::Contains("screen: skip 7 7"));
}

struct StartFailure {
  const char* name;
  std::function<void(LifeCycle&)> arrange;
  const char* box;  // UTF-8 text the box must hold
  std::vector<std::string> parts_log;
};

TEST_F(LifeCycle, StartFailuresEndWithCodeOneAndTheirBox) {
  // These two calls come before anything can fail, so every case's log begins with them; the
  // version case ends right there.
  const std::vector<std::string> head = {"surfaces: clear registry", "display: dx version"};
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  const std::string init = "display: init 800x600x24 full=0 select=0 refresh=0 -> ";
  // The cases follow the start sequence, and each log shows how far it got. A device that was
  // never created needs no clean-up, while one whose Init failed with -7 is still restored and
  // deleted. Sound and input fail after the first clear, so their logs are alike and only the box
  // text tells them apart.
  const StartFailure cases[] = {
      {"DirectX 6", [](LifeCycle& t) { t.parts->dx_version = 0x600; },
       "このゲームをプレイするには DirectX7か、それ以上のバーションをインストールする必要があります。", head},
      {"no display device", [](LifeCycle& t) { t.parts->display_create_fails = true; },
       "ディスプレイの初期化に失敗しました。", with({"display: new 16 -> failed"})},
      {"display set-up", [](LifeCycle& t) { t.parts->display_init_result = -7; },
       "ディスプレイの初期化に失敗しました。",
       with({"display: new 16", init + "-7", "display: restore mode", "display: delete"})},
      {"sound set-up",
       [](LifeCycle&) {
         plat::headless::AudioFaults faults;
         // Fails the primary buffer, whose name the box must then contain.
         faults.primary_buffer = true;
         plat::headless::SetAudioFaults(faults);
       },
       "CreatePrimaryBuffer",
       with({"display: new 16", init + "0", "display: clear 0", "display: restore mode", "display: delete"})},
      {"input set-up", [](LifeCycle&) { plat::headless::SetOpenInputResult(plat::kInputErrOldVersion); }, "DirectInput",
       with({"display: new 16", init + "0", "display: clear 0", "display: restore mode", "display: delete"})},
  };
  for (const StartFailure& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProcessState();
    plat::headless::ResetAudio();
    // Takes back the input fault of an earlier pass, as ResetAudio does for the sound fault.
    plat::headless::ResetInput();
    parts = &support::InstallEntryStandIns();
    // Removed so that the check after the run speaks of this pass alone: a file found then was
    // written by the failed start.
    std::filesystem::remove(InFolder("quoral.ini"));
    c.arrange(*this);
    person.AnswersMessageBox(plat::kIdOk, c.box);
    EXPECT_EQ(RunProgram(), 1);
    // Taking the log also empties it, so the next case starts with a clean one.
    std::vector<std::string> log = plat::TakeCallLog();
    EXPECT_THAT(PartsLog(log), ElementsAreArray(c.parts_log));
    EXPECT_EQ(IsSoundEnabled(), 0);
    EXPECT_FALSE(std::filesystem::exists(InFolder("quoral.ini"))) << "no settings are written";
    EXPECT_EQ(g_root_node, nullptr);
    EXPECT_EQ(plat::MainWindowHandle(), nullptr);
  }
}

TEST_F(LifeCycle, AnInputFailureShowsOnlyTheInputBox) {
  plat::headless::SetOpenInputResult(plat::kInputErrOldVersion);
  person.AnswersMessageBox(plat::kIdOk, "DirectInput Initialize");
  EXPECT_EQ(RunProgram(), 1);
  std::vector<std::string> boxes = support::CallLogOf(plat::TakeCallLog(), {"msgbox"});
  // One box in all: the failure must not be reported a second time on the way out.
  ASSERT_EQ(boxes.size(), 1u);
}

TEST_F(LifeCycle, ConfirmedCloseQuitsWithCodeOneNoBoxAndTheSettingsInForce) {
  WriteSettings("SkipFrame=1\r\nMainVolume=70\r\n");
  parts->run_game = RunFrames;
  // The command comes two frames before the close request, so the new speed is in force when the
  // program quits; the 16 found in the file can only come from the menu, as the file began with 1.
  plat::headless::AtFrame(3, [] { plat::headless::ChooseMenuCommand(res::kCommandDrawSpeed16x); });  // draw speed 16
  plat::headless::AtFrame(5, [] { plat::PostMessage(plat::MainWindowHandle(), plat::kWmClose, 0, 0); });
  person.AnswersMessageBox(plat::kIdYes, "終了してもよろしいですか？");
  EXPECT_EQ(RunProgram(), 1);
  std::vector<std::string> boxes = support::CallLogOf(plat::TakeCallLog(), {"msgbox"});
  EXPECT_EQ(boxes.size(), 1u) << "only the close question";
  EXPECT_EQ(Setting("SkipFrame"), "16");
  // A value that nobody touched must survive the write-back too.
  EXPECT_EQ(Setting("MainVolume"), "70");
  std::vector<std::string> debug = DebugLines();
  // A confirmed close shares exit code 1 with a failure, so the missing error header is what shows
  // that it was handled as a quit.
  EXPECT_EQ(std::count(debug.begin(), debug.end(), "Exception Error:\n"), 0);
}

// A settings file over the size cap is read as the defaults and cannot be written back: the
// run ends with a debug line, and with a box when the player changed a setting (here the draw
// speed through the menu).
void LifeCycle::RunWithAnUnwritableSettingsFile(bool change) {
  // The comment line alone is one character longer than the cap, so the file is over it whatever
  // else it holds. The volume line behind it gives the file a real setting that is then not read.
  WriteSettings(";" + std::string(plat::kMaxProfileFileSize, 'x') + "\r\nMainVolume=70\r\n");
  // Measured before the run, to be compared with the size afterwards.
  const auto size = std::filesystem::file_size(InFolder("quoral.ini"));
  parts->run_game = RunFrames;
  if (change) plat::headless::AtFrame(3, [] { plat::headless::ChooseMenuCommand(40008); });
  plat::headless::AtFrame(5, [] { plat::PostMessage(plat::MainWindowHandle(), plat::kWmClose, 0, 0); });
  person.AnswersMessageBox(plat::kIdYes, "終了してもよろしいですか？");
  // Expected after the close question, since the settings are written back only once the run is
  // over.
  if (change) person.AnswersMessageBox(plat::kIdOk, "設定ファイルに書き込めませんでした。");
  EXPECT_EQ(RunProgram(), 1);
  // The count catches a box in the unchanged case as well as a missing one in the changed case.
  EXPECT_EQ(support::CallLogOf(plat::TakeCallLog(), {"msgbox"}).size(), change ? 2u : 1u);
  std::vector<std::string> debug = DebugLines();
  EXPECT_EQ(std::count_if(debug.begin(), debug.end(),
                          [](const std::string& line) { return line.starts_with("WriteSettingsFile: cannot write"); }),
            1);
  EXPECT_EQ(std::filesystem::file_size(InFolder("quoral.ini")), size) << "the file is left as it was";
}

TEST_F(LifeCycle, AFailedWriteBackOfUnchangedSettingsLeavesOnlyADebugLine) { RunWithAnUnwritableSettingsFile(false); }

TEST_F(LifeCycle, AFailedWriteBackOfTheSettingsThePlayerChangedIsShown) { RunWithAnUnwritableSettingsFile(true); }

// Started by a relative path, the program writes back the very file it read, although the
// current directory has become the program folder in between.
TEST_F(LifeCycle, ARelativeProgramPathWritesBackTheSettingsItRead) {
  WriteSettings("MainVolume=70\r\n");
  std::filesystem::path folder = std::filesystem::path(InFolder("quoral")).parent_path();
  // Moves to the parent of the program folder, so that the relative command line below leads to
  // the program. With the program in /t/run, the directory is /t and the path is run/quoral.
  std::filesystem::current_path(folder.parent_path());
  SetProcessCommandLine(folder.filename().string() + "/quoral");
  // WinMain is called directly because RunProgram would put its own command line in place of the
  // relative one.
  EXPECT_EQ(WinMain(nullptr, nullptr, ProcessCommandLine().c_str(), 1), 0);
  EXPECT_EQ(Setting("MainVolume"), "70");
  EXPECT_EQ(Setting("SkipFrame"), "1") << "written back beside the program";
  // Resolving run/quoral again from inside /t/run would lead to /t/run/run, so nothing of that
  // name may have appeared.
  EXPECT_FALSE(std::filesystem::exists(folder / folder.filename()));
}

TEST_F(LifeCycle, F12QuitsFromAnyWaitWithoutAQuestion) {
  parts->run_game = [](const char*, int32_t) -> int32_t {
    WaitInput(0, kWaitClick);
    // Reached only if WaitInput returns; the quit has to leave the wait without coming back to the
    // game.
    ADD_FAILURE() << "the wait ended";
    return 0;
  };
  person.HoldsKey(plat::kDikF12, 4);
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_TRUE(support::CallLogOf(plat::TakeCallLog(), {"msgbox"}).empty());
  // The key goes down for frame 4 and the program ends on that frame, with no further ones drawn
  // for a question.
  EXPECT_EQ(plat::headless::FrameCount(), 4u);
  EXPECT_EQ(Setting("SkipFrame"), "1");
}

// A termination signal ends the program as the orderly quit does: no question, the settings
// in force written, the orderly quit's exit code.
TEST_F(LifeCycle, ATerminationSignalQuitsLikeTheOrderlyQuitWithoutAQuestion) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    // Each signal gets its own fresh file, state and frame count, so the checks can't pass on what
    // the signal before it left.
    std::filesystem::remove(InFolder("quoral.ini"));
    ResetProcessState();
    plat::headless::Reset();
    WriteSettings("SkipFrame=1\r\nMainVolume=70\r\n");
    parts->run_game = [](const char*, int32_t) -> int32_t {
      WaitInput(0, kWaitClick);
      ADD_FAILURE() << "the wait ended";
      return 0;
    };
    plat::headless::AtFrame(3, [] { plat::headless::ChooseMenuCommand(40008); });  // draw speed 16
    // raise returns only after the handler has run, so the request is already noted when frame 5
    // goes on.
    plat::headless::AtFrame(5, [signal] { std::raise(signal); });
    EXPECT_EQ(RunProgram(), 1);
    EXPECT_TRUE(support::CallLogOf(plat::TakeCallLog(), {"msgbox"}).empty());
    // The signal arrives in frame 5, which leaves room for one more frame before the request is
    // noticed.
    EXPECT_LE(plat::headless::FrameCount(), 6u);
    EXPECT_EQ(Setting("SkipFrame"), "16");
    EXPECT_EQ(Setting("MainVolume"), "70");
    std::vector<std::string> debug = DebugLines();
    EXPECT_EQ(std::count(debug.begin(), debug.end(), "Exception Error:\n"), 0);
  }
  // The program's handlers are gone with it, and with them the request.
  struct sigaction now = {};
  // With a null new action, sigaction only reads the handler in force and changes nothing.
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  // A request that stayed set would end the next run in this process as soon as it was looked at.
  EXPECT_FALSE(plat::TerminationRequested());
}

TEST_F(LifeCycle, AnErrorInTheGameTearsEverythingDownBeforeItsBox) {
  WriteSettings("BgmVolume=33\r\n");
  parts->run_game = [](const char*, int32_t) -> int32_t {
    ThrowException("script\\scr_gui.cpp", 120, 0, "LoadImage: '%s' not found", "ev01");
  };
  std::string box;
  std::vector<std::string> log_at_box;
  // Starting values that fail the checks below, so that they can't pass if the handler is never
  // called.
  int32_t sound_at_box = -1;
  std::string settings_at_box;
  bool sources_at_box = true;
  // The handler receives the box that no scripted answer was set for, and takes a picture of the
  // program at that very moment. Checks made after RunProgram could not tell whether the clean-up
  // came before or after the box.
  plat::headless::SetUnexpectedHandler([&](const std::string& what) {
    box = what;
    // Peeked, not taken, so the log stays whole for whoever reads it next.
    log_at_box = plat::PeekCallLog();
    sound_at_box = IsSoundEnabled();
    settings_at_box = Setting("BgmVolume");
    sources_at_box = g_sources.system || g_sources.script || g_sources.sound;
  });
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_THAT(box, ::testing::HasSubstr("'翠風物語 Exception Error' 'Type: 0\r\nSource: script\\scr_gui.cpp\r\nLine: "
                                        "120\r\nPtr: 00000000\r\nMessage: LoadImage: 'ev01' not found'"));
  std::vector<std::string> tail = PartsLog(log_at_box);
  // Stops here if the log is shorter than five entries, since the next line steps back five from
  // its end.
  ASSERT_GE(tail.size(), 5u);
  EXPECT_THAT(std::vector<std::string>(tail.end() - 5, tail.end()),
              ElementsAre("game: run _start.txt 0", "game: release snapshot", "screen: release (adopted)",
                          "display: restore mode", "display: delete"));
  EXPECT_EQ(sound_at_box, 0);
  // The 33 in the file was also there before the run, so this shows that the settings are intact
  // when the box appears.
  EXPECT_EQ(settings_at_box, "33");
  EXPECT_FALSE(sources_at_box);
  std::vector<std::string> debug = DebugLines();
  EXPECT_THAT(std::vector<std::string>(debug.end() - 6, debug.end()),
              ElementsAre("Exception Error:\n", "    Type: 0\n", "  Source: script\\scr_gui.cpp\n", "    Line: 120\n",
                          "     Ptr: 00000000\n", " Message: LoadImage: 'ev01' not found\n"));
}

// The box keeps its message and names the program folder that was searched on a second line.
TEST_F(LifeCycle, AMissingArchiveShowsTheExceptionBox) {
  std::filesystem::remove(InFolder("system.saf"));
  // The canonical form has symbolic links resolved, which is how the box is expected to spell the
  // folder.
  std::string folder = std::filesystem::canonical(InFolder("")).string();
  person.AnswersMessageBox(plat::kIdOk,
                           "Message: ArchiveOpen: File not found '../data/system.saf'.\r\nProgram folder: " + folder);
  EXPECT_EQ(RunProgram(), 1);
  // The start has to stop at the archive, before the game is entered.
  EXPECT_THAT(PartsLog(plat::TakeCallLog()), ::testing::Not(::testing::Contains("game: run _start.txt 0")));
}

TEST_F(LifeCycle, AStrayScriptExceptionEndsLikeAnError) {
  // Thrown out of the game function itself, where no one is left to act on the request. The same
  // code 2 during the brand screen is simply dropped, as the next test shows.
  parts->run_game = [](const char*, int32_t) -> int32_t { throw ScriptException{2}; };
  person.AnswersMessageBox(plat::kIdOk, "Message: ScriptException 2");
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_THAT(PartsLog(plat::TakeCallLog()), ::testing::Contains("display: delete"));
  EXPECT_EQ(IsSoundEnabled(), 0);
  // Unlike a failed start, this end still writes the settings file.
  EXPECT_TRUE(std::filesystem::exists(InFolder("quoral.ini")));
}

TEST_F(LifeCycle, AMenuRequestDuringTheBrandScreenIsDropped) {
  parts->brand_screen = [] { throw ScriptException{2}; };
  EXPECT_EQ(RunProgram(), 0);
  std::vector<std::string> log = PartsLog(plat::TakeCallLog());
  EXPECT_THAT(log, ::testing::Contains("game: run _start.txt 0"));
}

TEST_F(LifeCycle, ALoadRequestDuringTheBrandScreenStartsWithThatLoad) {
  struct Case {
    int32_t code;
    // A load is passed as 2 plus the slot, so code 1 with slot 4 gives mode 6. Codes 0 and 3 are
    // no load requests and give the plain start, mode 0.
    int32_t first_mode;
  } cases[] = {{1, 2 + 4}, {0, 0}, {3, 0}};
  for (const Case& c : cases) {
    // Static, so the lambda below can read it without a capture; it is set anew on every pass
    // because a static is initialised only once.
    static int32_t code;
    code = c.code;
    parts->load_slot = 4;
    parts->brand_screen = [] { throw ScriptException{code}; };
    std::vector<int32_t> modes;
    parts->run_game = [&](const char*, int32_t mode) {
      modes.push_back(mode);
      return 0;
    };
    EXPECT_EQ(RunProgram(), 0) << c.code;
    EXPECT_THAT(modes, ElementsAre(c.first_mode)) << c.code;
  }
}

TEST_F(LifeCycle, RunLoopWritesItsLineForEachMode) {
  // Each result becomes the mode of the next call, and 0 ends the loop. The first call gets 0, so
  // the modes are 0, 1, 5, 2 and the final 0 is never passed on.
  std::vector<int32_t> results = {1, 5, 2, 0};
  std::vector<int32_t> modes;
  parts->run_game = [&](const char*, int32_t mode) {
    modes.push_back(mode);
    int32_t next = results.front();
    results.erase(results.begin());
    return next;
  };
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_THAT(modes, ElementsAre(0, 1, 5, 2));
  // Mode 1 writes the reset line, and from 2 upwards the number is the mode less 2: 5 gives 3 and
  // 2 gives 0.
  EXPECT_THAT(DebugLines(), ElementsAre("DirectX=700\n", "Initial Start\n", "Reset Start\n", "Load Start (number=3)\n",
                                        "Load Start (number=0)\n"));
}

TEST_F(LifeCycle, ASecondCopyEndsAtOnceWithoutAWindow) {
  // The test takes the lock itself and so plays the first copy.
  ASSERT_EQ(plat::AcquireInstanceLock("QUORAL"), plat::InstanceLock::kTaken);  // the first copy
  EXPECT_EQ(RunProgram(), 0);
  // Not a single call may be logged: the lock is tried before any part or box is touched.
  EXPECT_TRUE(plat::TakeCallLog().empty());
  EXPECT_EQ(plat::MainWindowHandle(), nullptr);
  // Released by hand, or the second run would be turned away as well and its 0 would prove
  // nothing.
  plat::ReleaseInstanceLock();
  EXPECT_EQ(RunProgram(), 0);  // and once it is gone, the program runs
}

// A lock that cannot be made (here: its folder is missing) is no reason to refuse the game.
TEST_F(LifeCycle, ALockThatCannotBeMadeLetsTheGameStartAndSaysSo) {
  setenv("QUORAL_LOCK_DIR", InFolder("no such folder").c_str(), 1);
  bool ran = false;
  parts->run_game = [&](const char*, int32_t) {
    ran = true;
    return 0;
  };
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_TRUE(ran);
  std::vector<std::string> debug = DebugLines();
  // Guards the access to debug[0] below.
  ASSERT_FALSE(debug.empty());
  EXPECT_THAT(debug[0], ::testing::StartsWith("Instance lock '"));
  EXPECT_THAT(debug[0], ::testing::HasSubstr("starting without it"));
}

TEST_F(LifeCycle, OptionsReachTheDevicesAndTheMenu) {
  WriteSettings("FullScreen=1\r\nRefreshRate=75\r\n");
  int32_t popups = -1;
  parts->run_game = [&](const char*, int32_t) {
    popups = plat::MenuItemCount(g_main_menu);
    return 0;
  };
  EXPECT_EQ(RunProgram("-W -S -D --SELDRIVER"), 0);
  std::vector<std::string> log = plat::TakeCallLog();
  // The command line wins over the file for the window mode, so FullScreen=1 still gives full=0,
  // while the refresh rate of 75 comes through from the file.
  EXPECT_THAT(PartsLog(log), ::testing::Contains("display: init 800x600x24 full=0 select=1 refresh=75 -> 0"));
  EXPECT_TRUE(support::CallLogOf(log, {"audio"}).empty()) << "silent: no audio device";
  EXPECT_EQ(popups, 3) << "the debug popup stays with option D";

  // Clears the options of the first run, so that the second menu is built without the debug popup.
  ResetProcessState();
  parts = &support::InstallEntryStandIns();
  parts->run_game = [&](const char*, int32_t) {
    popups = plat::MenuItemCount(g_main_menu);
    return 0;
  };
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(popups, 2);
}

TEST_F(LifeCycle, FullScreenDetachesTheMenuBarUnlessTheDeviceFellBack) {
  for (bool honoured : {true, false}) {
    SCOPED_TRACE(honoured);
    ResetProcessState();
    parts = &support::InstallEntryStandIns();
    parts->display_honours_full_screen = honoured;
    WriteSettings("FullScreen=1\r\n");
    bool attached = false;
    parts->run_game = [&](const char*, int32_t) {
      // Asked during the run, since the window no longer exists once RunProgram has returned.
      attached = plat::GetMenu(g_main_window) != nullptr;
      return 0;
    };
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(attached, !honoured);
    // The mode really reached is what gets saved: a device that stayed in a window turns the 1 in
    // the file into 0.
    EXPECT_EQ(Setting("FullScreen"), honoured ? "1" : "0");
    // Empties the log so that the second pass doesn't add to the first one's calls.
    plat::TakeCallLog();
  }
}

TEST_F(LifeCycle, FontListKeepsFixedPitchJapaneseTrueTypeFaces) {
  // Each entry is name, character set, pitch and font type, and each rejected one breaks a single
  // rule: the @ name, pitch 2, type 1, character set 0. The last has pitch 0x31, whose low two
  // bits are 1, so it counts as fixed pitch although the whole value is not 1.
  parts->fonts = {
      {plat::Utf8ToCp932(u8"ＭＳ ゴシック"), 128, 1, 4},
      {plat::Utf8ToCp932(u8"@ＭＳ ゴシック"), 128, 1, 4},
      {plat::Utf8ToCp932(u8"ＭＳ Ｐゴシック"), 128, 2, 4},
      {"Terminal", 128, 1, 1},
      {"Courier New", 0, 1, 4},
      {plat::Utf8ToCp932(u8"IPAゴシック"), 128, 0x31, 4},
  };
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_THAT(g_font_names, ElementsAre(plat::Utf8ToCp932(u8"ＭＳ ゴシック"), plat::Utf8ToCp932(u8"IPAゴシック")));
}

TEST_F(LifeCycle, WithoutGameOrDevicesFramesPassUntilTheQuit) {
  // Takes away what SetUp installed, so the program runs with neither game nor devices behind the
  // table.
  support::RemoveEntryStandIns();
  person.HoldsKey(plat::kDikF12, 10);
  EXPECT_EQ(RunProgram(), 1);
  // Frames still have to be counted in that state: the key comes at frame 10 and ends the run
  // there.
  EXPECT_EQ(plat::headless::FrameCount(), 10u);
  EXPECT_TRUE(support::CallLogOf(plat::TakeCallLog(), {"msgbox"}).empty());
}

}  // namespace
}  // namespace entry_test
