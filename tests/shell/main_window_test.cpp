// The main window on the headless backend: the menu command table, the close question,
// activation, the full-screen bar rule and the switch between window and full screen. The frame
// step's requests and input are read back from their state; the hooks into the layers above
// record their calls.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/input.h"
#include "base/settings.h"
#include "platform/call_log.h"
#include "platform/headless/input_control.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "resources/resources.h"
#include "shell/app.h"
#include "shell/frame_step.h"
#include "shell/shell_hooks.h"
#include "support/harness.h"

namespace {

// What the hooks were asked, in order.
std::vector<std::string> g_calls;
// Returned by the save/load hook: -1 stands for a cancelled dialog, other values for the chosen
// slot.
int32_t g_dialog_answer = -1;

void Record(const std::string& what) { g_calls.push_back(what); }

void FillHooks() {
  g_shell_hooks = {};
  g_shell_hooks.restore_lost_surfaces = [] { Record("restore surfaces"); };
  g_shell_hooks.repaint_window_object = [] { Record("repaint"); };
  g_shell_hooks.save_load_dialog = [](int32_t mode) {
    Record("save/load " + std::to_string(mode));
    return g_dialog_answer;
  };
  g_shell_hooks.set_load_slot = [](int32_t s) { Record("load slot " + std::to_string(s)); };
  g_shell_hooks.show_variable_window = [](int32_t s) { Record("variables " + std::to_string(s)); };
  g_shell_hooks.flag_dialog = [] { Record("flag dialog"); };
  g_shell_hooks.sound_settings_dialog = [] { Record("sound dialog"); };
  g_shell_hooks.system_settings_dialog = [] { Record("system dialog"); };
  g_shell_hooks.player_name_dialog = [] { Record("name dialog"); };
  g_shell_hooks.set_message_wait = [](int32_t w) { Record("wait " + std::to_string(w)); };
  g_shell_hooks.set_message_skip = [](int32_t s) { Record("message skip " + std::to_string(s)); };
}

// Stands in for the display device. Only calls that change something are logged; the queries
// IsWindowed and PrimaryLost leave no entry, so the tests can compare the whole list.
class FakeDisplay : public DisplayLink {
 public:
  bool windowed = true, switch_fails = false, lost = false;
  std::vector<std::string> calls;
  bool IsWindowed() override { return windowed; }
  void SetFullScreen(int32_t full) override {
    calls.push_back("full " + std::to_string(full));
    // A failed switch is logged but leaves windowed as it was, so the App has to ask IsWindowed
    // afterwards to learn the outcome.
    if (!switch_fails) windowed = full == 0;
  }
  void Resume() override { calls.push_back("resume"); }
  void Suspend() override { calls.push_back("suspend"); }
  bool PrimaryLost() override { return lost; }
  void RestorePrimary() override {
    calls.push_back("restore primary");
    lost = false;
  }
};

class FakeScreen : public ScreenLink {
 public:
  // No command sets -1, so a SetSkip call that never came shows up.
  int32_t reload = -1, counter = -1;
  bool DrawsSoftwareCursor() override { return false; }
  void SetSkip(int32_t r, int32_t c) override {
    reload = r;
    counter = c;
  }
};

class MainWindowTest : public support::EngineTest {
 protected:
  // The hooks are filled before the window is pumped because the first paint already calls the
  // repaint hook. The list is cleared again after that paint, so a test sees only its own calls.
  void SetUp() override {
    EngineTest::SetUp();
    g_calls.clear();
    g_dialog_answer = -1;
    g_settings = ProcessSettings{};
    QuitRequested = MenuRequest = 0;
    AppActive = 1;
    SkipReload = SkipCounter = -1;
    g_input.char_pending = false;
    FillHooks();
    InitWindowSystem(nullptr);
    app = new App;
    menu = plat::LoadMenu(res::MainMenu());
    ASSERT_NE(app->CreateMainWindow(menu), nullptr);
    main = app->handle();
    Pump();  // the first paint
    g_calls.clear();
  }
  void TearDown() override {
    ShutdownWindowSystem();
    g_shell_hooks = {};
    EngineTest::TearDown();
  }
  // What the frame step's pump does with each message.
  void Pump() {
    plat::Message m;
    while (plat::PeekMessage(m, true)) {
      // A key that matches an accelerator is turned into its command here and must not be
      // dispatched as a key as well.
      if (!plat::TranslateAccelerator(main, &res::MainAccelerators(), m)) {
        plat::TranslateMessage(m);
        plat::DispatchMessage(m);
      }
    }
  }
  void Command(uint32_t id) {
    // Goes through the menu, so an item that is not there fails the test; a test that needs to get
    // past the menu sends kWmCommand itself.
    person.ChoosesMenuCommand(id);
    Pump();
  }
  // The popup is removed by position: 2 is the third, after the system and scenario popups.
  void RemoveDebugPopup() { plat::DeleteMenuAt(menu, 2); }

  App* app = nullptr;
  plat::Menu* menu = nullptr;
  plat::Window* main = nullptr;
  // The App is given pointers to these two. As members of the fixture they outlive the
  // ShutdownWindowSystem call in TearDown.
  FakeDisplay display;
  FakeScreen screen;
};

TEST_F(MainWindowTest, TheWindowHasItsClassCaptionMenuAndProgramWideSize) {
  EXPECT_EQ(plat::FindWindowByClass("QUORAL"), main);
  EXPECT_EQ(plat::GetMenu(main), menu);
  EXPECT_EQ(plat::MenuItemCount(menu), 3);
  EXPECT_EQ(plat::MenuItemText(menu, 0), SJIS(u8"システム"));
  EXPECT_EQ(plat::MenuItemText(menu, 1), SJIS(u8"シナリオ"));
  EXPECT_EQ(plat::MenuItemText(menu, 2), SJIS(u8"デバッグ"));
  EXPECT_EQ(app->window_class().style, plat::kCsHRedraw | plat::kCsVRedraw | plat::kCsOwnDc);
  EXPECT_EQ(app->window_class().background, plat::kBlackBrush);
  EXPECT_EQ(app->window_class().icon, res::kMainIcon);
  EXPECT_EQ(plat::ClientFramebuffer(main).width, 800);
}

TEST_F(MainWindowTest, DrawSpeedCommandsSetRadioSkipValuesAndSkipFrame) {
  app->set_screen(&screen);
  // The skip value is one less than SkipFrame: 8x gives 7 and 8. Automatic and normal speed both
  // skip 0 and differ only in SkipFrame, 0 against 1.
  struct Case {
    uint32_t id;
    int32_t skip, skip_frame;
  } cases[] = {{res::kCommandDrawSpeed2x, 1, 2},   {res::kCommandDrawSpeed4x, 3, 4},
               {res::kCommandDrawSpeed8x, 7, 8},   {res::kCommandDrawSpeed16x, 15, 16},
               {res::kCommandDrawSpeedAuto, 0, 0}, {res::kCommandDrawSpeedNormal, 0, 1}};
  for (const Case& c : cases) {
    g_calls.clear();
    Command(c.id);
    // The loop relies on the draw-speed ids being consecutive, with normal first and automatic
    // last. Exactly the chosen one may carry the mark.
    for (uint32_t id = res::kCommandDrawSpeedNormal; id <= res::kCommandDrawSpeedAuto; ++id)
      EXPECT_EQ(plat::GetMenuState(menu, id), id == c.id ? uint32_t(plat::kMfChecked) : 0u) << c.id << " " << id;
    EXPECT_EQ(screen.reload, c.skip);
    EXPECT_EQ(screen.counter, c.skip);
    EXPECT_EQ(g_settings.SkipFrame, c.skip_frame);
    EXPECT_EQ(SkipReload, c.skip);
    EXPECT_EQ(SkipCounter, c.skip);
    EXPECT_TRUE(g_calls.empty());
  }
}

TEST_F(MainWindowTest, MessageSpeedCommandsSetRadioAndTheGamesValues) {
  // The first and last ids bound the radio group. The wait falls from 3 to 0 as the speed rises;
  // for skipping, 0 means off, and 4 down to 1 go from slow to fastest.
  struct Case {
    uint32_t id, first, last;
    std::string call;
  } cases[] = {
      {res::kCommandMessageWaitSlow, res::kCommandMessageWaitSlow, res::kCommandMessageWaitFastest, "wait 3"},
      {res::kCommandMessageWaitNormal, res::kCommandMessageWaitSlow, res::kCommandMessageWaitFastest, "wait 2"},
      {res::kCommandMessageWaitFast, res::kCommandMessageWaitSlow, res::kCommandMessageWaitFastest, "wait 1"},
      {res::kCommandMessageWaitFastest, res::kCommandMessageWaitSlow, res::kCommandMessageWaitFastest, "wait 0"},
      {res::kCommandMessageSkipOff, res::kCommandMessageSkipOff, res::kCommandMessageSkipFastest, "message skip 0"},
      {res::kCommandMessageSkipSlow, res::kCommandMessageSkipOff, res::kCommandMessageSkipFastest, "message skip 4"},
      {res::kCommandMessageSkipNormal, res::kCommandMessageSkipOff, res::kCommandMessageSkipFastest, "message skip 3"},
      {res::kCommandMessageSkipFast, res::kCommandMessageSkipOff, res::kCommandMessageSkipFastest, "message skip 2"},
      {res::kCommandMessageSkipFastest, res::kCommandMessageSkipOff, res::kCommandMessageSkipFastest,
       "message skip 1"}};
  for (const Case& c : cases) {
    g_calls.clear();
    Command(c.id);
    EXPECT_EQ(g_calls, (std::vector<std::string>{c.call}));
    for (uint32_t id = c.first; id <= c.last; ++id)
      EXPECT_EQ(plat::GetMenuState(menu, id) == plat::kMfChecked, id == c.id) << c.id;
  }
  EXPECT_EQ(plat::GetMenuState(menu, res::kCommandMessageWaitFastest),
            uint32_t(plat::kMfChecked));  // each group keeps its own mark
}

TEST_F(MainWindowTest, RequestAndDialogCommandsReachTheirHooks) {
  Command(res::kCommandBackToTitle);
  EXPECT_EQ(MenuRequest, 1);
  Command(res::kCommandShowFlags);
  Command(res::kCommandSoundSettings);
  Command(res::kCommandSystemSettings);
  Command(res::kCommandPlayerName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"flag dialog", "sound dialog", "system dialog", "name dialog"}));
  // With an empty table the commands must do nothing instead of calling through an empty hook.
  g_shell_hooks = {};
  for (uint32_t id : {40003u, 40010u, 40011u, 40014u, 40027u, 40028u, 40029u}) Command(id);  // empty: nothing
}

TEST_F(MainWindowTest, SaveShowsItsBoxOnlyForASlotAndLoadRequestsTheChosenSlot) {
  // The answer is still -1 from SetUp. No box is scripted, as none may appear without a slot.
  Command(res::kCommandSave);  // cancelled
  g_dialog_answer = 4;
  person.AnswersMessageBox(plat::kIdOk, "セーブしました");
  Command(res::kCommandSave);
  EXPECT_EQ(MenuRequest, 0);
  Command(res::kCommandLoad);
  EXPECT_EQ(MenuRequest, 2);
  MenuRequest = 0;
  g_dialog_answer = -1;
  Command(res::kCommandLoad);  // cancelled: nothing
  EXPECT_EQ(MenuRequest, 0);
  // Mode 0 is saving and mode 1 loading. The slot is passed on once, by the load that was not
  // cancelled; saving to slot 4 sets no load slot.
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"save/load 0", "save/load 0", "save/load 1", "load slot 4", "save/load 1"}));
}

TEST_F(MainWindowTest, RewindAsksButNeverEndsTheRun) {
  person.AnswersMessageBox(plat::kIdYes, "シナリオを少し戻ります。よろしいですか？");
  person.PressesWindowKey('Z', plat::kModCtrl);
  Pump();
  person.AnswersMessageBox(plat::kIdNo, "確認");
  person.PressesWindowKey('Z', plat::kModCtrl);
  Pump();
  // Yes and No end alike: the question is asked, but request 3, which the frame step would accept,
  // is not set.
  EXPECT_EQ(MenuRequest, 0);  // no MenuRequest 3
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(MainWindowTest, VariableWindowCommandTogglesWithTheCheckMark) {
  Command(res::kCommandShowVariables);
  EXPECT_EQ(plat::GetMenuState(menu, res::kCommandShowVariables), uint32_t(plat::kMfChecked));
  Command(res::kCommandShowVariables);
  EXPECT_EQ(plat::GetMenuState(menu, res::kCommandShowVariables), 0u);
  plat::EnableMenuItem(menu, res::kCommandShowVariables, plat::kMfGrayed);
  // A message sent straight to the window gets past the menu, so the handler itself has to look at
  // the item's state.
  plat::SendMessage(main, plat::kWmCommand, res::kCommandShowVariables, 0);  // grey and unchecked: nothing
  EXPECT_EQ(g_calls, (std::vector<std::string>{"variables 1", "variables 0"}));
}

TEST_F(MainWindowTest, CloseAnsweredNoChangesNothingAndYesRequestsTheQuit) {
  person.AnswersMessageBox(plat::kIdNo, "終了してもよろしいですか？");
  plat::PostMessage(main, plat::kWmClose, 0, 0);
  Pump();
  EXPECT_TRUE(plat::IsWindow(main));
  EXPECT_EQ(QuitRequested, 0);
  person.AnswersMessageBox(plat::kIdYes, "終了");
  Command(res::kCommandQuit);  // the menu item asks the same question
  // Yes only raises the flag. The window stays, and it is the frame step that ends the program by
  // throwing on QuitRequested.
  EXPECT_EQ(QuitRequested, 1);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(plat::IsWindow(main));
  auto log = plat::TakeCallLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "msgbox: YesNo '終了' '終了してもよろしいですか？' -> No"), log.end());
}

TEST_F(MainWindowTest, WithoutTheDebugOptionTwoPopupsButTheKeysStillWork) {
  RemoveDebugPopup();
  app->set_display(&display);
  EXPECT_EQ(plat::MenuItemCount(menu), 2);
  // The scripted person reports an item it cannot reach as a test failure, and the macro turns
  // that expected failure into a pass.
  EXPECT_NONFATAL_FAILURE(person.ChoosesMenuCommand(res::kCommandShowVariables), "not reachable");
  EXPECT_NONFATAL_FAILURE(person.ChoosesMenuCommand(res::kCommandShowFlags), "not reachable");
  // The accelerators come from their own table, not from the menu, so removing the popup does not
  // take the keys away.
  person.PressesWindowKey(plat::kVkReturn, plat::kModAlt);
  Pump();
  EXPECT_FALSE(display.windowed);
  person.AnswersMessageBox(plat::kIdYes, "確認");
  person.PressesWindowKey('Z', plat::kModCtrl);
  person.PressesWindowKey(plat::kVkF10);  // default handling only
  Pump();
  EXPECT_EQ(MenuRequest, 0);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(MainWindowTest, ToggleFullScreenMovesTheBarAndAFailedSwitchKeepsIt) {
  // The result tells only whether there is a display to switch: 0 without one, 1 even for the
  // failed switch further down.
  EXPECT_EQ(app->ToggleFullScreen(), 0);  // no display device
  app->set_display(&display);
  EXPECT_EQ(app->ToggleFullScreen(), 1);
  EXPECT_FALSE(display.windowed);
  EXPECT_EQ(plat::GetMenu(main), nullptr);
  EXPECT_EQ(app->ToggleFullScreen(), 1);
  EXPECT_TRUE(display.windowed);
  // The same menu comes back, so full screen detaches the bar without destroying it.
  EXPECT_EQ(plat::GetMenu(main), menu);
  display.switch_fails = true;
  // After the failed switch the display still says windowed, and the bar has to follow that
  // answer, not the mode that was asked for.
  EXPECT_EQ(app->ToggleFullScreen(), 1);
  EXPECT_TRUE(display.windowed);
  EXPECT_EQ(plat::GetMenu(main), menu);
  EXPECT_EQ(display.calls, (std::vector<std::string>{"full 1", "full 0", "full 1"}));
}

TEST_F(MainWindowTest, InFullScreenTheBarFollowsThePointerAtTheTopEdge) {
  app->set_display(&display);
  auto move_to = [&](int32_t y) {
    plat::PostMessage(main, plat::kWmMouseMove, 0, plat::MakeLParam(100, y));
    Pump();
    return plat::GetMenu(main) != nullptr;
  };
  EXPECT_TRUE(move_to(300));  // in a window the bar never moves
  EXPECT_TRUE(move_to(0));
  app->ToggleFullScreen();
  // The bar shows for a y of 0 or 1 and hides from 2 on. The limit is the same in both directions:
  // 2 hides a bar that is showing, 1 brings back a hidden one.
  EXPECT_FALSE(move_to(300));
  EXPECT_TRUE(move_to(1));
  EXPECT_TRUE(move_to(0));
  EXPECT_FALSE(move_to(2));
  EXPECT_TRUE(move_to(0));
  EXPECT_FALSE(move_to(500));
}

TEST_F(MainWindowTest, ActivationFollowsTheAppAndRestoresALostDisplay) {
  // Input set up as the program does, so that each acquisition shows in the call log.
  plat::headless::ResetInput();
  InputConfig config;
  config.window = main;
  config.game_keys = kGameKeyTable;
  config.width = 800;
  config.height = 600;
  ASSERT_EQ(InitInput(config), 1);
  // The hook writes to the platform's call log instead of g_calls, so that its place between the
  // keyboard acquisitions can be seen.
  g_shell_hooks.restore_lost_surfaces = [] { plat::LogCall("hook", "restore surfaces"); };
  plat::TakeCallLog();
  // The keyboard's acquisitions and the restore hook, in order.
  auto steps = [] {
    std::vector<std::string> out;
    for (const std::string& line : plat::TakeCallLog()) {
      if (line.rfind("input: acquire keyboard", 0) == 0) out.push_back("acquire");
      if (line.rfind("hook: ", 0) == 0) out.push_back(line.substr(6));
    }
    return out;
  };
  using Steps = std::vector<std::string>;

  app->set_display(&display);
  display.lost = true;
  // The primary is marked lost already here, yet going inactive only suspends; the restoring waits
  // for the return.
  plat::SendMessage(main, plat::kWmActivateApp, 0, 0);
  EXPECT_EQ(app->active(), 0);
  EXPECT_EQ(AppActive, 0);
  EXPECT_EQ(steps(), (Steps{"acquire"}));
  plat::SendMessage(main, plat::kWmActivateApp, 1, 0);
  EXPECT_EQ(app->active(), 1);
  EXPECT_EQ(AppActive, 1);
  EXPECT_EQ(steps(), (Steps{"acquire", "restore surfaces", "acquire"}));
  plat::SendMessage(main, plat::kWmActivate, 2, 0);
  EXPECT_EQ(steps(), (Steps{"acquire"}));
  plat::SendMessage(main, plat::kWmActivate, 0, 0);  // deactivation: default handling
  EXPECT_EQ(steps(), Steps{});
  // The display calls all come from kWmActivateApp. The two kWmActivate messages add none, though
  // the one with a nonzero wparam acquires the keyboard.
  EXPECT_EQ(display.calls, (std::vector<std::string>{"suspend", "resume", "restore primary"}));
}

TEST_F(MainWindowTest, CharactersGoToInputAndPaintingRepaintsTheDrawing) {
  plat::PostMessage(main, plat::kWmChar, 0x82, 0);
  plat::InvalidateWindow(main);
  Pump();  // the paint comes once the queue is empty
  EXPECT_TRUE(g_input.char_pending);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"repaint"}));
}

}  // namespace
