// The menu model, the bar of the main window, scripted menu commands and accelerators.
#include "platform/menu.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/call_log.h"
#include "platform/headless/windowing.h"
#include "platform/sjis.h"
#include "support/harness.h"

namespace {

// Builds a menu bar from a flat template, hangs it on a window and checks item state, scripted
// choices, accelerators and who destroys the bar. The template is a depth-first list: the first
// field of an entry is its depth, so an entry belongs to the nearest popup above it that is one
// level shallower. CommandProc records command messages in g_commands, a global that the tests
// share. A scripted choice arrives there after Dispatch empties the queue, while an accelerator
// has arrived by the time TranslateAccelerator returns.
constexpr plat::MenuTemplateItem kItems[] = {
    {0, plat::kMfPopup, 0, u8"ファイル"},
    {1, plat::kMfPopup, 0, u8"速さ"},
    {2, 0, 10, u8"遅い"},
    {2, 0, 11, u8"速い"},
    {2, 0, 12, u8"最速"},
    {1, plat::kMfSeparator, 0, u8""},
    {1, 0, 20, u8"終了(&X)"},
    {0, plat::kMfPopup, 0, u8"デバッグ"},
    {1, 0, 30, u8"変数"},
};
constexpr plat::MenuTemplate kMenu{kItems, std::size(kItems)};

std::vector<uint32_t> g_commands;
plat::LResult CommandProc(plat::Window* w, uint32_t message, plat::WParam wparam, plat::LParam lparam) {
  // Both halves of wparam are kept, so a test can tell the source as well as the id: menu item 11
  // is recorded as 11, accelerator 40012 as 40012 + 65536.
  if (message == plat::kWmCommand) g_commands.push_back(plat::LowWord(wparam) | (plat::HighWord(wparam) << 16));
  return plat::DefWindowProc(w, message, wparam, lparam);
}

class Menus : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The list outlives the fixture, so commands left by an earlier test would otherwise be
    // counted here.
    g_commands.clear();
    plat::WindowClassInfo info;
    info.proc = CommandProc;
    info.class_name = "MenuTest";
    // Must come before CreateWindowEx, which finds the class by its name.
    plat::RegisterWindowClass(info);
    menu = plat::LoadMenu(kMenu);
    main = plat::CreateWindowEx(0, "MenuTest", "m", plat::kWsCaption, 0, 0, 1, 1, nullptr, menu, nullptr);
    ASSERT_NE(main, nullptr);
  }
  void Dispatch() {
    plat::Message m;
    while (plat::PeekMessage(m, true)) plat::DispatchMessage(m);
  }
  plat::Menu* menu = nullptr;
  plat::Window* main = nullptr;
};

TEST_F(Menus, TheTemplateBuildsPopupsItemsAndSeparators) {
  EXPECT_EQ(plat::GetMenu(main), menu);
  // Just the two depth 0 entries count; the other seven sit inside them.
  ASSERT_EQ(plat::MenuItemCount(menu), 2);
  EXPECT_EQ(plat::MenuItemText(menu, 1), SJIS(u8"デバッグ"));
  plat::Menu* file = plat::SubMenu(menu, 0);
  // The speed popup, the separator and the quit item: a separator takes up a position, so quit is
  // at 2, not 1.
  ASSERT_EQ(plat::MenuItemCount(file), 3);
  EXPECT_EQ(plat::MenuItemCount(plat::SubMenu(file, 0)), 3);
  EXPECT_EQ(plat::MenuItemId(file, 1), plat::kMenuNotFound);  // the separator
  EXPECT_EQ(plat::MenuItemId(file, 2), 20u);
  EXPECT_EQ(plat::MenuItemText(file, 2), SJIS(u8"終了(&X)"));
}

TEST_F(Menus, RadioCheckAndGreyWorkByCommandThroughPopups) {
  EXPECT_TRUE(plat::CheckMenuRadioItem(menu, 10, 12, 11));
  EXPECT_EQ(plat::GetMenuState(menu, 11), uint32_t(plat::kMfChecked));
  // Choosing 12 clears 11 because both lie in the range 10 to 12 passed with the call.
  EXPECT_TRUE(plat::CheckMenuRadioItem(menu, 10, 12, 12));
  EXPECT_EQ(plat::GetMenuState(menu, 11), 0u);
  EXPECT_EQ(plat::GetMenuState(menu, 12), uint32_t(plat::kMfChecked));
  // The return value is the state before the call, hence 0 while setting the mark and kMfChecked
  // while clearing it.
  EXPECT_EQ(plat::CheckMenuItem(menu, 30, true), 0u);
  EXPECT_EQ(plat::CheckMenuItem(menu, 30, false), uint32_t(plat::kMfChecked));
  EXPECT_EQ(plat::EnableMenuItem(menu, 20, plat::kMfGrayed), 0u);
  EXPECT_EQ(plat::GetMenuState(menu, 20), uint32_t(plat::kMfGrayed));
  EXPECT_EQ(plat::GetMenuState(menu, 99), plat::kMenuNotFound);
  EXPECT_EQ(plat::CheckMenuItem(menu, 99, true), plat::kMenuNotFound);
}

TEST_F(Menus, APersonReachesOnlyShownEnabledItems) {
  person.ChoosesMenuCommand(11);
  Dispatch();
  EXPECT_EQ(g_commands, (std::vector<uint32_t>{11}));

  plat::EnableMenuItem(menu, 20, plat::kMfGrayed);
  // The person reports an unreachable item as a test failure, which this macro expects and
  // absorbs; a choice that went through would fail the test.
  EXPECT_NONFATAL_FAILURE(person.ChoosesMenuCommand(20), "not reachable");
  EXPECT_TRUE(plat::DeleteMenuAt(menu, 1));  // the debug popup goes
  EXPECT_EQ(plat::MenuItemCount(menu), 1);
  EXPECT_NONFATAL_FAILURE(person.ChoosesMenuCommand(30), "not reachable");
  plat::SetMenu(main, nullptr);
  EXPECT_EQ(plat::GetMenu(main), nullptr);
  EXPECT_NONFATAL_FAILURE(person.ChoosesMenuCommand(11), "not reachable");
  plat::SetMenu(main, menu);
  person.ChoosesMenuCommand(11);
  Dispatch();
  // One command from the start and one after reattaching the bar, so the three refused choices
  // sent nothing.
  EXPECT_EQ(g_commands.size(), 2u);
  auto log = plat::TakeCallLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "menu: detach"), log.end());
}

TEST_F(Menus, AcceleratorsTranslateExactModifierMatches) {
  constexpr plat::Accelerator kKeys[] = {
      {plat::kFVirtKey, plat::kVkF10, 40002},
      {plat::kFVirtKey | plat::kFAlt, plat::kVkReturn, 40001},
      {plat::kFVirtKey | plat::kFControl, 'Z', 40012},
  };
  plat::AcceleratorTable table{kKeys, std::size(kKeys)};
  struct Case {
    uint32_t message;
    uint16_t vk;
    uint32_t mods;
    bool translated;
  } cases[] = {
      {plat::kWmSysKeyDown, plat::kVkF10, 0, true},
      {plat::kWmSysKeyDown, plat::kVkReturn, plat::kModAlt, true},
      {plat::kWmKeyDown, 'Z', plat::kModCtrl, true},
      {plat::kWmKeyDown, plat::kVkReturn, 0, false},
      {plat::kWmKeyDown, 'Z', 0, false},
      {plat::kWmKeyDown, 'Z', plat::kModCtrl | plat::kModShift, false},
      {plat::kWmKeyUp, 'Z', plat::kModCtrl, false},
  };
  for (const Case& c : cases) {
    g_commands.clear();
    plat::Message m{main, c.message, c.vk, 1, c.mods};
    EXPECT_EQ(plat::TranslateAccelerator(main, &table, m), c.translated) << c.vk;
    EXPECT_EQ(g_commands.size(), c.translated ? 1u : 0u);
  }
  g_commands.clear();
  // Repeats one matching key to look at the recorded value itself, since the loop above just
  // counts.
  plat::TranslateAccelerator(main, &table, plat::Message{main, plat::kWmKeyDown, 'Z', 1, plat::kModCtrl});
  EXPECT_EQ(g_commands, (std::vector<uint32_t>{40012u | (1u << 16)}));  // high word 1: an accelerator
}

TEST_F(Menus, DestroyingTheWindowDestroysItsBarButNotADetachedOne) {
  // Once detached, the menu no longer goes with the window, so the test has to destroy it itself.
  plat::SetMenu(main, nullptr);
  plat::DestroyWindow(main);
  EXPECT_TRUE(plat::IsMenu(menu));
  plat::DestroyMenu(menu);
  EXPECT_FALSE(plat::IsMenu(menu));
}

}  // namespace
