// The menu bar worked as a desktop menu bar: labels with their mnemonics, the layout of titles,
// popups and submenus, and what the keys and the mouse do to it.
#include "platform/menu_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/sjis.h"
#include "support/harness.h"

namespace {

using plat::kMfGrayed;
using plat::kMfPopup;
using plat::kMfSeparator;

// Like the game's bar: a menu with two submenus (one of them nested), a separator and a
// mnemonic, and a second menu whose items share a mnemonic.
constexpr plat::MenuTemplateItem kItems[] = {
    {0, kMfPopup, 0, u8"システム"}, {1, kMfPopup, 0, u8"描画速度"},   {2, 0, 10, u8"通常"},
    {2, 0, 11, u8"２倍速"},         {1, kMfPopup, 0, u8"メッセージ"}, {2, kMfPopup, 0, u8"表示"},
    {3, 0, 20, u8"遅い"},           {1, 0, 30, u8"サウンド設定"},     {1, kMfSeparator, 0, u8""},
    {1, 0, 40, u8"終了(&X)"},       {0, kMfPopup, 0, u8"シナリオ"},   {1, 0, 50, u8"タイトルに戻る(&S)"},
    {1, kMfSeparator, 0, u8""},     {1, 0, 51, u8"セーブする(&S)"},   {1, 0, 52, u8"ロードする(&L)"},
};
constexpr plat::MenuTemplate kMenu{kItems, std::size(kItems)};

constexpr int32_t kArea = 800, kAreaHeight = 620;

class Tracker : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    bar = plat::LoadMenu(kMenu);
  }
  void TearDown() override {
    plat::DestroyMenu(bar);
    EngineTest::TearDown();
  }
  // Eight pixels a byte: a Japanese character is sixteen wide.
  plat::MenuTracker Make(int32_t width = kArea) {
    return plat::MenuTracker(bar, width, kAreaHeight, [](std::string_view text) { return int32_t(text.size()) * 8; });
  }
  // The open path as "level:highlight" from the bar down, e.g. "0:1 1:-1".
  static std::string Path(const plat::MenuTracker& t) {
    std::string out;
    for (size_t i = 0; i < t.levels().size(); ++i)
      out += (i ? " " : "") + std::to_string(i) + ":" + std::to_string(t.levels()[i].highlighted);
    return t.active() ? out : "inactive " + out;
  }
  static plat::WindowRect Place(const plat::MenuTracker& t, size_t level, size_t entry) {
    return t.levels()[level].places[entry];
  }
  static void Point(plat::MenuTracker& t, size_t level, size_t entry) {
    plat::WindowRect r = Place(t, level, entry);
    t.MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  plat::Menu* bar = nullptr;
};

TEST(MenuLabel, MarksAreTakenOutAndTheMnemonicKept) {
  struct Case {
    const char8_t* text;
    const char8_t* shown;
    int32_t at;
    char mnemonic;
  };
  const Case cases[] = {
      {u8"終了(&X)", u8"終了(X)", 5, 'X'},
      {u8"&open", u8"open", 0, 'O'},
      {u8"a&&b", u8"a&b", -1, 0},
      {u8"&&&s", u8"&s", 1, 'S'},
      {u8"plain", u8"plain", -1, 0},
      {u8"end&", u8"end&", -1, 0},
      {u8"", u8"", -1, 0},
  };
  for (const Case& c : cases) {
    plat::MenuLabel label = plat::ParseMenuLabel(plat::Utf8ToCp932(c.text));
    EXPECT_EQ(label.text, plat::Utf8ToCp932(c.shown));
    EXPECT_EQ(label.mnemonic_at, c.at) << plat::Utf8ToCp932(c.text);
    EXPECT_EQ(label.mnemonic, c.mnemonic);
  }
}

TEST_F(Tracker, TitlesSitSideBySideAndPopupsBelowAndBesideTheirParents) {
  plat::MenuTracker t = Make();
  ASSERT_EQ(t.levels().size(), 1u);
  plat::WindowRect system = Place(t, 0, 0), scenario = Place(t, 0, 1);
  EXPECT_EQ(system.right - system.left, 8 * 8 + 2 * plat::kMenuTitlePadding);
  EXPECT_EQ(scenario.left, system.right);
  EXPECT_EQ(system.bottom, plat::kMenuBarHeight);

  t.MouseDown(scenario.left + 1, 5);
  ASSERT_EQ(t.levels().size(), 2u);
  EXPECT_EQ(t.levels()[1].rect.left, scenario.left);
  EXPECT_EQ(t.levels()[1].rect.top, plat::kMenuBarHeight);
  // The widest text, the mark and arrow columns and the frame.
  EXPECT_EQ(t.levels()[1].rect.right - t.levels()[1].rect.left,
            17 * 8 + plat::kMenuMarkColumn + plat::kMenuArrowColumn + 2 * plat::kMenuBorder);
  EXPECT_EQ(Place(t, 1, 1).bottom - Place(t, 1, 1).top, plat::kMenuSeparatorHeight);

  t.MouseDown(system.left + 1, 5);
  Point(t, 1, 1);  // メッセージ opens its submenu beside it
  ASSERT_EQ(t.levels().size(), 3u);
  EXPECT_EQ(t.levels()[2].rect.left, t.levels()[1].rect.right - plat::kMenuBorder);
  EXPECT_EQ(t.levels()[2].rect.top, Place(t, 1, 1).top - plat::kMenuBorder);

  // On a narrow surface menus stay inside it: a popup moves left, a submenu to the other side.
  plat::MenuTracker narrow = Make(200);
  narrow.MouseDown(scenario.left + 1, 5);
  EXPECT_EQ(narrow.levels()[1].rect.right, 200);
  narrow.MouseDown(system.left + 1, 5);
  Point(narrow, 1, 1);
  ASSERT_EQ(narrow.levels().size(), 3u);
  EXPECT_EQ(narrow.levels()[2].rect.left, 0);
  EXPECT_LT(narrow.levels()[2].rect.right, narrow.levels()[1].rect.right);
}

TEST_F(Tracker, TheKeyboardWalksTheBarAndItsMenus) {
  plat::MenuTracker t = Make();
  struct Step {
    uint16_t vk;
    const char* path;
    uint32_t chosen = 0;
  };
  const Step steps[] = {
      {plat::kVkRight, "0:1"},  // the bar: the arrows move between titles
      {plat::kVkRight, "0:0"},  // and wrap
      {plat::kVkLeft, "0:1"},
      {plat::kVkDown, "0:1 1:0"},  // the menu opens at its first item
      {plat::kVkDown, "0:1 1:2"},  // a separator is passed over
      {plat::kVkDown, "0:1 1:3"},
      {plat::kVkDown, "0:1 1:0"},  // and the bottom wraps to the top
      {plat::kVkUp, "0:1 1:3"},
      {plat::kVkRight, "0:0 1:0"},      // on a command: the next menu
      {plat::kVkRight, "0:0 1:0 2:0"},  // on a submenu's item: the submenu
      {plat::kVkEscape, "0:0 1:0"},     // Escape closes one level
      {plat::kVkDown, "0:0 1:1"},
      {plat::kVkReturn, "0:0 1:1 2:0"},  // Enter opens a submenu
      {plat::kVkRight, "0:0 1:1 2:0 3:0"},
      {plat::kVkLeft, "0:0 1:1 2:0"},  // Left closes a submenu
      {plat::kVkLeft, "0:0 1:1"},
      {plat::kVkLeft, "0:1 1:0"},  // and from a menu goes to the previous one
      {plat::kVkEscape, "0:1"},    // back to the bar
      {plat::kVkReturn, "0:1 1:0"},
      {plat::kVkReturn, "inactive 0:-1", 50},  // Enter chooses
  };
  t.FocusBar();
  EXPECT_EQ(Path(t), "0:0");
  for (const Step& s : steps) {
    EXPECT_EQ(t.Key(s.vk), s.chosen) << s.path;
    EXPECT_EQ(Path(t), s.path);
  }
  for (uint16_t leave : {plat::kVkF10, plat::kVkMenu}) {
    t.FocusBar();
    t.Key(plat::kVkDown);
    t.Key(leave);
    EXPECT_EQ(Path(t), "inactive 0:-1");
  }
  t.FocusBar();
  t.Key(plat::kVkEscape);
  EXPECT_EQ(Path(t), "inactive 0:-1") << "Escape on the bar leaves the menus";
}

TEST_F(Tracker, MnemonicsChooseOrTakeTheHighlightInTurn) {
  plat::MenuTracker t = Make();
  t.FocusBar();
  t.Key(plat::kVkDown);
  EXPECT_EQ(t.Key('Q'), 0u) << "no such mnemonic";
  EXPECT_EQ(Path(t), "0:0 1:0");
  EXPECT_EQ(t.Key('X'), 40u);
  EXPECT_FALSE(t.active());

  t.FocusBar();
  t.Key(plat::kVkRight);
  t.Key(plat::kVkDown);
  EXPECT_EQ(t.Key('S'), 0u) << "two items share S";
  EXPECT_EQ(Path(t), "0:1 1:2");
  EXPECT_EQ(t.Key('S'), 0u);
  EXPECT_EQ(Path(t), "0:1 1:0");
  EXPECT_EQ(t.Key('L'), 52u);
}

TEST_F(Tracker, AGreyItemIsHighlightedButNeverChosen) {
  plat::EnableMenuItem(bar, 40, kMfGrayed);
  plat::MenuTracker t = Make();
  t.FocusBar();
  t.Key(plat::kVkDown);
  EXPECT_EQ(t.Key('X'), 0u);
  EXPECT_EQ(Path(t), "0:0 1:0") << "the only X is grey";
  t.Key(plat::kVkUp);
  EXPECT_EQ(Path(t), "0:0 1:4");
  EXPECT_EQ(t.Key(plat::kVkReturn), 0u);
  EXPECT_TRUE(t.active());
  plat::WindowRect grey = Place(t, 1, 4);
  EXPECT_EQ(t.MouseUp(grey.left + 1, grey.top + 1), 0u);
  EXPECT_TRUE(t.active());
}

TEST_F(Tracker, OnceOneMenuIsOpenPointingOpensTheOthersAndTheirSubmenus) {
  plat::MenuTracker t = Make();
  plat::WindowRect system = Place(t, 0, 0), scenario = Place(t, 0, 1);
  t.MouseMove(system.left + 1, 5);
  EXPECT_EQ(Path(t), "inactive 0:-1") << "nothing opens by pointing alone";
  t.MouseDown(system.left + 1, 5);
  EXPECT_EQ(Path(t), "0:0 1:-1");
  t.MouseMove(scenario.left + 1, 5);
  EXPECT_EQ(Path(t), "0:1 1:-1");
  t.MouseMove(system.left + 1, 5);
  Point(t, 1, 0);
  EXPECT_EQ(Path(t), "0:0 1:0 2:-1") << "a submenu opens where it is pointed at";
  Point(t, 2, 1);
  EXPECT_EQ(Path(t), "0:0 1:0 2:1");
  Point(t, 1, 1);
  EXPECT_EQ(Path(t), "0:0 1:1 2:-1") << "another submenu takes its place";
  Point(t, 1, 2);
  EXPECT_EQ(Path(t), "0:0 1:2") << "a command closes it";
  Point(t, 1, 3);
  EXPECT_EQ(Path(t), "0:0 1:-1") << "a separator is never highlighted";
  Point(t, 1, 0);
  t.MouseMove(kArea - 1, kAreaHeight - 1);
  EXPECT_EQ(Path(t), "0:0 1:0 2:-1") << "off the menus the path stays";

  plat::WindowRect quit = Place(t, 1, 4);
  EXPECT_EQ(t.MouseUp(quit.left + 2, quit.top + 2), 40u);
  EXPECT_FALSE(t.active());
}

TEST_F(Tracker, PressesOnTheOpenTitleOrOutsideCloseTheMenus) {
  plat::MenuTracker t = Make();
  plat::WindowRect system = Place(t, 0, 0);
  t.MouseDown(system.left + 1, 5);
  EXPECT_EQ(t.MouseUp(system.left + 1, 5), 0u) << "the release on the title keeps the menu open";
  EXPECT_TRUE(t.active());
  t.MouseDown(system.left + 1, 5);
  EXPECT_FALSE(t.active());
  t.MouseDown(system.left + 1, 5);
  t.MouseDown(kArea - 1, kAreaHeight - 1);
  EXPECT_FALSE(t.active());
  // Pressed on a title and released over an item chooses it.
  t.MouseDown(system.left + 1, 5);
  plat::WindowRect sound = Place(t, 1, 2);
  EXPECT_EQ(t.MouseUp(sound.left + 2, sound.top + 2), 30u);
}

}  // namespace
