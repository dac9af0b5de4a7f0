// Message windows in the running program: the frame and text window they are built with, the
// opening and closing of each style tick by tick, the game's buttons and hover rectangles, and
// the game's window with text over a scene as a golden picture.
#include "game/message_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/act.h"
#include "base/exception.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/text_window.h"
#include "pixel/dib_surface.h"
#include "platform/sjis.h"
#include "shell/frame_step.h"
#include "support/game/harness.h"
#include "support/golden.h"

namespace {

using support::GameTest;

// What one tick left behind.
struct Tick {
  // The wipes cut the content rectangle and the fades change the opacity. Positions are truncated
  // to whole pixels so that ticks can be compared exactly.
  Rect rect;
  int32_t x = 0, y = 0;
  uint32_t opacity = 0;
  bool window_shown = false, text_shown = false;
};

// The two visibility flags are read separately, so the text can report itself as shown while the
// window that holds it is hidden.
Tick Look(MessageWindow& w) {
  return Tick{w.frame->content(),
              TruncatePosition(w.frame->position.x),
              TruncatePosition(w.frame->position.y),
              w.frame->draw_params().opacity,
              w.visible(),
              w.text->visible()};
}

// Runs the task as the game does, one tick and one frame at a time, until it is done; the
// state after each tick.
std::vector<Tick> RunToEnd(MessageWindow& w, ACT* made) {
  // The scope takes over the task, so a caller passes the result of StartOpen or StartClose
  // straight in and must not keep it.
  ScopedACT task(made);
  std::vector<Tick> ticks;
  // A state of -1 means finished. A task that is finished from the start gives an empty list, and
  // the limit of 1000 ticks keeps one that never finishes from hanging the test.
  while (task->state != -1 && ticks.size() < 1000) {
    RunACT(task.get());
    // The look comes between the task's step and the frame, so entry i holds exactly what step i
    // left.
    ticks.push_back(Look(w));
    PumpFrame();
  }
  return ticks;
}

class MessageWindowTest : public GameTest {
 protected:
  // An ASSERT in the body returns from the body only, so ran still becomes true. It stays false
  // when the body throws or is not run at all, which would otherwise pass unnoticed.
  void InGame(const std::function<void()>& body) {
    bool ran = false;
    EXPECT_EQ(RunInGame([&] {
                body();
                ran = true;
              }),
              0);
    EXPECT_TRUE(ran);
  }
};

TEST_F(MessageWindowTest, IsAHalfTransparentBlackFrameWithTheTextWindowInsideItsMargins) {
  InGame([] {
    // The last four arguments are the left, right, top and bottom margins. The text is 300 - 10 -
    // 20 = 270 wide and 100 - 30 - 5 = 65 high, and it starts at (10, 30).
    ScopedObject<MessageWindow> w(new MessageWindow(300, 100, 10, 20, 30, 5));
    EXPECT_EQ(w->frame->content(), (Rect{0, 0, 300, 100}));
    EXPECT_EQ(w->frame->draw_params().flags, uint32_t(kDrawPerPixelWeight | kDrawOpacity));
    EXPECT_EQ(w->frame->draw_params().opacity, 128u);
    // The middle pixel is fully opaque black. The half transparency comes from the opacity of 128
    // in the draw parameters, not from the picture.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(w->frame->view().Row(50))[150], 0xFF000000u);
    EXPECT_EQ(w->text->GetWidth(), 270);
    EXPECT_EQ(w->text->GetHeight(), 65);
    EXPECT_EQ(w->text->position.x, 10.0f);
    EXPECT_EQ(w->text->position.y, 30.0f);
    EXPECT_EQ(w->text->GetCursor(), (Point{0, 0}));
    EXPECT_EQ(w->FirstChild(), static_cast<Node*>(w->frame));
    EXPECT_EQ(w->frame->NextSibling(), static_cast<Node*>(w->text));
    EXPECT_EQ(w->style, uint32_t(kOpenAtOnce));
    EXPECT_EQ(w->base_delay, 0u);
  });
}

TEST_F(MessageWindowTest, TheGamesWindowHasFiveButtonsAndFixedHoverRectangles) {
  InGame([] {
    ScopedObject<GameMessageWindow> w(new GameMessageWindow(800, 200, 24, 40, 44, 16));
    w->SetPosition(0.0f, 300.0f);  // the hover rectangles hold for (0, 400) only
    EXPECT_EQ(w->text->GetWidth(), 736);
    EXPECT_EQ(w->text->GetHeight(), 140);
    // Each button is a strip 48 wide and 24 high. Button 2 takes rows 336 to 360 of the system
    // picture and stands at y 88 inside the window.
    for (int i = 0; i < kMessageButtonCount; ++i) {
      ImageObject* b = w->buttons[i];
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->source(), g_system_picture);
      EXPECT_EQ(b->content(), (Rect{752, 288 + 24 * i, 800, 312 + 24 * i})) << i;
      EXPECT_EQ(b->position.x, 752.0f) << i;
      EXPECT_EQ(b->position.y, float(40 + 24 * i)) << i;
      EXPECT_EQ(b->draw_params().flags, uint32_t(kDrawPerPixelWeight | kDrawOpacity)) << i;
      EXPECT_EQ(b->draw_params().opacity, 128u) << i;
      EXPECT_EQ(b->parent(), static_cast<NodeContainer*>(w.get())) << i;
      // These rectangles are in screen coordinates and do not follow SetPosition. For button 0 the
      // top is 400 + 40 = 440, although the window was moved to 300.
      EXPECT_EQ(w->hover_rects[i], (Rect{752, 440 + 24 * i, 800, 464 + 24 * i})) << i;
    }
  });
}

TEST_F(MessageWindowTest, OpensAndClosesTickByTickInEachStyle) {
  struct Case {
    const char* what;
    uint32_t style;
    int32_t width, height;
    uint32_t opacity;
    // A fade moves 2 per tick. Opening to 160 passes 0, 2 ... 160, which is 81 ticks, and 161
    // needs one more to land on the odd value. A wipe moves each edge by 8 per tick, so closing
    // 800 takes 50 steps of 8 to reach the centre at 400, plus the first tick at full width: 51.
    size_t open_ticks, close_ticks;
    // A wipe opens from a strip at the centre, 2 pixels for an even size and 1 for an odd one. The
    // frame's position equals the corner of the cut content, so the picture stays in place while
    // it is uncovered.
    Tick first_open;   // after the first tick of the opening
    Tick first_close;  // after the first tick of the closing
    // For the wipe of 800 this is tick 50: the left edge is at 49 * 8 = 392 and the right at 800 -
    // 392 = 408. For the height of 200 it is tick 13, with 12 * 8 = 96 and 104.
    Tick last_close;   // after the last tick that leaves the frame shown (the next one ends on the
                       // centre and hides it in the same tick)
  } cases[] = {
      {"at once", kOpenAtOnce, 800, 200, 128, 0, 0, {}, {}, {}},
      {"fade to 160",
       kOpenFade,
       800,
       200,
       160,
       81,
       81,
       {{0, 0, 800, 200}, 0, 0, 0, true, false},
       {{0, 0, 800, 200}, 0, 0, 160, true, false},
       {{0, 0, 800, 200}, 0, 0, 2, true, false}},
      {"fade to an odd 161",
       kOpenFade,
       800,
       200,
       161,
       82,
       82,
       {{0, 0, 800, 200}, 0, 0, 0, true, false},
       {{0, 0, 800, 200}, 0, 0, 161, true, false},
       {{0, 0, 800, 200}, 0, 0, 1, true, false}},
      {"wipe 800 wide",
       kOpenWipeHorizontal,
       800,
       200,
       128,
       51,
       51,
       {{399, 0, 401, 200}, 399, 0, 128, true, false},
       {{0, 0, 800, 200}, 0, 0, 128, true, false},
       {{392, 0, 408, 200}, 392, 0, 128, true, false}},
      {"wipe 801 wide",
       kOpenWipeHorizontal,
       801,
       200,
       128,
       51,
       51,
       {{400, 0, 401, 200}, 400, 0, 128, true, false},
       {{0, 0, 801, 200}, 0, 0, 128, true, false},
       {{392, 0, 409, 200}, 392, 0, 128, true, false}},
      {"vertical wipe 200 high",
       kOpenWipeVertical,
       800,
       200,
       128,
       14,
       14,
       {{0, 99, 800, 101}, 0, 99, 128, true, false},
       {{0, 0, 800, 200}, 0, 0, 128, true, false},
       {{0, 96, 800, 104}, 0, 96, 128, true, false}},
  };
  auto same = [](const Tick& a, const Tick& b) {
    return a.rect == b.rect && a.x == b.x && a.y == b.y && a.opacity == b.opacity && a.window_shown == b.window_shown &&
           a.text_shown == b.text_shown;
  };
  InGame([&] {
    for (const Case& c : cases) {
      ScopedObject<MessageWindow> w(new MessageWindow(c.width, c.height, 8, 8, 8, 8));
      g_window_root->Adopt(w.get());
      w->style = c.style;
      // Only the opacity is replaced, so the blend flags the window was built with stay in force.
      DrawParams params = w->frame->draw_params();
      params.opacity = c.opacity;
      w->frame->SetDrawParams(&params, 1);
      // The window must be hidden first, since StartOpen on a visible one finishes without doing
      // anything.
      w->Hide();
      const Tick closed = Look(*w.get());
      for (int round = 0; round < 2; ++round) {  // a close and an open put everything back
        std::vector<Tick> open = RunToEnd(*w.get(), w->StartOpen());
        // The at-once style hands back a finished task, so its count is 0 and the checks on single
        // ticks are skipped.
        ASSERT_EQ(open.size(), c.open_ticks) << c.what;
        if (!open.empty()) {
          EXPECT_TRUE(same(open.front(), c.first_open)) << c.what;
          // The text may appear with the last tick and no earlier. That last tick is left out here
          // and covered by the comparison with the opened state.
          for (size_t i = 0; i + 1 < open.size(); ++i) EXPECT_FALSE(open[i].text_shown) << c.what << " " << i;
        }
        const Tick opened{{0, 0, c.width, c.height}, 0, 0, c.opacity, true, true};
        EXPECT_TRUE(same(Look(*w.get()), opened)) << c.what;

        std::vector<Tick> close = RunToEnd(*w.get(), w->StartClose());
        ASSERT_EQ(close.size(), c.close_ticks) << c.what;
        // The last tick hides the window, so the one before it is compared, and that index needs
        // at least two entries.
        if (close.size() >= 2) {
          EXPECT_TRUE(same(close.front(), c.first_close)) << c.what;
          EXPECT_TRUE(same(close[close.size() - 2], c.last_close)) << c.what;
        }
        // Closed: the window hidden with the text window's own flag set, the frame as before.
        const Tick after = Look(*w.get());
        // The fade ran the opacity down to nothing, yet the full value must be back once the
        // window is hidden, or the next opening would have no level to rise to.
        EXPECT_TRUE(same(after, Tick{closed.rect, closed.x, closed.y, c.opacity, false, true})) << c.what;
      }
    }
  });
}

TEST_F(MessageWindowTest, OpeningAnOpenWindowAndClosingAClosedOneChangeNothing) {
  InGame([] {
    ScopedObject<MessageWindow> w(new MessageWindow(800, 200, 8, 8, 8, 8));
    g_window_root->Adopt(w.get());
    for (uint32_t style : {kOpenAtOnce, kOpenFade, kOpenWipeHorizontal, kOpenWipeVertical}) {
      w->style = style;
      // The text is put in the state a real opening would not leave. If it is still hidden
      // afterwards, the call did nothing, and the closing below is tested the same way round.
      w->text->Hide();
      {
        ScopedACT open(w->StartOpen());
        // The task is finished before a single tick has been run.
        EXPECT_EQ(open->state, -1) << style;
      }
      EXPECT_TRUE(w->visible());
      EXPECT_FALSE(w->text->visible()) << style;
      w->Hide();
      w->text->Show();
      {
        ScopedACT close(w->StartClose());
        EXPECT_EQ(close->state, -1) << style;
      }
      EXPECT_FALSE(w->visible());
      EXPECT_TRUE(w->text->visible()) << style;
      w->Show();
    }
  });
}

TEST_F(MessageWindowTest, CloseModalRunsTheClosingFrameByFrameAndTidiesUpOnAThrow) {
  InGame([] {
    ScopedObject<MessageWindow> w(new MessageWindow(800, 200, 8, 8, 8, 8));
    g_window_root->Adopt(w.get());
    w->style = kOpenWipeHorizontal;
    const uint64_t start = GameTest::Frame();
    w->CloseModal();
    // One frame passes per tick, so the count equals the 51 ticks of the 800 wide wipe.
    EXPECT_EQ(GameTest::Frame() - start, 51u);
    EXPECT_FALSE(w->visible());

    w->Show();
    const int tasks = support::FreeTaskCount();
    // A pending menu request makes CloseModal leave by a ScriptException with code 1.
    MenuRequest = 2;
    bool thrown = false;
    try {
      w->CloseModal();
    } catch (const ScriptException& e) {
      thrown = e.code == 1;
    }
    EXPECT_TRUE(thrown);
    // An equal count of free tasks shows that the closing's task was given back while the
    // exception unwound.
    EXPECT_EQ(support::FreeTaskCount(), tasks);
  });
}

TEST_F(MessageWindowTest, TheGamesWindowWithTextOverAScene) {
  InGame([] {
    // A scene of coloured bands behind the window.
    auto scene = std::make_unique<DibSurface>(32);
    scene->Create(800, -600);
    const uint32_t bands[] = {0xFF3060A0, 0xFFA06030, 0xFF40A040, 0xFFE0E0E0};
    for (int i = 0; i < 4; ++i) scene->FillRectXYWH(200 * i, 0, 200, 600, bands[i]);
    ScopedObject<ImageObject> picture(new ImageObject(scene.get(), nullptr));
    g_window_root->Adopt(picture.get());

    ScopedObject<GameMessageWindow> w(new GameMessageWindow(800, 200, 24, 40, 44, 16));
    // At y 400 the 200 high window ends at the bottom edge of the client, and its hover rectangles
    // match its buttons.
    w->SetPosition(0.0f, 400.0f);
    w->text->SetFont(32, 3, SJIS(u8"ＭＳ ゴシック"));
    g_window_root->Adopt(w.get());
    w->text->SetText(w->text->GetTextColor(), 0, SJIS(u8"「#1さん、おはようございます。」\nABC abc 123"), nullptr, 0);
    // The client shows what the last frame drew, so a frame has to run before it is read.
    PumpFrame();
    support::ArgbImage client = GameTest::Client();
    // The comparison below takes 800 pixels per row, so another width must stop the test here.
    ASSERT_EQ(client.width, 800);
    support::ExpectImageMatchesGolden("game/message_window", 800, 600, client.pixels.data(), 800);
  });
}

}  // namespace
