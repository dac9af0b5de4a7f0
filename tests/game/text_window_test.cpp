// The text window in the running program: construction, the cells' effects, the
// per-character wait by the virtual clock and its end on a click, the font change, and the
// wait cursor's animation, its skip-hold and voice-end paths and its tidy-up.
#include "game/text_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/act.h"
#include "base/exception.h"
#include "base/input.h"
#include "game/game_screen.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/sjis.h"
#include "platform/time.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "sound/ogg_source.h"
#include "sound/sound_device.h"
#include "support/game/harness.h"

namespace {

using support::GameTest;
namespace colors = support::system_colors;

// Converts into a full-size array, then shrinks it to the returned count, so the end cell that
// stops Begin is the last element.
std::vector<TextCell> Cells(const std::string& text) {
  std::vector<TextCell> cells(kTextCellCapacity);
  cells.resize(TextToCells(cells, text.c_str()));
  return cells;
}

// The hook's calls, by frame.
std::vector<uint64_t> g_hook_frames;
// Tests that pass this hook also pass 7, which shows that the argument arrives unchanged. Frame
// numbers are stored as absolute values; tests subtract their own start.
void RecordHook(uint32_t argument) {
  EXPECT_EQ(argument, 7u);
  g_hook_frames.push_back(plat::headless::FrameCount());
}

// Runs each test body inside the game, where time moves by a fixed 10 ms a frame, so waits can be
// checked as exact frame counts: 20 ms is 2 frames. Input is scheduled for a future frame before
// the call that blocks on it.
class TextWindowTest : public GameTest {
 protected:
  // Runs body with a 64 x 32 text window at (100, 50) in the program's window, 10 ms a frame.
  void WithWindow(const std::function<void(TextWindow&)>& body) {
    // A test may call WithWindow several times, so calls recorded by an earlier run must go.
    g_hook_frames.clear();
    // RunInGame could return 0 without having reached the end of the body; this flag shows that it
    // did.
    bool ran = false;
    EXPECT_EQ(RunInGame([&] {
                plat::headless::SetFrameStep(10);
                ScopedObject<TextWindow> window(new TextWindow(64, 32));
                window->SetPosition(100.0f, 50.0f);
                g_window_root->Adopt(window.get());
                // One frame passes before the body starts, so the body's frame counts and dirty
                // rectangle begin after the window has joined the tree.
                PumpFrame();
                body(*window.get());
                ran = true;
              }),
              0);
    EXPECT_TRUE(ran);
  }

  // The client picture is 800 pixels wide and stored row by row.
  static uint32_t ClientPixel(int x, int y) { return Client().pixels[size_t(y) * 800 + size_t(x)]; }
};

TEST_F(TextWindowTest, StartsAsATransparentCanvasInWhiteBoldShadowedGothic16) {
  WithWindow([](TextWindow& w) {
    EXPECT_EQ(w.GetWidth(), 64);
    EXPECT_EQ(w.GetHeight(), 32);
    EXPECT_EQ(w.GetStyle(), kStyleBold | kStyleShadow);
    EXPECT_EQ(w.GetTextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(w.GetFontMetrics(), (Point{16, 16}));
    EXPECT_EQ(w.layout().box, (Rect{0, 0, 64, 32}));
    EXPECT_EQ(w.draw_params().flags, uint32_t(kDrawPerPixelWeight));
    EXPECT_EQ(w.skip_hold_time, 0u);
    ASSERT_NE(w.font(), nullptr);
    EXPECT_STREQ(w.font()->logfont().face_name, SJIS(u8"ＭＳ ゴシック"));
    // In a Windows LOGFONT a negative height asks for the character height, without the internal
    // leading, rather than the cell height.
    EXPECT_EQ(w.font()->logfont().height, -16);
    EXPECT_EQ(w.surface()->font(), w.font());
    EXPECT_EQ(w.surface()->text_antialias(), 1);
    EXPECT_EQ(w.GetLayoutSpare(), 0u);
    // Zero in all four channels, alpha included, is what makes the new canvas transparent.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(reinterpret_cast<const uint32_t*>(w.view().Row(y))[x], 0u);
  });
}

TEST_F(TextWindowTest, CellsChangeTheLayoutAndTheWait) {
  WithWindow([](TextWindow& w) {
    // The rows run in order on one window, so each expected style builds on the rows before it.
    // Bold and shadow are switched off one by one, then any nonzero value switches a style on, as
    // the 5 for outline does. Kind 3 and the end cell leave the style as it was.
    struct Case {
      TextCell cell;
      std::function<uint32_t()> read;
      uint32_t expected;
    } cases[] = {
        {{kCellColor, 0xFF112233}, [&] { return w.GetTextColor(); }, 0xFF112233},
        {{kCellDelay, 45}, [&] { return w.delay; }, 45},
        {{kCellWaiting, 0}, [&] { return w.waiting; }, 0},
        {{kCellBold, 0}, [&] { return w.GetStyle(); }, kStyleShadow},
        {{kCellShadow, 0}, [&] { return w.GetStyle(); }, 0},
        {{kCellOutline, 5}, [&] { return w.GetStyle(); }, kStyleOutline},
        {{kCellBold, 1}, [&] { return w.GetStyle(); }, kStyleOutline | kStyleBold},
        {{3, 77}, [&] { return w.GetStyle(); }, kStyleOutline | kStyleBold},
        {{kCellEnd, 77}, [&] { return w.GetStyle(); }, kStyleOutline | kStyleBold},
    };
    for (const Case& c : cases) {
      w.PutCell(c.cell);
      EXPECT_EQ(c.read(), c.expected) << "kind " << c.cell.kind;
    }
    // Begin starts every text with waiting on, the given colour, delay and hook.
    TextCell end{};
    // The text is a lone end cell, so Begin only sets up its state and draws nothing. The table
    // above left waiting off, so the 1 below comes from Begin.
    w.Begin(0xFF445566, 12, &end, RecordHook, 7);
    EXPECT_EQ(w.waiting, 1u);
    EXPECT_EQ(w.delay, 12u);
    EXPECT_EQ(w.GetTextColor(), 0xFF445566u);
    EXPECT_EQ(w.hook, &RecordHook);
    EXPECT_EQ(w.hook_argument, 7u);
  });
}

TEST_F(TextWindowTest, ACharacterMarksOnlyItsCellDirty) {
  WithWindow([](TextWindow& w) {
    EXPECT_TRUE(RectIsEmpty(w.invalid()));
    w.SetCursor(16, 0);
    w.PutCell(TextCell{kCellChar, 'A'});
    // Bold and shadow widen the 16 x 16 cell by one pixel each way they reach.
    EXPECT_EQ(w.invalid(), (Rect{16, 0, 34, 17}));
    // A half-width character moves the pen by 8, half the cell, while the dirty rectangle covers
    // the full 16 plus 2 to the right and 1 below.
    EXPECT_EQ(w.GetCursor(), (Point{24, 0}));
  });
}

TEST_F(TextWindowTest, ClearFillsTheWholeCanvasAndMarksItDirtyWithoutMovingThePen) {
  WithWindow([](TextWindow& w) {
    w.SetCursor(16, 8);
    // The colour is stored as given, alpha 0x80 included, and not blended with what was there.
    w.Clear(0x80FF0000);
    EXPECT_EQ(w.invalid(), (Rect{0, 0, 64, 32}));
    EXPECT_EQ(w.GetCursor(), (Point{16, 8}));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(reinterpret_cast<const uint32_t*>(w.view().Row(y))[x], 0x80FF0000u);
  });
}

TEST_F(TextWindowTest, CharactersWaitOnlyWithADelayAndWaitingOn) {
  // Begin returns only after the last wait. With 20 ms each, the hook runs at frames 0, 2 and 4
  // and the call ends at 6. A character that does not wait, because the delay is 0 or waiting is
  // off, does not call the hook either.
  struct Case {
    const char* what;
    uint32_t delay;
    std::vector<TextCell> cells;
    std::vector<uint64_t> hook_frames;  // after the start
    uint64_t frames;
  } cases[] = {
      {"no delay", 0, Cells("abc"), {}, 0},
      {"waiting off", 50, {{kCellWaiting, 0}, {kCellChar, 'a'}, {kCellChar, 'b'}, {}}, {}, 0},
      {"20 ms each at 10 ms a frame", 20, Cells("abc"), {0, 2, 4}, 6},
      {"waiting off, then on",
       20,
       {{kCellWaiting, 0}, {kCellChar, 'a'}, {kCellWaiting, 1}, {kCellChar, 'b'}, {}},
       {0},
       2},
  };
  for (const Case& c : cases) {
    // Each case gets a new window, so neither the pen position nor the waiting state carries over.
    WithWindow([&](TextWindow& w) {
      const uint64_t start = Frame();
      w.Begin(0xFFFFFFFF, c.delay, c.cells.data(), RecordHook, 7);
      EXPECT_EQ(Frame() - start, c.frames) << c.what;
      std::vector<uint64_t> relative;
      for (uint64_t f : g_hook_frames) relative.push_back(f - start);
      EXPECT_EQ(relative, c.hook_frames) << c.what;
    });
  }
}

TEST_F(TextWindowTest, AClickOrAHeldSkipKeyEndsEveryLaterWaitOfTheLineInThatFrame) {
  // The held key is not released, so its run comes after the click's run.
  for (bool skip_key : {false, true}) {
    WithWindow([&](TextWindow& w) {
      const uint64_t start = Frame();
      // During the second character's 40 ms.
      if (skip_key)
        person.HoldsKey(plat::kDikLShift, start + 6);
      else
        person.Clicks(0, start + 6);
      std::vector<TextCell> cells = Cells("abcdefghij");
      // At 40 ms a character takes 4 frames. The input at frame 6 falls into the second wait,
      // which spans frames 4 to 8, so the hook has run at 0 and 4, and the other eight calls all
      // happen at frame 6.
      w.Begin(0xFFFFFFFF, 40, cells.data(), RecordHook, 7);
      EXPECT_EQ(Frame(), start + 6) << skip_key;
      std::vector<uint64_t> expected = {start, start + 4};
      expected.resize(10, start + 6);  // the hook still runs before each remaining character
      EXPECT_EQ(g_hook_frames, expected) << skip_key;
      // Eight characters of 8 pixels fill the 64, and the last two stand on the second line: x = 2
      // x 8, y = 16.
      EXPECT_EQ(w.GetCursor(), (Point{16, 16})) << skip_key;  // ten half-width characters wrapped once at 64
    });
  }
}

TEST_F(TextWindowTest, SetFontSelectsTheNewFontAtOnce) {
  WithWindow([](TextWindow& w) {
    w.SetFont(32, 3, nullptr);
    // The second number is the line height, size plus spacing: 32 + 3 = 35.
    EXPECT_EQ(w.GetFontMetrics(), (Point{32, 35}));
    EXPECT_STREQ(w.font()->logfont().face_name, SJIS(u8"ＭＳ ゴシック"));
    EXPECT_EQ(w.font()->logfont().height, -32);
    // The canvas keeps its own pointer to the font, so it has to be switched together with the
    // window's.
    EXPECT_EQ(w.surface()->font(), w.font());
    // Drawn before any Begin: the canvas must not use the released font.
    w.PutCell(TextCell{kCellChar, 0x82A0});
    EXPECT_FALSE(RectIsEmpty(w.invalid()));
    w.SetFont(24, 0, SJIS(u8"ＭＳ 明朝"));
    EXPECT_STREQ(w.font()->logfont().face_name, SJIS(u8"ＭＳ 明朝"));
    EXPECT_EQ(w.surface()->font(), w.font());
    EXPECT_EQ(w.GetFontMetrics(), (Point{24, 24}));
  });
}

TEST_F(TextWindowTest, NewLineReturnsTheLineHeightAndStartsTheLine) {
  WithWindow([](TextWindow& w) {
    w.SetCursor(48, 10);
    // The pen goes to x = 0 and down by the returned height: 10 + 16 = 26, then 26 + 35 = 61. That
    // is below the 32-pixel canvas; NewLine does not hold the pen inside.
    EXPECT_EQ(w.NewLine(), 16);
    EXPECT_EQ(w.GetCursor(), (Point{0, 26}));
    w.SetFont(32, 3, nullptr);
    EXPECT_EQ(w.NewLine(), 35);
    EXPECT_EQ(w.GetCursor(), (Point{0, 61}));
  });
}

TEST_F(TextWindowTest, HideAndShowTheCanvas) {
  WithWindow([](TextWindow& w) {
    w.Hide();
    EXPECT_FALSE(w.visible());
    // The canvas has a visible flag of its own for drawing, and Hide and Show must change both.
    EXPECT_EQ(w.draw_visible(), 0);
    w.Show();
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(w.draw_visible(), 1);
  });
}

TEST_F(TextWindowTest, TheWaitCursorTurnsEvery100msBeyondTheWindowsCorner) {
  for (int cursor : {0, 1}) {
    WithWindow([&](TextWindow& w) {
      // The test pictures use one colour per animation frame, base + 0 to base + 3, so subtracting
      // the base from a screen pixel gives the frame shown.
      const uint32_t base = cursor == 0 ? colors::kWaitCursor0 : colors::kWaitCursor1;
      ScopedACT task(w.StartWaitCursor(cursor, -1));
      // (frame, cursor frame shown), at each change of the picture at (164, 82).
      std::vector<std::pair<int, uint32_t>> seen;
      // The task is stepped by hand, once before each frame; 60 frames cover 600 ms, enough for
      // one full turn.
      for (int i = 0; i < 60; ++i) {
        RunACT(task.get());
        PumpFrame();
        // The window at (100, 50) measures 64 x 32, so its corner is (164, 82); adding 8 samples
        // the middle of the cursor.
        const uint32_t pixel = ClientPixel(164 + 8, 82 + 8);
        if (seen.empty() || seen.back().second != pixel - base) seen.emplace_back(i, pixel - base);
      }
      // The first change puts the first frame again; then one frame per 100 ms.
      const std::vector<std::pair<int, uint32_t>> expected = {{0, 0}, {20, 1}, {30, 2}, {40, 3}, {50, 0}};
      EXPECT_EQ(seen, expected) << "cursor " << cursor;
      // With no input and no voice channel (-1), nothing ends the task.
      EXPECT_EQ(task->state, 0);
      // Its 16 x 16 pixels start exactly at the window's bottom-right corner.
      EXPECT_EQ(ClientPixel(164, 82), base);
      EXPECT_EQ(ClientPixel(179, 97), base);
      EXPECT_NE(ClientPixel(163, 82), base);
      EXPECT_NE(ClientPixel(164, 81), base);
      EXPECT_NE(ClientPixel(180, 97), base);
      EXPECT_NE(ClientPixel(179, 98), base);
    });
  }
}

TEST_F(TextWindowTest, TheWaitCursorEndsOnAClickOrAfterTheSkipHoldTime) {
  // A wait ends 2 frames after the input that ends it: a click at frame 5 gives 7, a key at frame
  // 3 gives 5.
  struct Case {
    const char* what;
    uint32_t skip_hold;
    std::function<void(support::ScriptedPerson&, uint64_t)> act;
    uint32_t result;
    uint64_t frames;  // from the start to the end of the wait
  } cases[] = {
      {"a click", 0, [](support::ScriptedPerson& p, uint64_t s) { p.Clicks(0, s + 5); }, kInputMouseLeft, 7},
      {"Enter", 0, [](support::ScriptedPerson& p, uint64_t s) { p.PressesKey(plat::kDikReturn, s + 3); }, kInputOk, 5},
      {"a held skip key, after 300 ms", 300,
       [](support::ScriptedPerson& p, uint64_t s) {
         // The 300 ms add 30 frames to the press: 5 + 2 + 30 = 37. Letting go at frame 10 does not
         // call it off.
         p.HoldsKey(plat::kDikLShift, s + 5);
         p.ReleasesKey(plat::kDikLShift, s + 10);
       },
       kInputSkip1, 37},
      {"a held skip key without skip-hold time is no click", 0,
       [](support::ScriptedPerson& p, uint64_t s) {
         // With a skip-hold time of 0 the key has no effect, and the wait lasts until the click at
         // frame 20.
         p.HoldsKey(plat::kDikLShift, s + 2);
         p.ReleasesKey(plat::kDikLShift, s + 10);
         p.Clicks(0, s + 20);
       },
       kInputMouseLeft, 22},
      {"both buttons without skip-hold time: the right one's bit is dropped", 0,
       [](support::ScriptedPerson& p, uint64_t s) {
         p.Clicks(0, s + 3);
         p.Clicks(1, s + 3);
       },
       kInputMouseLeft, 5},
      {"both buttons with skip-hold time", 300,
       [](support::ScriptedPerson& p, uint64_t s) {
         // A click does not wait for the skip-hold time; the setting only lets the right button's
         // bit through to the result.
         p.Clicks(0, s + 3);
         p.Clicks(1, s + 3);
       },
       kInputMouseLeft | kInputMouseRight, 5},
  };
  WithWindow([&](TextWindow& w) {
    // Counted once, before any wait, so a cursor left behind by one case would fail that case and
    // the later ones.
    const int children = support::ChildCount(g_window_root);
    for (const Case& c : cases) {
      w.skip_hold_time = c.skip_hold;
      const uint64_t start = Frame();
      // The input has to be scheduled first, because WaitClick does not return until it arrives.
      c.act(person, start);
      EXPECT_EQ(w.WaitClick(0, -1), c.result) << c.what;
      EXPECT_EQ(Frame() - start, c.frames) << c.what;
      EXPECT_EQ(support::ChildCount(g_window_root), children) << c.what << ": the cursor is gone";
      PumpFrame();
    }
  });
}

TEST_F(TextWindowTest, TheWaitCursorEndsWhenTheVoiceEnds) {
  game.Sound("voice/V1", 0.3);
  // The stream is serviced on every frame, also on those that pass inside WaitClick.
  OnFrame([](uint64_t) { StreamTick(); });
  WithWindow([&](TextWindow& w) {
    ASSERT_EQ(PlayStream(g_sources.sound, "voice/V1.ogg", 3, 0, 4096, 0, 0), 3);
    const uint32_t start = plat::NowMs();
    // The result 0 tells the end of the voice from a click, which returns its button's bit.
    EXPECT_EQ(w.WaitClick(0, 3), 0u);
    const uint32_t waited = plat::NowMs() - start;
    // The voice lasts 0.3 s. The wait may not end earlier, while the upper limit leaves room for
    // the stream to run dry.
    EXPECT_GE(waited, 300u);
    EXPECT_LT(waited, 1000u);
    EXPECT_EQ(IsSoundChannelPlaying(3), 0);

    // A click while the voice plays ends the wait and stops the voice.
    ASSERT_EQ(PlayStream(g_sources.sound, "voice/V1.ogg", 3, 0, 4096, 0, 0), 3);
    // Frame 3 is 30 ms in, well before the voice would end by itself.
    person.Clicks(0, Frame() + 3);
    EXPECT_EQ(w.WaitClick(0, 3), kInputMouseLeft);
    EXPECT_EQ(IsSoundChannelPlaying(3), 0);
  });
}

TEST_F(TextWindowTest, TheWaitCursorIsFreedWhenAFrameThrows) {
  WithWindow([](TextWindow& w) {
    // Both counts are taken before the wait, so a task or a cursor window that outlives the
    // exception shows as a difference.
    const int tasks = support::FreeTaskCount();
    const int children = support::ChildCount(g_window_root);
    MenuRequest = 1;
    bool thrown = false;
    try {
      // No input is scheduled and no voice plays, so only the exception can end this wait.
      w.WaitClick(1, -1);
    } catch (const ScriptException& e) {
      thrown = e.code == 0;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(support::FreeTaskCount(), tasks);
    EXPECT_EQ(support::ChildCount(g_window_root), children);
  });
}

TEST_F(TextWindowTest, SetTextShowsTheNamesAndReleasesItsCellsWhenTheHookThrows) {
  WithWindow([](TextWindow& w) {
    // With a delay of 0 the hook is not called, so it may be null here.
    w.SetText(0xFFFFFFFF, 0, "#1", nullptr, 0);
    // "小野寺": three full-width characters.
    EXPECT_EQ(w.GetCursor(), (Point{48, 0}));
    w.SetCursor(0, 0);
    bool thrown = false;
    try {
      // The delay must not be 0, since only a character that waits calls the hook.
      w.SetText(
          0xFFFFFFFF, 10, "ab", [](uint32_t) { throw ScriptException{3}; }, 0);
    } catch (const ScriptException& e) {
      // Code 3 shows that the hook's own exception came through SetText unchanged.
      thrown = e.code == 3;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(w.GetCursor(), (Point{8, 0}));  // the first character was drawn before its hook
  });
}

}  // namespace
