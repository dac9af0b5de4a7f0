// Message lines, TOF and page breaks in small scripts run by the game, watched frame by frame:
// the click waits, the typing speed by the virtual clock, skip and auto modes, the window's
// buttons, hiding the window, the player's names, the backlog of 60, the font changes, and the
// tidy-up when a menu request ends a wait.
#include "game/message_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/input.h"
#include "base/settings.h"
#include "draw/screen_objects.h"
#include "game/game_host.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/message_window.h"
#include "game/presets.h"
#include "game/save_files.h"
#include "game/text_window.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "platform/time.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "sound/ogg_source.h"
#include "sound/sound_device.h"
#include "support/game/harness.h"

namespace {

using support::GameTest;

// A UTF-8 literal as the bytes the harness takes.
std::string U8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// The page icon is up: the last thing the message window holds.
bool InClickWait() {
  if (!g_message_window) return false;
  auto* icon = dynamic_cast<ImageObject*>(g_message_window->LastChild());
  return icon && icon->content() == Rect{752, 408, 776, 432};
}

Point Pen() { return g_message_window->text->GetCursor(); }
std::string Newest() { return BacklogList.empty() ? std::string() : BacklogList.back(); }
uint32_t Opacity(int button) { return g_message_window->buttons[button]->draw_params().opacity; }

// The pointer to the centre of a button's hover rectangle at the next frame, a click after it.
void ClickOn(support::ScriptedPerson& person, int button) {
  person.MovesCursor(776, 452 + 24 * button);
  person.Clicks(0, plat::headless::FrameCount() + 2);
}

class MessageCommandsTest : public GameTest {
 protected:
  // Plays the script (UTF-8) as a new game. watch runs at the start of every frame of the run
  // with the click waits counted so far (the one up now included); before runs first.
  int32_t Play(const std::string& script, const std::function<void(int wait)>& watch,
               const std::function<void()>& before = {}) {
    game.Script("_start.txt", script);
    int32_t result = -1;
    EXPECT_EQ(RunInGame([&] {
                if (before) before();
                plat::headless::SetFrameCap(Frame() + 5000);
                int waits = 0;
                bool was_waiting = false;
                OnFrame([&](uint64_t) {
                  const bool waiting = InClickWait();
                  if (waiting && !was_waiting) ++waits;
                  was_waiting = waiting;
                  if (g_message_window) watch(waits);
                });
                result = RunGame("_start.txt", 0);
                OnFrame(nullptr);
              }),
              0);
    return result;
  }

  void ClickButton(int button) { ClickOn(person, button); }
};

TEST_F(MessageCommandsTest, TwoMessageLinesWaitOnceAtThePageBreak) {
  bool checked = false;
  EXPECT_EQ(Play(U8(u8"あいう\n.PST X = 0\nかき\n\n.PST X = 1\n"),
                 [&](int wait) {
                   if (wait != 1 || checked) return;
                   checked = true;
                   EXPECT_TRUE(g_message_window->visible());
                   EXPECT_EQ(MessageShown, 1);
                   EXPECT_EQ(BacklogList.size(), 2u);
                   // The second line cleared the window and was written from the top.
                   EXPECT_EQ(Pen(), (Point{64, 0}));
                   const support::ArgbImage client = Client();
                   auto lit = [&](int left) {
                     uint32_t most = 0;
                     for (int y = 444; y < 476; ++y)
                       for (int x = left; x < left + 32; ++x)
                         most = std::max(most, client.pixels[y * 800 + x] >> 16 & 0xFF);
                     return most > 0x80;
                   };
                   EXPECT_TRUE(lit(24));
                   EXPECT_FALSE(lit(24 + 64));  // where the first line's third character was
                   EXPECT_EQ(plat::GetMenuState(g_main_menu, 40010) & plat::kMfGrayed, 0u);
                   EXPECT_EQ(VariableValue("X", -1), 0);
                   person.Clicks(0);
                 }),
            0);
  EXPECT_TRUE(checked);
  EXPECT_EQ(VariableValue("X", -1), 1);
  EXPECT_NE(plat::GetMenuState(g_main_menu, 40010) & plat::kMfGrayed, 0u);
}

TEST_F(MessageCommandsTest, APageBreakAfterNoMessageDoesNotWait) {
  int pages_at_first_wait = -1;
  EXPECT_EQ(Play(U8(u8"\n\n.PST A = 1\nあ\n\n.PST B = 1\n"),
                 [&](int wait) {
                   if (wait == 1 && pages_at_first_wait < 0) {
                     pages_at_first_wait = CurrentPage;
                     person.Clicks(0);
                   }
                 }),
            0);
  EXPECT_EQ(pages_at_first_wait, 1);  // the first page break passed without a wait
  EXPECT_EQ(VariableValue("B", -1), 1);
  EXPECT_EQ(CurrentPage, 2);
}

TEST_F(MessageCommandsTest, APageBreakRightAfterAWaitedOneDoesNotWait) {
  std::vector<std::string> waited_on;
  EXPECT_EQ(Play(U8(u8"あ\n\n.PST A = 1\n\nい\n\n"),
                 [&](int wait) {
                   if (!InClickWait() || wait <= int(waited_on.size())) return;
                   waited_on.push_back(Newest());
                   person.Clicks(0, Frame() + 2);
                 }),
            0);
  EXPECT_EQ(waited_on, (std::vector<std::string>{SJIS(u8"あ"), SJIS(u8"い")}));
  EXPECT_EQ(VariableValue("A", -1), 1);
}

TEST_F(MessageCommandsTest, EnterAdvancesThePageLikeAClick) {
  std::vector<std::string> waited_on;
  EXPECT_EQ(Play(U8(u8"あ\n\nい\n\n.PST X = 1\n"),
                 [&](int wait) {
                   if (!InClickWait() || wait <= int(waited_on.size())) return;
                   waited_on.push_back(Newest());
                   person.PressesKey(plat::kDikReturn, Frame() + 2);
                 }),
            0);
  EXPECT_EQ(waited_on, (std::vector<std::string>{SJIS(u8"あ"), SJIS(u8"い")}));
  EXPECT_EQ(VariableValue("X", -1), 1);
}

TEST_F(MessageCommandsTest, OnlyAVoiceAboveALineRunsWithIt) {
  // A command above a line other than a voice runs once, in its turn.
  EXPECT_EQ(Play(U8(u8".PST N = 0\n\n.PST N + 1\nあ\n\n"),
                 [&](int wait) {
                   if (wait == 1 && InClickWait()) person.Clicks(0, Frame() + 2);
                 }),
            0);
  EXPECT_EQ(VariableValue("N", -1), 1);
}

TEST_F(MessageCommandsTest, AVoiceJustAboveAMessageLineStartsOnceTheWindowIsOpen) {
  game.Sound("voice/V1", 2.0);
  bool before_window = false, with_window = false;
  Play(U8(u8".VOI V1\nあいう\n\n"), [&](int wait) {
    const bool playing = IsSoundChannelPlaying(3) != 0;
    if (!g_message_window->visible()) before_window = before_window || playing;
    if (g_message_window->visible() && !with_window) {
      with_window = playing;  // from the line's first frame on
      EXPECT_TRUE(playing);
    }
    if (wait == 1) person.Clicks(0);
  });
  EXPECT_FALSE(before_window);
  EXPECT_TRUE(with_window);
}

TEST_F(MessageCommandsTest, TheMessageSpeedSetsTheTimePerCharacter) {
  struct Case {
    int32_t index;
    uint32_t ms;  // per character
  } cases[] = {{0, 0}, {1, 5}, {2, 20}, {3, 40}};
  for (const Case& c : cases) {
    std::vector<uint32_t> times;  // when the pen moved on
    int32_t last_x = 0;
    Play(
        U8(u8"あいうえお\n\n"),
        [&](int wait) {
          if (Pen().x != last_x) {
            last_x = Pen().x;
            times.push_back(plat::NowMs());
          }
          if (wait == 1) person.Clicks(0);
        },
        [&] {
          SetMessageWait(c.index);
          plat::headless::SetFrameStep(1);
        });
    std::vector<uint32_t> steps;
    for (size_t i = 1; i < times.size(); ++i) steps.push_back(times[i] - times[i - 1]);
    EXPECT_EQ(steps, std::vector<uint32_t>(c.ms ? 4 : 0, c.ms)) << c.index;
    EXPECT_EQ(last_x, 160) << c.index;
  }
}

TEST_F(MessageCommandsTest, AClickInTheMiddleOfALineShowsTheRestAndStaysOnThePage) {
  int clicks = 0;
  Point pen_in_wait;
  int32_t page_in_wait = -1;
  int frames_waited = 0;
  EXPECT_EQ(Play(
                U8(u8"あいうえおかきくけこ\n\n.PST X = 1\n"),
                [&](int wait) {
                  if (InClickWait()) ++frames_waited;
                  if (clicks == 0 && Pen().x >= 64) {
                    person.Clicks(0);
                    ++clicks;
                  } else if (clicks == 1 && wait == 1) {
                    pen_in_wait = Pen();
                    page_in_wait = CurrentPage;
                    person.Clicks(0, Frame() + 10);
                    ++clicks;
                  }
                },
                [] {
                  SetMessageWait(3);
                  plat::headless::SetFrameStep(10);
                }),
            0);
  EXPECT_EQ(pen_in_wait, (Point{320, 0}));
  EXPECT_EQ(page_in_wait, 0);
  EXPECT_GE(frames_waited, 10);  // until the second click
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(VariableValue("X", -1), 1);
}

TEST_F(MessageCommandsTest, TheBacklogKeepsTheSixtyNewestLines) {
  std::string script;
  for (int i = 1; i <= 61; ++i) script += U8(u8"あ") + std::to_string(i) + "\n.PST X = 1\n";
  script += "\n";
  bool checked = false;
  Play(script, [&](int wait) {
    if (wait != 1 || checked) return;
    checked = true;
    ASSERT_EQ(BacklogList.size(), 60u);
    EXPECT_EQ(BacklogList.front(), SJIS(u8"あ2"));
    EXPECT_EQ(BacklogList.back(), SJIS(u8"あ61"));
    person.Clicks(0);
  });
  EXPECT_TRUE(checked);
}

TEST_F(MessageCommandsTest, ButtonSkipStopsAtTheFirstUnreadPage) {
  std::vector<std::string> waited_on;  // the newest line at each click wait
  uint32_t skip_light_while_skipping = 0;
  bool hidden_at_unread = false, shown_after_setting = false;
  Play(
      U8(u8"あ\n\nい\n\nう\n\nえ\n\n"),
      [&](int wait) {
        if (SkipMode == 1 && Newest() == SJIS(u8"い")) skip_light_while_skipping = Opacity(kSkipButton);
        if (!InClickWait()) return;
        ImageObject* skip = g_message_window->buttons[kSkipButton];
        if (wait > int(waited_on.size())) {
          waited_on.push_back(Newest());
          if (wait == 1) {
            EXPECT_TRUE(skip->visible());
            ClickButton(kSkipButton);
          } else if (wait == 2) {
            hidden_at_unread = !skip->visible();
            EXPECT_EQ(SkipMode, 0);
            EXPECT_EQ(Opacity(kSkipButton), 128u);
            g_game_settings.TextSkip1 = 0;  // as the system settings dialog turns it off
            SettingsChanged |= kChangedTextSkip1;
          } else {
            person.Clicks(0);
          }
        } else if (wait == 2 && !shown_after_setting && skip->visible()) {
          shown_after_setting = true;
          person.MovesCursor(100, 100);  // off the buttons
          person.Clicks(0, Frame() + 2);
        }
      },
      [] {
        g_game_settings.TextSkip1 = 1;
        SetPageRead(1);
        SetPageRead(2);
      });
  // Pages 1 and 2 were read: the skip ran through them and stopped before page 3.
  EXPECT_EQ(waited_on, (std::vector<std::string>{SJIS(u8"あ"), SJIS(u8"う"), SJIS(u8"え")}));
  EXPECT_EQ(skip_light_while_skipping, 255u);
  EXPECT_TRUE(hidden_at_unread);
  EXPECT_TRUE(shown_after_setting);
}

TEST_F(MessageCommandsTest, AHeldSkipKeySkipsUntilItIsReleased) {
  std::vector<std::string> waited_on;
  int32_t mode_in_second_wait = -1;
  Play(
      U8(u8"あ\n\nい\n\nう\n\nえ\n\n"),
      [&](int wait) {
        if (SkipMode == 2 && Newest() == SJIS(u8"い")) person.ReleasesKey(plat::kDikLShift);
        if (!InClickWait() || wait <= int(waited_on.size())) return;
        waited_on.push_back(Newest());
        if (wait == 1) {
          person.HoldsKey(plat::kDikLShift);
        } else {
          if (wait == 2) mode_in_second_wait = SkipMode;
          person.Clicks(0, Frame() + 2);
        }
      },
      [] { g_game_settings.TextSkip1 = 0; });
  EXPECT_EQ(waited_on, (std::vector<std::string>{SJIS(u8"あ"), SJIS(u8"う"), SJIS(u8"え")}));
  EXPECT_EQ(mode_in_second_wait, 0);
}

TEST_F(MessageCommandsTest, ASkipKeyHeldDuringButtonSkipTurnsItIntoKeySkip) {
  std::vector<std::string> waited_on;
  bool held = false, key_skip = false;
  Play(
      U8(u8"あ\n\nい\n\nう\n\nえ\n\nお\n\n"),
      [&](int wait) {
        if (!held && SkipMode == 1 && Newest() == SJIS(u8"い")) {
          held = true;
          person.HoldsKey(plat::kDikLShift);
        }
        if (!key_skip && SkipMode == 2) {
          key_skip = true;
          person.ReleasesKey(plat::kDikLShift);
        }
        if (!InClickWait() || wait <= int(waited_on.size())) return;
        waited_on.push_back(Newest());
        if (wait == 1) {
          ClickButton(kSkipButton);
        } else if (key_skip) {
          person.MovesCursor(100, 100);  // off the buttons
          person.Clicks(0, Frame() + 2);
        }
      },
      [] { g_game_settings.TextSkip1 = 0; });
  EXPECT_TRUE(key_skip);
  // The key ended button skip at the page it was held over, whose wait it then ended at once
  // with key skip; key skip ended at the next page, which waited, like the ones after it.
  EXPECT_EQ(waited_on,
            (std::vector<std::string>{SJIS(u8"あ"), SJIS(u8"い"), SJIS(u8"う"), SJIS(u8"え"), SJIS(u8"お")}));
}

TEST_F(MessageCommandsTest, EachPageBreakMarksThePageJustShownAsRead) {
  Play(U8(u8"あ\n\nい\n\n.PST X = 1\n"), [&](int wait) {
    if (InClickWait() && wait >= 1) person.Clicks(0, Frame() + 2);
  });
  ASSERT_EQ(VariableValue("X", -1), 1);
  EXPECT_EQ(IsPageRead(0), 1);
  EXPECT_EQ(IsPageRead(1), 1);
  EXPECT_EQ(IsPageRead(2), 0);  // the page after the last break was never shown
}

TEST_F(MessageCommandsTest, AVoiceAboveALineStartsAgainEachTimeTheLineIsReached) {
  game.Sound("voice/V1", 0.2);
  int voice_starts = 0;
  bool was_playing = false;
  size_t lines_shown = 0;
  Play(U8(u8".PST N = 0\n\n.LAB TOP\n.VOI V1\nあ\n\n.PST N + 1\n.PJP N < 2 TOP\n"), [&](int wait) {
    lines_shown = std::max(lines_shown, BacklogList.size());
    const bool playing = IsSoundChannelPlaying(3) != 0;
    if (playing && !was_playing) ++voice_starts;
    was_playing = playing;
    if (InClickWait() && wait >= 1) person.Clicks(0, Frame() + 2);
  });
  EXPECT_EQ(VariableValue("N", -1), 2);
  // The line was shown twice, each time with its voice.
  EXPECT_EQ(lines_shown, 2u);
  EXPECT_EQ(voice_starts, 2);
}

TEST_F(MessageCommandsTest, AFontChangedBetweenLinesIsAppliedBeforeTheNextLine) {
  // While keys skip, the line is drawn at once with no hook to see the change: the line itself
  // applies the font first.
  std::string face_with_second_line;
  uint32_t bits_with_second_line = ~0u;
  bool changed = false;
  Play(
      U8(u8"あ\n\nい\n\n"),
      [&](int wait) {
        if (wait == 1 && InClickWait() && SkipMode == 0) person.HoldsKey(plat::kDikLShift);
        if (!changed && SkipMode == 2) {
          changed = true;
          std::strcpy(g_game_settings.FontName, SJIS(u8"ＭＳ 明朝"));
          SettingsChanged |= kChangedFont;
        }
        if (face_with_second_line.empty() && Newest() == SJIS(u8"い")) {
          face_with_second_line = g_message_window->text->font()->logfont().face_name;
          bits_with_second_line = SettingsChanged;
        }
      },
      [] { g_game_settings.TextSkip1 = 0; });
  EXPECT_EQ(face_with_second_line, SJIS(u8"ＭＳ 明朝"));
  EXPECT_EQ(bits_with_second_line & kChangedFont, 0u);
}

TEST_F(MessageCommandsTest, ThePageIconStandsBelowTheButtons) {
  namespace colors = support::system_colors;
  bool checked = false;
  Play(U8(u8"あ\n\n"), [&](int wait) {
    if (wait != 1 || checked) return;
    // Once the wait's first frames show it: (752, 560)-(776, 584) on the screen.
    const support::ArgbImage client = Client();
    auto at = [&](int x, int y) { return client.pixels[size_t(y) * 800 + size_t(x)]; };
    if (at(760, 570) != colors::kPageIcon) return;
    checked = true;
    auto* icon = dynamic_cast<ImageObject*>(g_message_window->LastChild());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->draw_params().flags, uint32_t(kDrawPerPixelWeight));
    EXPECT_EQ(at(752, 560), colors::kPageIcon);
    EXPECT_EQ(at(775, 583), colors::kPageIcon);
    EXPECT_NE(at(751, 560), colors::kPageIcon);
    EXPECT_NE(at(752, 559), colors::kPageIcon);
    EXPECT_NE(at(776, 583), colors::kPageIcon);
    EXPECT_NE(at(775, 584), colors::kPageIcon);
    person.Clicks(0);
  });
  EXPECT_TRUE(checked);
}

TEST_F(MessageCommandsTest, APendingPictureIsShownBeforeTheLine) {
  constexpr uint32_t kScene = 0xFF204060;
  game.Picture("EV10000", support::SolidPicture(800, 600, kScene));
  bool checked = false;
  Play(U8(u8".GRP EV10000\nあ\n\n"), [&](int wait) {
    if (wait != 1 || checked) return;
    checked = true;
    EXPECT_EQ(Client().pixels[10 * 800 + 10], kScene);
    person.Clicks(0);
  });
  EXPECT_TRUE(checked);
}

TEST_F(MessageCommandsTest, TheBacklogButtonHidesTheWindowUntilTheBacklogCloses) {
  int step = 0;
  bool waits_after = false;
  Play(U8(u8"あ\n\n.PST X = 1\n"), [&](int wait) {
    if (wait != 1) return;
    switch (step) {
      case 0:
        ClickButton(kBacklogButton);
        ++step;
        break;
      case 1:
        if (!g_message_window->visible()) {
          person.Clicks(1, Frame() + 5);  // closes the backlog
          ++step;
        }
        break;
      case 2:
        if (g_message_window->visible()) {
          waits_after = InClickWait() && VariableValue("X", -1) == -1;
          person.MovesCursor(100, 100);  // off the buttons
          person.Clicks(0, Frame() + 2);
          ++step;
        }
        break;
    }
  });
  EXPECT_EQ(step, 3);
  EXPECT_TRUE(waits_after);
  EXPECT_EQ(VariableValue("X", -1), 1);
}

TEST_F(MessageCommandsTest, KeySkipHoldsEachPageFor100ms) {
  std::vector<uint32_t> line_times;  // when each line was first seen
  std::string last_seen;
  Play(
      U8(u8"あ\n\nい\n\nう\n\nえ\n\n"),
      [&](int wait) {
        if (Newest() != last_seen) {
          last_seen = Newest();
          line_times.push_back(plat::NowMs());
        }
        if (wait == 1 && InClickWait() && SkipMode == 0) person.HoldsKey(plat::kDikLShift);
      },
      [] {
        g_game_settings.TextSkip1 = 0;
        plat::headless::SetFrameStep(10);
      });
  ASSERT_EQ(line_times.size(), 4u);
  // From the second line on: its frame after the clear, the page break's frame, the 100 ms
  // that ignore input, and the frame after the page is cleared.
  for (size_t i = 2; i < line_times.size(); ++i) EXPECT_EQ(line_times[i] - line_times[i - 1], 130u) << i;
}

TEST_F(MessageCommandsTest, ButtonSkipHoldsEachPageFor100ms) {
  std::vector<uint32_t> line_times;  // when each line was first seen
  std::string last_seen;
  bool clicked = false;
  Play(
      U8(u8"あ\n\nい\n\nう\n\nえ\n\n"),
      [&](int wait) {
        if (Newest() != last_seen) {
          last_seen = Newest();
          line_times.push_back(plat::NowMs());
        }
        if (wait == 1 && InClickWait() && !clicked) {
          clicked = true;
          ClickButton(kSkipButton);
        }
      },
      [] {
        g_game_settings.TextSkip1 = 0;
        plat::headless::SetFrameStep(10);
      });
  ASSERT_EQ(line_times.size(), 4u);
  // From the second line on: its frame after the clear, the page break's 100 ms that a press
  // would end, and the frame after the page is cleared.
  for (size_t i = 2; i < line_times.size(); ++i) EXPECT_EQ(line_times[i] - line_times[i - 1], 120u) << i;
}

TEST_F(MessageCommandsTest, SkippingDrawsEachLineAtOnceUntilAClickWithinItsWaitEndsIt) {
  const std::vector<std::string> lines = {SJIS(u8"あいうえお"), SJIS(u8"かきくけこ"), SJIS(u8"さしすせそ"),
                                          SJIS(u8"たちつてと")};
  std::vector<std::string> waited_on;
  std::vector<std::string> seen_whole;  // lines already whole in the first frame that shows them
  std::string last_seen;
  int32_t mode_in_wait = -1;
  uint32_t light_in_wait = 0;
  Play(
      U8(u8"あいうえお\n\nかきくけこ\n\nさしすせそ\n\nたちつてと\n\n"),
      [&](int wait) {
        if (Newest() != last_seen) {
          last_seen = Newest();
          if (SkipMode != 0 && Pen() == Point{160, 0}) seen_whole.push_back(last_seen);
          // During the skip's 100 ms at the third line's page break.
          if (SkipMode == 1 && last_seen == lines[2]) person.Clicks(0);
        }
        if (!InClickWait() || wait <= int(waited_on.size())) return;
        waited_on.push_back(Newest());
        if (wait == 1) {
          ClickButton(kSkipButton);
        } else {
          if (wait == 2) {
            mode_in_wait = SkipMode;
            light_in_wait = Opacity(kSkipButton);
          }
          person.MovesCursor(100, 100);
          person.Clicks(0, Frame() + 2);
        }
      },
      [] {
        g_game_settings.TextSkip1 = 0;
        SetMessageWait(3);  // 40 ms a character when typed
        plat::headless::SetFrameStep(10);
      });
  EXPECT_EQ(seen_whole, (std::vector<std::string>{lines[1], lines[2]}));
  // The click ended the skip: that page waited, and so did the next one.
  EXPECT_EQ(waited_on, (std::vector<std::string>{lines[0], lines[2], lines[3]}));
  EXPECT_EQ(mode_in_wait, 0);
  EXPECT_EQ(light_in_wait, 128u);
}

TEST_F(MessageCommandsTest, AutoModeLightsItsButtonAndALeftClickInItsWaitEndsIt) {
  std::vector<std::string> waited_on;
  uint32_t light_in_auto_wait = 0;
  int32_t mode_in_wait = -1;
  uint32_t light_in_wait = 0;
  bool started = false, clicked = false;
  Play(
      U8(u8"あ\n\nい\n\nう\n\n"),
      [&](int wait) {
        if (!started) {
          started = true;
          AutoMode = 1;  // as the auto button leaves it, with the pointer elsewhere
        }
        // The first page break passed by itself and lit the button; the second one's auto wait
        // (1200 ms) ends on a click.
        if (!clicked && wait == 0 && AutoMode && Newest() == SJIS(u8"い") && MessageShown) {
          clicked = true;
          light_in_auto_wait = Opacity(kAutoButton);
          person.Clicks(0);
        }
        if (!InClickWait() || wait <= int(waited_on.size())) return;
        waited_on.push_back(Newest());
        if (wait == 1) {
          mode_in_wait = AutoMode;
          light_in_wait = Opacity(kAutoButton);
        }
        person.Clicks(0, Frame() + 2);
      },
      [] { SetMessageSkip(3); });
  EXPECT_TRUE(clicked);
  EXPECT_EQ(light_in_auto_wait, 255u);
  EXPECT_EQ(waited_on, (std::vector<std::string>{SJIS(u8"い"), SJIS(u8"う")}));
  EXPECT_EQ(mode_in_wait, 0);
  EXPECT_EQ(light_in_wait, 128u);
}

TEST_F(MessageCommandsTest, ThePageIconBlinks200msOnAnd200msOff) {
  std::vector<std::pair<bool, uint32_t>> changes;  // (shown, time) at each change, from the wait's start
  uint32_t start = 0;
  Play(
      U8(u8"あ\n\n"),
      [&](int wait) {
        if (wait != 1) return;
        auto* icon = dynamic_cast<ImageObject*>(g_message_window->LastChild());
        ASSERT_NE(icon, nullptr);
        if (changes.empty()) start = plat::NowMs();
        if (changes.empty() || changes.back().first != icon->visible())
          changes.emplace_back(icon->visible(), plat::NowMs() - start);
        if (plat::NowMs() - start >= 1000 && InClickWait()) person.Clicks(0);
      },
      [] { plat::headless::SetFrameStep(10); });
  const std::vector<std::pair<bool, uint32_t>> expected = {
      {true, 0}, {false, 200}, {true, 400}, {false, 600}, {true, 800}};
  ASSERT_GE(changes.size(), expected.size());
  changes.resize(expected.size());
  EXPECT_EQ(changes, expected);
}

TEST_F(MessageCommandsTest, AHiddenSkipButtonDoesNothing) {
  int frames_after_click = -1;
  int32_t mode_after_click = -1;
  bool still_waiting = false;
  Play(
      U8(u8"あ\n\n"),
      [&](int wait) {
        if (wait != 1) return;
        if (frames_after_click < 0) {
          EXPECT_FALSE(g_message_window->buttons[kSkipButton]->visible());  // page 1 is unread
          ClickButton(kSkipButton);
          frames_after_click = 0;
        } else if (++frames_after_click == 10) {
          mode_after_click = SkipMode;
          still_waiting = InClickWait();
          person.MovesCursor(100, 100);
          person.Clicks(0, Frame() + 2);
        }
      },
      [] { g_game_settings.TextSkip1 = 1; });
  EXPECT_EQ(mode_after_click, 0);
  EXPECT_TRUE(still_waiting);
}

TEST_F(MessageCommandsTest, AFailedQuickSaveAndAQuickLoadWithoutAFileLeaveTheWaitRunning) {
  // Only the load's question is asked: a failed save shows no box.
  person.AnswersMessageBox(plat::kIdYes, U8(u8"ロードしてもよろしいですか？"));
  int step = 0;
  int frames = 0;
  const int32_t result = Play(U8(u8"あ\n\n.PST X = 1\n"), [&](int wait) {
    if (wait != 1) return;
    ++frames;
    if (step == 0) {
      plat::SetDiskSpaceLimit(0);  // a full disk
      ClickButton(kQuickSaveButton);
      ++step;
    } else if (step == 1 && frames == 10) {
      plat::SetDiskSpaceLimit(std::nullopt);
      EXPECT_FALSE(SaveExists(kFirstQuickSave));
      ClickButton(kQuickLoadButton);
      ++step;
    } else if (step == 2 && plat::headless::PendingMessageBoxAnswers() == 0 && frames == 20) {
      EXPECT_TRUE(InClickWait());
      person.MovesCursor(100, 100);
      person.Clicks(0, Frame() + 2);
      ++step;
    }
  });
  EXPECT_EQ(step, 3);
  EXPECT_EQ(result, 0);  // the story ran to its end, no load
  EXPECT_EQ(VariableValue("X", -1), 1);
}

TEST_F(MessageCommandsTest, AutoModeWaitsForTheVoiceThenTwiceTheSkipTime) {
  game.Sound("voice/V1", 0.3);
  struct Case {
    int32_t skip_index;
    uint32_t wait_ms;
  } cases[] = {{3, 1200}, {0, 100}};
  for (const Case& c : cases) {
    uint32_t voice_end = 0, next_line = 0;
    bool voice_started = false;
    int clicks = 0;
    uint32_t auto_light = 0;
    Play(
        U8(u8"あ\n\nい\n\nう\n\n"),
        [&](int wait) {
          StreamTick();
          if (wait == 1 && InClickWait() && clicks == 0) {
            ClickButton(kAutoButton);
            ++clicks;
          }
          if (AutoMode && Newest() == SJIS(u8"い") && !voice_started) {
            voice_started = PlayStream(g_sources.sound, "voice/V1.ogg", 3, 0, 4096, 0, 0) == 3;
          }
          if (voice_started && !voice_end && !IsSoundChannelPlaying(3)) voice_end = plat::NowMs();
          if (Newest() == SJIS(u8"う") && !next_line) {
            next_line = plat::NowMs();
            auto_light = Opacity(kAutoButton);
          }
          if (Newest() == SJIS(u8"う") && InClickWait()) person.Clicks(0);  // auto mode goes on to the end
        },
        [&] { SetMessageSkip(c.skip_index); });
    ASSERT_TRUE(voice_started) << c.skip_index;
    ASSERT_NE(voice_end, 0u) << c.skip_index;
    ASSERT_NE(next_line, 0u) << c.skip_index;
    EXPECT_GE(next_line - voice_end, c.wait_ms) << c.skip_index;
    EXPECT_LE(next_line - voice_end, c.wait_ms + 4 * 16) << c.skip_index;
    EXPECT_EQ(auto_light, 255u) << c.skip_index;
    EXPECT_EQ(clicks, 1) << c.skip_index;
  }
}

TEST_F(MessageCommandsTest, ALeftClickWhileAutoModeWaitsForTheVoiceEndsItAndThePageWaits) {
  game.Sound("voice/V1", 3.0);
  bool started = false;
  uint64_t click_at = 0;
  std::vector<std::string> waited_on;
  int32_t mode_in_wait = -1;
  bool voice_in_wait = false;
  Play(U8(u8".VOI V1\nあ\n\nい\n\n"), [&](int wait) {
    StreamTick();
    if (!started) {
      started = true;
      AutoMode = 1;  // as the auto button leaves it
    }
    // Well inside the voice's three seconds, the page break waits for it to end.
    if (!click_at && MessageShown && IsSoundChannelPlaying(3)) click_at = Frame() + 20;
    if (Frame() == click_at) person.Clicks(0);
    if (!InClickWait() || wait <= int(waited_on.size())) return;
    waited_on.push_back(Newest());
    if (wait == 1) {
      mode_in_wait = AutoMode;
      voice_in_wait = IsSoundChannelPlaying(3) != 0;
    }
    person.Clicks(0, Frame() + 2);
  });
  EXPECT_NE(click_at, 0u);
  EXPECT_EQ(waited_on, (std::vector<std::string>{SJIS(u8"あ"), SJIS(u8"い")}));
  EXPECT_EQ(mode_in_wait, 0);
  EXPECT_TRUE(voice_in_wait);  // the click ended the wait for it
}

TEST_F(MessageCommandsTest, RightClickOrEscapeHidesTheWindowUntilTheNextPress) {
  for (bool escape : {false, true}) {
    int step = 0;
    uint64_t hidden_at = 0, shown_at = 0;
    bool waits_after_show = false;
    int32_t x_after_show = 0;
    Play(U8(u8".PST X = 0\nあ\n\n.PST X = 1\n"), [&](int wait) {
      if (wait != 1) return;
      switch (step) {
        case 0:
          if (escape)
            person.PressesKey(plat::kDikEscape);
          else
            person.Clicks(1);
          ++step;
          break;
        case 1:
          if (!g_message_window->visible()) {
            hidden_at = Frame();
            person.Clicks(0, Frame() + 20);  // only shows the window again
            ++step;
          }
          break;
        case 2:
          if (g_message_window->visible()) {
            shown_at = Frame();
            ++step;
          }
          break;
        case 3:
          if (Frame() == shown_at + 10) {
            x_after_show = VariableValue("X", -1);
            waits_after_show = InClickWait();
            person.Clicks(0);
            ++step;
          }
          break;
      }
    });
    EXPECT_NE(hidden_at, 0u) << escape;
    EXPECT_GE(shown_at, hidden_at + 20) << escape;  // hidden until the press
    EXPECT_EQ(step, 4) << escape;
    EXPECT_TRUE(waits_after_show) << escape;
    EXPECT_EQ(x_after_show, 0) << escape;
    EXPECT_EQ(VariableValue("X", -1), 1) << escape;
  }
}

TEST_F(MessageCommandsTest, TheNamesShowInTheWindowAndTheBacklogAlike) {
  struct Case {
    const char* family;
    std::string shown;
    int32_t pen_x;
  } cases[] = {
      {nullptr, SJIS(u8"「小野寺と直樹」"), 32 * 8},
      {"#2", SJIS(u8"「#2と直樹」"), 32 + 16 + 16 + 32 * 4},  // expanded once only
  };
  for (const Case& c : cases) {
    std::string newest;
    int32_t pen_x = -1;
    Play(
        U8(u8"「#1と#2」\n\n"),
        [&](int wait) {
          if (wait == 1 && pen_x < 0) {
            newest = Newest();
            pen_x = Pen().x;
            person.Clicks(0);
          }
        },
        [&] {
          // The run reads the names from the system save file, as the player left them.
          if (c.family) std::strcpy(g_global_save.family_name, c.family);
          std::filesystem::remove(InFolder("save00.dat"));
        });
    EXPECT_EQ(newest, c.shown);
    EXPECT_EQ(pen_x, c.pen_x);
  }
}

TEST_F(MessageCommandsTest, AMessageAndItsNamesAreCutAtACharacterBoundaryAt1023Bytes) {
  std::string line;
  for (int i = 0; i < 500; ++i) line += U8(u8"あ");
  line += "#1#1#1#1";  // 1000 bytes, then four names of 6 bytes: the last does not fit whole
  std::string newest;
  Play(
      line + "\n\n",
      [&](int wait) {
        if (wait == 1 && newest.empty()) {
          newest = Newest();
          person.Clicks(0);
        }
      },
      [] { SetMessageWait(0); });
  ASSERT_EQ(newest.size(), 1022u);
  EXPECT_EQ(newest.substr(1000), std::string(SJIS(u8"小野寺小野寺小野寺小野")));
}

TEST_F(MessageCommandsTest, TheButtonUnderThePointerLightsUp) {
  // (where the pointer goes, the opacities of the five buttons a few frames later)
  const std::vector<std::pair<Point, std::vector<uint32_t>>> steps = {
      {{776, 452}, {255, 128, 128, 128, 128}},  // backlog
      {{752, 488}, {128, 255, 128, 128, 128}},  // the edge skip and auto share: the first one
      {{760, 500}, {128, 128, 255, 128, 128}},  // auto
      {{799, 559}, {128, 128, 128, 128, 255}},  // quick load
      {{700, 452}, {128, 128, 128, 128, 128}},  // beside the buttons
  };
  int frame = 0;  // of the click wait
  std::vector<std::vector<uint32_t>> seen;
  Play(U8(u8"あ\n\n"), [&](int wait) {
    if (wait != 1 || ++frame % 4 != 1) return;
    const size_t i = size_t(frame / 4);  // every fourth frame: what the last move did, then the next
    if (i > steps.size()) return;
    if (i > 0) {
      std::vector<uint32_t> lights;
      for (int b = 0; b < kMessageButtonCount; ++b) lights.push_back(Opacity(b));
      seen.push_back(lights);
    }
    if (i < steps.size())
      person.MovesCursor(steps[i].first.x, steps[i].first.y);
    else
      person.Clicks(0);
  });
  ASSERT_EQ(seen.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(seen[i], steps[i].second) << i;
}

TEST_F(MessageCommandsTest, QuickSaveAndQuickLoadThroughTheButtons) {
  int step = 0;
  person.AnswersMessageBox(plat::kIdOk, U8(u8"セーブしました"));
  person.AnswersMessageBox(plat::kIdNo, U8(u8"ロードしてもよろしいですか？"));
  person.AnswersMessageBox(plat::kIdYes, U8(u8"クイックロード"));
  const int32_t result = Play(U8(u8"あ\n\nい\n\n"), [&](int wait) {
    if (wait != 1) return;
    if (step == 0) {
      ClickButton(kQuickSaveButton);
      ++step;
    } else if (step == 1 && SaveExists(kFirstQuickSave)) {
      ClickButton(kQuickLoadButton);  // answered No: the wait goes on
      ++step;
    } else if (step == 2 && plat::headless::PendingMessageBoxAnswers() == 1) {
      ClickButton(kQuickLoadButton);
      ++step;
    }
  });
  EXPECT_EQ(step, 3);
  EXPECT_EQ(plat::headless::PendingMessageBoxAnswers(), 0u);
  EXPECT_EQ(result, 2 + 90);  // the load of the newest quick save, file 91
  EXPECT_EQ(GetLoadSlot(), 90);
}

TEST_F(MessageCommandsTest, AFontChangeRestartsTheLineAndRedrawsTheWaitingOne) {
  int changes = 0;
  std::string face_in_wait;
  Point pen_in_wait;
  bool redrawn = false;
  Play(
      U8(u8"あいうえお\n\nかき\n\n"),
      [&](int wait) {
        // Twice while the first line is typed: after two characters, and again once the restarted
        // line has its first one.
        if (wait == 0 && ((changes == 0 && Pen().x == 64) || (changes == 1 && Pen().x == 32))) {
          std::strcpy(g_game_settings.FontName, changes == 0 ? SJIS(u8"ＭＳ 明朝") : SJIS(u8"ＭＳ Ｐゴシック"));
          SettingsChanged |= kChangedFont;
          ++changes;
        }
        if (wait == 1 && face_in_wait.empty()) {
          face_in_wait = g_message_window->text->font()->logfont().face_name;
          pen_in_wait = Pen();
          // During the wait: the newest line again in the new font.
          std::strcpy(g_game_settings.FontName, SJIS(u8"ＭＳ ゴシック"));
          SettingsChanged |= kChangedFont;
        }
        if (wait == 1 && !redrawn && !(SettingsChanged & kChangedFont)) {
          redrawn = true;
          EXPECT_STREQ(g_message_window->text->font()->logfont().face_name, SJIS(u8"ＭＳ ゴシック"));
          EXPECT_EQ(g_message_window->text->GetFontMetrics(), (Point{32, 35}));
          EXPECT_EQ(Pen(), (Point{160, 0}));
          person.Clicks(0);
        }
        if (wait == 2) person.Clicks(0);
      },
      [] { plat::headless::SetFrameStep(10); });
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(face_in_wait, SJIS(u8"ＭＳ Ｐゴシック"));
  EXPECT_EQ(pen_in_wait, (Point{160, 0}));
  EXPECT_TRUE(redrawn);
}

TEST_F(MessageCommandsTest, TofClosesTheWindowSoThePageBreakDoesNotWait) {
  bool shown_before = false;
  EXPECT_EQ(
      Play(U8(u8"あ\n.TOF\n\n.PST X = 1\n"), [&](int) { shown_before = shown_before || g_message_window->visible(); }),
      0);
  EXPECT_TRUE(shown_before);
  EXPECT_EQ(VariableValue("X", -1), 1);
  EXPECT_EQ(MessageShown, 0);
}

TEST_F(MessageCommandsTest, EachPageBreakSnapshotsTheVariablesOfThePageThatFollows) {
  int32_t snapshot_in_second_wait = -1;
  Play(U8(u8".PST A = 1\nえ\n\n.PST A = 2\nお\n\n"), [&](int wait) {
    if (wait == 1 && InClickWait()) person.Clicks(0, Frame() + 2);
    if (wait == 2 && InClickWait() && snapshot_in_second_wait < 0) {
      ScriptVariable* a = g_variable_snapshot.Find("A");
      snapshot_in_second_wait = a ? a->value : -2;
      person.Clicks(0);
    }
  });
  EXPECT_EQ(snapshot_in_second_wait, 1);
}

// Without the host: the commands on nodes of their own, so that what a wait leaves behind is
// seen before a run's teardown would hide it.
class MessageWaitTidyUpTest : public GameTest {
 protected:
  void InScreen(const std::function<void(GameScriptStateGroup&)>& body) {
    game.Sound("voice/V1", 5.0);
    bool ran = false;
    EXPECT_EQ(RunInGame([&] {
                ScopedObject<GameMessageWindow> window(new GameMessageWindow(800, 200, 24, 40, 44, 16));
                window->SetPosition(0.0f, 400.0f);
                window->Hide();
                window->base_delay = 10;
                g_window_root->Adopt(window.get());
                g_message_window = window.get();
                GameScriptStateGroup group;
                group.Compile(SJIS(u8"あ\n\n"), "t");
                body(group);
                g_message_window = nullptr;
                ran = true;
              }),
              0);
    EXPECT_TRUE(ran);
  }
};

TEST_F(MessageWaitTidyUpTest, AMenuRequestDuringTheClickWaitOrTheBacklogLeavesNothing) {
  for (bool in_backlog : {false, true}) {
    InScreen([&](GameScriptStateGroup& group) {
      ScriptState* page_break = ExecuteMessageCommand(group.first_state());
      ASSERT_NE(page_break, nullptr);
      ASSERT_EQ(page_break->type, kNodePageBreak);
      ASSERT_EQ(PlayStream(g_sources.sound, "voice/V1.ogg", 3, 0, 4096, 0, 0), 3);
      const int window_children = support::ChildCount(g_message_window);
      const int root_children = support::ChildCount(g_window_root);
      int frames = 0;
      OnFrame([&](uint64_t) {
        ++frames;
        if (in_backlog && frames == 3) ClickOn(person, kBacklogButton);
        if (frames == 10) MenuRequest = 1;
      });
      bool thrown = false;
      try {
        ExecuteMessageCommand(page_break);
      } catch (const ScriptException& e) {
        thrown = e.code == 0;
      }
      OnFrame(nullptr);
      EXPECT_TRUE(thrown) << in_backlog;
      EXPECT_EQ(support::ChildCount(g_message_window), window_children) << in_backlog;
      EXPECT_EQ(support::ChildCount(g_window_root), root_children) << in_backlog;
      EXPECT_EQ(IsSoundChannelPlaying(3), 0) << in_backlog;
    });
  }
}

}  // namespace
