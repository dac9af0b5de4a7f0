// The backlog screen in the running program, read from the client picture: which entries each
// of the 25 rows shows (line j of the test messages is j + 1 narrow letters), where the thumb
// is, the keys, buttons and drag that scroll it, closing, and the tidy-up after a menu request.
#include "game/backlog_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/exception.h"
#include "draw/screen_objects.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "pixel/dib_surface.h"
#include "platform/input.h"
#include "platform/sjis.h"
#include "shell/frame_step.h"
#include "support/game/harness.h"
#include "support/golden.h"

namespace {

using support::ArgbImage;
using support::GameTest;
namespace colors = support::system_colors;

constexpr int kRows = 25;

// One message of n lines: "I", "II", ... (so each entry's row shows its index + 1 letters).
std::string Lines(int n) {
  std::string text;
  for (int j = 0; j < n; ++j) text += (j ? "\n" : "") + std::string(size_t(j + 1), 'I');
  return text;
}

// The letters each row shows: lit 12-pixel cells of the column at (124, 0).
std::vector<int> RowLetters(const ArgbImage& client) {
  std::vector<int> rows;
  for (int r = 0; r < kRows; ++r) {
    int letters = 0;
    for (int c = 0; c < 46; ++c) {
      bool lit = false;
      for (int y = 24 * r; y < 24 * r + 24 && !lit; ++y)
        for (int x = 124 + 12 * c; x < 136 + 12 * c && !lit; ++x)
          lit = (client.pixels[size_t(y) * 800 + size_t(x)] & 0xFF) > 0x80;
      if (lit) letters = c + 1;
    }
    rows.push_back(letters);
  }
  return rows;
}

// The rows of `top` for one message of n lines.
std::vector<int> Expected(int n, int top) {
  std::vector<int> rows;
  for (int r = 0; r < kRows; ++r) rows.push_back(top + r < n ? top + r + 1 : 0);
  return rows;
}

uint32_t PixelAt(const ArgbImage& client, int x, int y) { return client.pixels[size_t(y) * 800 + size_t(x)]; }

class BacklogScreenTest : public GameTest {
 protected:
  // Runs the screen over a white scene with the backlog given; input(start) schedules what the
  // person does; the client picture is kept at the start of each frame in `at` (it shows what
  // the frame before presented).
  void Show(std::vector<std::string> backlog, const std::function<void(uint64_t start)>& input,
            const std::vector<uint64_t>& at) {
    bool ran = false;
    EXPECT_EQ(RunInGame([&] {
                DibSurface white(32);
                white.Create(800, -600);
                white.FillRect(nullptr, 0xFFFFFFFF);
                ScopedObject<ImageObject> scene(new ImageObject(&white, nullptr));
                g_window_root->Adopt(scene.get());
                BacklogList.clear();
                for (std::string& text : backlog) BacklogList.push_back(std::move(text));
                PumpFrame();
                const int children = support::ChildCount(g_window_root);
                const uint64_t start = Frame();
                OnFrame([&](uint64_t frame) {
                  for (uint64_t f : at)
                    if (frame == start + f) shots[f] = Client();
                });
                input(start);
                ShowBacklog();
                after = Client();  // the screen's last frame presented the scene again
                EXPECT_EQ(support::ChildCount(g_window_root), children);
                ran = true;
                OnFrame(nullptr);
              }),
              0);
    EXPECT_TRUE(ran);
  }

  std::map<uint64_t, ArgbImage> shots;
  ArgbImage after;
};

TEST_F(BacklogScreenTest, OpensAtTheNewestLinesWithTheThumbAtTheBottomAndScrollsUp) {
  Show({Lines(29)},
       [&](uint64_t s) {
         for (int i = 0; i < 5; ++i) person.PressesKey(plat::kDikUp, s + 4 + 2 * uint64_t(i));
         person.PressesKey(plat::kDikUp, s + 16);  // at the top already: nothing moves
         person.Clicks(1, s + 22);
       },
       {3, 20});
  ASSERT_EQ(shots.size(), 2u);
  // N = 30: the 29 lines and the empty line after them; the maximum top is 5.
  EXPECT_EQ(RowLetters(shots[3]), Expected(29, 5));
  EXPECT_EQ(PixelAt(shots[3], 700, 540), colors::kBacklogThumb);
  EXPECT_EQ(PixelAt(shots[3], 700, 40), colors::kBacklogTrack);
  EXPECT_EQ(RowLetters(shots[20]), Expected(29, 0));
  EXPECT_EQ(PixelAt(shots[20], 700, 40), colors::kBacklogThumb);
  EXPECT_EQ(PixelAt(shots[20], 700, 540), colors::kBacklogTrack);
  // The veil darkens the scene to a quarter; closed, the scene is back.
  const uint32_t veiled = PixelAt(shots[3], 50, 300) & 0xFF;
  EXPECT_NEAR(double(veiled), 63.0, 1.0);
  ASSERT_EQ(after.width, 800);
  EXPECT_EQ(PixelAt(after, 50, 300), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(after, 700, 40), 0xFFFFFFFFu);
}

TEST_F(BacklogScreenTest, ShortBacklogsHaveNoThumbAndDoNotScroll) {
  struct Case {
    const char* what;
    std::vector<std::string> backlog;
    std::vector<int> rows;
    uint8_t close_key;  // 0: the right button
  } cases[] = {
      {"empty", {}, std::vector<int>(kRows, 0), 0},
      {"N = 24", {Lines(23)}, Expected(23, 0), plat::kDikEscape},
      {"a three-line message takes four entries",
       {"I\nII\nIII", "IIII"},
       [] {
         std::vector<int> rows(kRows, 0);
         rows[0] = 1, rows[1] = 2, rows[2] = 3, rows[4] = 4;
         return rows;
       }(),
       0},
  };
  for (const Case& c : cases) {
    shots.clear();
    Show(c.backlog,
         [&](uint64_t s) {
           person.PressesKey(plat::kDikDown, s + 4);
           person.PressesKey(plat::kDikUp, s + 6);
           person.MovesCursor(700, 570, s + 8);  // the down button
           person.Clicks(0, s + 8);
           person.MovesCursor(700, 540, s + 10);  // where a thumb would be
           person.Clicks(0, s + 10);
           if (c.close_key)
             person.PressesKey(c.close_key, s + 16);
           else
             person.Clicks(1, s + 16);
         },
         {3, 14});
    ASSERT_EQ(shots.size(), 2u) << c.what;
    EXPECT_EQ(RowLetters(shots[3]), c.rows) << c.what;
    EXPECT_EQ(RowLetters(shots[14]), c.rows) << c.what;
    EXPECT_EQ(PixelAt(shots[14], 700, 540), colors::kBacklogTrack) << c.what;
  }
}

TEST_F(BacklogScreenTest, TheButtonsScrollOneLineAtATime) {
  Show({Lines(29)},
       [&](uint64_t s) {
         person.MovesCursor(700, 20, s + 3);  // the up button
         person.Clicks(0, s + 4);
         person.Clicks(0, s + 6);
         person.MovesCursor(700, 575, s + 10);  // the down button
         person.Clicks(0, s + 10);
         person.Clicks(1, s + 20);
       },
       {9, 14});
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(RowLetters(shots[9]), Expected(29, 3));
  // Top 3 of 5: the thumb at 3 / 5 x 496 + 36 = 333.
  EXPECT_EQ(RowLetters(shots[14]), Expected(29, 4));
  EXPECT_EQ(PixelAt(shots[9], 700, 333), colors::kBacklogThumb);
  EXPECT_EQ(PixelAt(shots[9], 700, 332), colors::kBacklogTrack);
}

TEST_F(BacklogScreenTest, HoldingAKeyOrAButtonScrollsAtTheRepeatRate) {
  struct Case {
    const char* what;
    std::function<void(support::ScriptedPerson&, uint64_t)> hold;
  } cases[] = {
      {"the Up key",
       [](support::ScriptedPerson& p, uint64_t s) {
         p.HoldsKey(plat::kDikUp, s + 4);
         p.ReleasesKey(plat::kDikUp, s + 40);
       }},
      {"the left button on the up button",
       [](support::ScriptedPerson& p, uint64_t s) {
         p.MovesCursor(700, 20, s + 3);
         p.HoldsButton(0, s + 4);
         p.ReleasesButton(0, s + 40);
       }},
  };
  for (const Case& c : cases) {
    shots.clear();
    Show({Lines(29)},  // N = 30, the maximum top 5
         [&](uint64_t s) {
           c.hold(person, s);
           person.Clicks(1, s + 50);
         },
         {10, 45});
    ASSERT_EQ(shots.size(), 2u) << c.what;
    // The press moves one line; the repeats move the rest while it is held.
    EXPECT_EQ(RowLetters(shots[10]), Expected(29, 4)) << c.what;
    EXPECT_EQ(RowLetters(shots[45]), Expected(29, 0)) << c.what;
  }
}

TEST_F(BacklogScreenTest, DraggingTheThumbScrollsByItsShareOfTheTravel) {
  Show({Lines(34)},  // N = 35, maximum top 10
       [&](uint64_t s) {
         person.MovesCursor(700, 540, s + 3);
         person.HoldsButton(0, s + 4);          // grabbed 8 pixels below the thumb's top
         person.MovesCursor(700, 292, s + 5);   // thumb at 284: (284 - 36) / 496 x 10 = 5
         person.MovesCursor(700, 9999, s + 6);  // off the window: the position stays
         person.ReleasesButton(0, s + 7);
         person.MovesCursor(700, 100, s + 9);  // no longer dragging
         person.Clicks(1, s + 14);
       },
       {3, 12});
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(RowLetters(shots[3]), Expected(34, 10));
  EXPECT_EQ(RowLetters(shots[12]), Expected(34, 5));
  EXPECT_EQ(PixelAt(shots[12], 700, 284), colors::kBacklogThumb);
  EXPECT_EQ(PixelAt(shots[12], 700, 283), colors::kBacklogTrack);
}

TEST_F(BacklogScreenTest, WhileTheThumbIsDraggedNothingElseCounts) {
  Show({Lines(34)},  // N = 35, maximum top 10
       [&](uint64_t s) {
         person.MovesCursor(700, 540, s + 3);
         person.HoldsButton(0, s + 4);
         person.PressesKey(plat::kDikEscape, s + 6);  // would close the screen if not dragging
         person.ReleasesButton(0, s + 10);
         person.Clicks(1, s + 14);
       },
       {12});
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(RowLetters(shots[12]), Expected(34, 10));
  EXPECT_EQ(PixelAt(shots[12], 700, 532), colors::kBacklogThumb);
}

TEST_F(BacklogScreenTest, JapaneseTextOverTheVeiledScene) {
  // Full-width characters, a message of two lines, and a line wider than the column that wraps;
  // 27 entries in all, so the screen opens at top 2 with the thumb at the bottom, and the wrapped
  // line scrolls the first row shown off the column.
  std::vector<std::string> backlog = {
      SJIS(u8"「小野寺さん、おはようございます。」"), SJIS(u8"一行目のテキスト\n二行目のテキスト ABC abc 123"),
      SJIS(u8"この行はとても長いので、文字の列の幅を越えたところで次の行に折り返されます。")};
  for (int i = 1; i <= 10; ++i) backlog.push_back(SJIS(u8"メッセージ") + std::to_string(i));
  Show(backlog, [&](uint64_t s) { person.Clicks(1, s + 6); }, {4});
  ASSERT_EQ(shots.size(), 1u);
  support::ExpectImageMatchesGolden("game/backlog_screen", 800, 600, shots[4].pixels.data(), 800);
}

TEST_F(BacklogScreenTest, AMenuRequestLeavesNothingBehind) {
  bool thrown = false;
  EXPECT_EQ(RunInGame([&] {
              BacklogList.push_back(Lines(40));
              PumpFrame();
              const int children = support::ChildCount(g_window_root);
              const uint64_t start = Frame();
              OnFrame([&](uint64_t frame) {
                if (frame == start + 5) MenuRequest = 1;
              });
              try {
                ShowBacklog();
              } catch (const ScriptException& e) {
                thrown = e.code == 0;
              }
              OnFrame(nullptr);
              EXPECT_EQ(support::ChildCount(g_window_root), children);
              EXPECT_EQ(BacklogList.size(), 1u);
            }),
            0);
  EXPECT_TRUE(thrown);
}

}  // namespace
