// The main window on the headless backend: the menu command table, the close question,
// activation, the full-screen bar rule and the switch between window and full screen.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "platform/call_log.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "resources/resources.h"
#include "shell/app.h"
#include "shell/shell_hooks.h"
#include "support/harness.h"

namespace {

// What the hooks were asked, in order.
std::vector<std::string> g_calls;
int32_t g_dialog_answer = -1;

void Record(const std::string& what) { g_calls.push_back(what); }

void FillHooks() {
  g_shell_hooks = {};
  g_shell_hooks.set_quit_requested = [] { Record("quit"); };
  g_shell_hooks.set_menu_request = [](int32_t r) { Record("request " + std::to_string(r)); };
  g_shell_hooks.set_app_active = [](int32_t a) { Record("active " + std::to_string(a)); };
  g_shell_hooks.set_skip_counters = [](int32_t r, int32_t c) {
    Record("skip " + std::to_string(r) + " " + std::to_string(c));
  };
  g_shell_hooks.acquire_input = [] { Record("acquire"); };
  g_shell_hooks.inject_input = [](uintptr_t ch, intptr_t) { Record("char " + std::to_string(ch)); };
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

class FakeDisplay : public DisplayLink {
 public:
  bool windowed = true, switch_fails = false, lost = false;
  std::vector<std::string> calls;
  bool IsWindowed() override { return windowed; }
  void SetFullScreen(int32_t full) override {
    calls.push_back("full " + std::to_string(full));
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
  int32_t reload = -1, counter = -1;
  bool DrawsSoftwareCursor() override { return false; }
  void SetSkip(int32_t r, int32_t c) override {
    reload = r;
    counter = c;
  }
};

class MainWindowTest : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_calls.clear();
    g_dialog_answer = -1;
    g_settings = ProcessSettings{};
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
      if (!plat::TranslateAccelerator(main, &res::MainAccelerators(), m)) {
        plat::TranslateMessage(m);
        plat::DispatchMessage(m);
      }
    }
  }
  void Command(uint32_t id) {
    person.ChoosesMenuCommand(id);
    Pump();
  }
  void RemoveDebugPopup() { plat::DeleteMenuAt(menu, 2); }

  App* app = nullptr;
  plat::Menu* menu = nullptr;
  plat::Window* main = nullptr;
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
  EXPECT_EQ(app->window_class().icon, 103);
  EXPECT_EQ(plat::ClientFramebuffer(main).width, 800);
}

TEST_F(MainWindowTest, DrawSpeedCommandsSetRadioSkipValuesAndSkipFrame) {
  app->set_screen(&screen);
  struct Case {
    uint32_t id;
    int32_t skip, skip_frame;
  } cases[] = {{40005, 1, 2}, {40006, 3, 4}, {40007, 7, 8}, {40008, 15, 16}, {40009, 0, 0}, {40004, 0, 1}};
  for (const Case& c : cases) {
    g_calls.clear();
    Command(c.id);
    for (uint32_t id = 40004; id <= 40009; ++id)
      EXPECT_EQ(plat::GetMenuState(menu, id), id == c.id ? uint32_t(plat::kMfChecked) : 0u) << c.id << " " << id;
    EXPECT_EQ(screen.reload, c.skip);
    EXPECT_EQ(screen.counter, c.skip);
    EXPECT_EQ(g_settings.SkipFrame, c.skip_frame);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"skip " + std::to_string(c.skip) + " " + std::to_string(c.skip)}));
  }
}

TEST_F(MainWindowTest, MessageSpeedCommandsSetRadioAndTheGamesValues) {
  struct Case {
    uint32_t id, first, last;
    std::string call;
  } cases[] = {{40017, 40017, 40020, "wait 3"},         {40018, 40017, 40020, "wait 2"},
               {40019, 40017, 40020, "wait 1"},         {40020, 40017, 40020, "wait 0"},
               {40021, 40021, 40025, "message skip 0"}, {40022, 40021, 40025, "message skip 4"},
               {40023, 40021, 40025, "message skip 3"}, {40024, 40021, 40025, "message skip 2"},
               {40025, 40021, 40025, "message skip 1"}};
  for (const Case& c : cases) {
    g_calls.clear();
    Command(c.id);
    EXPECT_EQ(g_calls, (std::vector<std::string>{c.call}));
    for (uint32_t id = c.first; id <= c.last; ++id)
      EXPECT_EQ(plat::GetMenuState(menu, id) == plat::kMfChecked, id == c.id) << c.id;
  }
  EXPECT_EQ(plat::GetMenuState(menu, 40020), uint32_t(plat::kMfChecked));  // each group keeps its own mark
}

TEST_F(MainWindowTest, RequestAndDialogCommandsReachTheirHooks) {
  Command(40003);
  Command(40014);
  Command(40027);
  Command(40028);
  Command(40029);
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"request 1", "flag dialog", "sound dialog", "system dialog", "name dialog"}));
  g_shell_hooks = {};
  for (uint32_t id : {40003u, 40010u, 40011u, 40014u, 40027u, 40028u, 40029u}) Command(id);  // empty: nothing
}

TEST_F(MainWindowTest, SaveShowsItsBoxOnlyForASlotAndLoadRequestsTheChosenSlot) {
  Command(40010);  // cancelled
  g_dialog_answer = 4;
  person.AnswersMessageBox(plat::kIdOk, "セーブしました");
  Command(40010);
  Command(40011);
  g_dialog_answer = -1;
  Command(40011);  // cancelled: nothing
  EXPECT_EQ(g_calls, (std::vector<std::string>{"save/load 0", "save/load 0", "save/load 1", "load slot 4", "request 2",
                                               "save/load 1"}));
}

TEST_F(MainWindowTest, RewindAsksButNeverEndsTheRun) {
  person.AnswersMessageBox(plat::kIdYes, "シナリオを少し戻ります。よろしいですか？");
  person.PressesWindowKey('Z', plat::kModCtrl);
  Pump();
  person.AnswersMessageBox(plat::kIdNo, "確認");
  person.PressesWindowKey('Z', plat::kModCtrl);
  Pump();
  EXPECT_TRUE(g_calls.empty());  // no MenuRequest 3
}

TEST_F(MainWindowTest, VariableWindowCommandTogglesWithTheCheckMark) {
  Command(40013);
  EXPECT_EQ(plat::GetMenuState(menu, 40013), uint32_t(plat::kMfChecked));
  Command(40013);
  EXPECT_EQ(plat::GetMenuState(menu, 40013), 0u);
  plat::EnableMenuItem(menu, 40013, plat::kMfGrayed);
  plat::SendMessage(main, plat::kWmCommand, 40013, 0);  // grey and unchecked: nothing
  EXPECT_EQ(g_calls, (std::vector<std::string>{"variables 1", "variables 0"}));
}

TEST_F(MainWindowTest, CloseAnsweredNoChangesNothingAndYesRequestsTheQuit) {
  person.AnswersMessageBox(plat::kIdNo, "終了してもよろしいですか？");
  plat::PostMessage(main, plat::kWmClose, 0, 0);
  Pump();
  EXPECT_TRUE(plat::IsWindow(main));
  EXPECT_TRUE(g_calls.empty());
  person.AnswersMessageBox(plat::kIdYes, "終了");
  Command(40000);  // the menu item asks the same question
  EXPECT_EQ(g_calls, (std::vector<std::string>{"quit"}));
  EXPECT_TRUE(plat::IsWindow(main));
  auto log = plat::TakeCallLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "msgbox: YesNo '終了' '終了してもよろしいですか？' -> No"), log.end());
}

TEST_F(MainWindowTest, WithoutTheDebugOptionTwoPopupsButTheKeysStillWork) {
  RemoveDebugPopup();
  app->set_display(&display);
  EXPECT_EQ(plat::MenuItemCount(menu), 2);
  EXPECT_NONFATAL_FAILURE(person.ChoosesMenuCommand(40013), "not reachable");
  EXPECT_NONFATAL_FAILURE(person.ChoosesMenuCommand(40014), "not reachable");
  person.PressesWindowKey(plat::kVkReturn, plat::kModAlt);
  Pump();
  EXPECT_FALSE(display.windowed);
  person.AnswersMessageBox(plat::kIdYes, "確認");
  person.PressesWindowKey('Z', plat::kModCtrl);
  person.PressesWindowKey(plat::kVkF10);  // default handling only
  Pump();
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(MainWindowTest, ToggleFullScreenMovesTheBarAndAFailedSwitchKeepsIt) {
  EXPECT_EQ(app->ToggleFullScreen(), 0);  // no display device
  app->set_display(&display);
  EXPECT_EQ(app->ToggleFullScreen(), 1);
  EXPECT_FALSE(display.windowed);
  EXPECT_EQ(plat::GetMenu(main), nullptr);
  EXPECT_EQ(app->ToggleFullScreen(), 1);
  EXPECT_TRUE(display.windowed);
  EXPECT_EQ(plat::GetMenu(main), menu);
  display.switch_fails = true;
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
  EXPECT_FALSE(move_to(300));
  EXPECT_TRUE(move_to(1));
  EXPECT_TRUE(move_to(0));
  EXPECT_FALSE(move_to(2));
  EXPECT_TRUE(move_to(0));
  EXPECT_FALSE(move_to(500));
}

TEST_F(MainWindowTest, ActivationFollowsTheAppAndRestoresALostDisplay) {
  app->set_display(&display);
  display.lost = true;
  plat::SendMessage(main, plat::kWmActivateApp, 0, 0);
  EXPECT_EQ(app->active(), 0);
  plat::SendMessage(main, plat::kWmActivateApp, 1, 0);
  EXPECT_EQ(app->active(), 1);
  plat::SendMessage(main, plat::kWmActivate, 2, 0);
  plat::SendMessage(main, plat::kWmActivate, 0, 0);  // deactivation: default handling
  EXPECT_EQ(display.calls, (std::vector<std::string>{"suspend", "resume", "restore primary"}));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"acquire", "active 0", "acquire", "restore surfaces", "acquire",
                                               "active 1", "acquire"}));
}

TEST_F(MainWindowTest, CharactersGoToInputAndPaintingRepaintsTheDrawing) {
  plat::PostMessage(main, plat::kWmChar, 0x82, 0);
  plat::InvalidateWindow(main);
  Pump();  // the paint comes once the queue is empty
  EXPECT_EQ(g_calls, (std::vector<std::string>{"char 130", "repaint"}));
}

}  // namespace
