// The choices and the turn screen: where choices stand and where the mouse picks them, the
// turn card's label, and both run through the program on small scripts with the mouse moved and
// clicked by the scripted person.
#include "game/choice_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/exception.h"
#include "game/game_host.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/message_window.h"
#include "game/text_window.h"
#include "platform/headless/headless.h"
#include "platform/menu.h"
#include "platform/sjis.h"
#include "platform/time.h"
#include "resources/resource_ids.h"
#include "script/variables.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "support/game/harness.h"

namespace {

using support::ArgbImage;

// Expected values follow from 16 pixels a byte, a text window 720 pixels wide that starts at x =
// 40 on the screen, and rows 42 apart.
TEST(ChoiceLayout, TextPlaceAndHitRectangleFollowTheTextWidth) {
  struct Case {
    size_t bytes;
    int32_t index;
    ChoiceRow expected;
  };
  // x is (720 - width) / 2 in the text window; the hit rectangle is in screen coordinates, so 40
  // is added. With 27 bytes the width is 432, x is 144 and the hit runs from 184 to 616, just
  // wider than the band of 192 to 608. With 26 bytes text and band coincide. With 50 bytes x is
  // -40, and the hit reaches 0 and 800, where it stops growing.
  const Case cases[] = {
      // Short texts are picked over the fixed band, whatever their width.
      {0, 0, {360, 0, 0, {192, 148, 608, 188}}},
      {2, 0, {344, 0, 32, {192, 148, 608, 188}}},
      {25, 1, {160, 42, 400, {192, 190, 608, 230}}},
      // From 416 pixels on, over the text itself.
      {26, 2, {152, 84, 416, {192, 232, 608, 272}}},
      {27, 0, {144, 0, 432, {184, 148, 616, 188}}},
      {40, 1, {40, 42, 640, {80, 190, 720, 230}}},
      {45, 2, {0, 84, 720, {40, 232, 760, 272}}},
      // Wider than the panel: centred and cut off, picked up to the screen's edges only.
      {47, 0, {-16, 0, 752, {24, 148, 776, 188}}},
      {50, 0, {-40, 0, 800, {0, 148, 800, 188}}},
      {60, 1, {-120, 42, 960, {0, 190, 800, 230}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes, choice " << c.index);
    const ChoiceRow row = LayoutChoice(c.bytes, c.index);
    EXPECT_EQ(row.x, c.expected.x);
    EXPECT_EQ(row.y, c.expected.y);
    EXPECT_EQ(row.width, c.expected.width);
    EXPECT_EQ(row.hit, c.expected.hit);
  }
}

// At 16 pixels a byte these lengths pass the range of int32_t, so a plain product could come out
// negative or wrapped. The width must stay positive and x negative, which leaves a hit rectangle
// clipped to the full screen width on row 2: 148 + 84 = 232 to 272.
TEST(ChoiceLayout, AnyTextLengthStaysInRange) {
  for (size_t bytes : {size_t(INT32_MAX), size_t(INT32_MAX) * 4, SIZE_MAX}) {
    const ChoiceRow row = LayoutChoice(bytes, 2);
    EXPECT_GT(row.width, 0);
    EXPECT_LT(row.x, 0);
    EXPECT_EQ(row.hit, (Rect{0, 232, 800, 272}));
  }
}

// The label shows the turn plus one, padded with a space to two places and allowed to grow beyond
// them. The two extremes pin down the arithmetic: INT32_MAX + 1 does not fit in 32 bits, so the
// sum has to be made in a wider type.
TEST(TurnLabel, NextTurnRightAlignedInTwoPlacesForAnyValue) {
  struct Case {
    int32_t turn;
    const char8_t* expected;
  };
  const Case cases[] = {
      {2, u8"ターン 3"},
      {0, u8"ターン 1"},
      {8, u8"ターン 9"},
      {9, u8"ターン10"},
      {99, u8"ターン100"},
      {-1, u8"ターン 0"},
      {-2, u8"ターン-1"},
      {INT32_MAX, u8"ターン2147483648"},
      {INT32_MIN, u8"ターン-2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    EXPECT_EQ(TurnLabel(c.turn), plat::Utf8ToCp932(c.expected));
  }
}

// ---- through the program ----

// A load of a slot that has no file skips the title and starts the script from its beginning.
constexpr int32_t kFromTheBeginning = 2 + 98;
// Frames a step may wait for what it looks for before the run is cut short, and frames a
// run may take.
constexpr int kPatience = 600;
constexpr uint64_t kRunFrames = 5000;

// The alpha byte is part of the value because some tests compare whole pixels with it, not through
// Near.
constexpr uint32_t kBlack = 0xFF000000;
// The SYSTEM picture's panel colour at opacity 128 over the black scene.
constexpr uint32_t kPanelOnBlack = 0xFF404040;

int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }
// Compares blue, green and red one by one and ignores alpha. The tolerance absorbs rounding in
// blends: 0xFF404040 and 0xFF434040 are near, 0xFF444040 is not.
bool Near(uint32_t a, uint32_t b, int tolerance = 3) {
  for (int shift : {0, 8, 16})
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
  return true;
}
// Both text tests demand strong red and differ in green and blue, so one pixel cannot pass both.
// Dim pixels, such as blended glyph edges and the grey panel, can fail both, which is why the
// tests count pixels over an area instead of looking at single ones.
bool IsRedText(uint32_t p) { return Channel(p, 16) >= 0xC0 && Channel(p, 8) <= 0x60 && Channel(p, 0) <= 0x60; }
bool IsWhiteText(uint32_t p) { return Channel(p, 16) >= 0xC0 && Channel(p, 8) >= 0xC0 && Channel(p, 0) >= 0xC0; }

// There is no bounds check: x and y must lie inside the picture. Count clips before it calls this;
// the fixed points used elsewhere rely on an 800 x 600 client picture.
uint32_t Pixel(const ArgbImage& image, int x, int y) {
  return image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
}

// The pixels of the screen rectangle that pass the test.
int Count(const ArgbImage& image, Rect r, bool (*test)(uint32_t)) {
  int n = 0;
  // The rectangle is clipped to the picture first, so areas reaching beyond the screen are allowed
  // and an empty picture counts 0. The right and bottom edges are exclusive.
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, image.height); ++y)
    for (int x = std::max(r.left, 0); x < std::min(r.right, image.width); ++x) n += test(Pixel(image, x, y)) ? 1 : 0;
  return n;
}

// Where choice i's text lands on the screen (its shadow included), inside the panel's text window.
Rect ChoiceTextArea(size_t bytes, int32_t i) {
  // The row's place is relative to the text window, whose origin is (40, 152) on the screen; 2
  // pixels are added to the width and to the 32-pixel height for the shadow. Four bytes on row 0
  // give x = 328 and width 64, so the area is (368, 152) to (434, 186). Rows are 42 apart, which
  // leaves 8 free pixels between two areas.
  const ChoiceRow row = LayoutChoice(bytes, i);
  return {std::max(40 + row.x, 40), 152 + row.y, std::min(40 + row.x + row.width + 2, 760), 152 + row.y + 34};
}

// Runs a script in the real program while a queue of steps plays the person. A test queues steps
// with When and After, may set a watcher with EachFrame, and then calls Play, which works the
// queue from the frame callback and empties it at the end. A test can therefore queue and play
// several runs, but has to queue its steps and watcher again for each.
class ChoiceGameTest : public support::GameTest {
 protected:
  using Check = std::function<bool(const ArgbImage&)>;
  using Action = std::function<void(const ArgbImage&)>;

  // Once the client picture passes ready, act.
  void When(std::string name, Check ready, Action act = nullptr) {
    // The check is made once a frame, starting the frame after the previous step acted. Without an
    // action the step just holds back the ones behind it.
    steps_.push_back({std::move(name), std::move(ready), 0, std::move(act)});
  }
  // frames frames after the step before, act.
  void After(int frames, std::string name, Action act) {
    // The count starts at 1 on the frame following the previous step, so 1 means the very next
    // frame and 6 the sixth. The tests use this to give a cursor move time to reach the picture
    // before they probe or click.
    steps_.push_back({std::move(name), nullptr, frames, std::move(act)});
  }
  // Called with the client picture at every frame.
  void EachFrame(Action watch) { watch_ = std::move(watch); }

  // Runs "_start.txt" from its beginning through RunGame, working the steps one after another;
  // returns RunGame's result (-1 when an error stopped the run: `error` holds it).
  int32_t Play() {
    // The frame callback holds these two by reference, so it must be removed before Play returns.
    size_t next = 0;
    int waited = 0;
    OnFrame([&](uint64_t) {
      const ArgbImage client = Client();
      // The watcher runs ahead of the steps and goes on after the last one is done, so it sees the
      // frames up to the end of the run. It also sees a frame before that frame's step acts on it.
      if (watch_) watch_(client);
      if (next == steps_.size()) return;
      // This reference points into steps_, so an action must not call When or After: growing the
      // vector would move the step that is running.
      Step& step = steps_[next];
      ++waited;
      // A step with a check waits for the check and ignores its frame count; one without waits for
      // the count.
      if (step.ready ? !step.ready(client) : waited < step.frames) {
        // A step that never comes due is reported once by its name. Jumping to the end of the
        // queue keeps the later steps from failing too, and the near frame cap then ends the run
        // instead of letting it go on to the full limit.
        if (waited > kPatience) {
          ADD_FAILURE() << "never happened: " << step.name;
          next = steps_.size();
          plat::headless::SetFrameCap(Frame() + 10);
        }
        return;
      }
      SCOPED_TRACE(step.name);
      if (step.act) step.act(client);
      // At most one step acts in a frame: the next one is first looked at in the following frame,
      // with a fresh client picture.
      ++next;
      waited = 0;
    });
    // Stays -1 when an exception keeps RunGame from returning; a test that expects a script error
    // looks at `error` instead.
    int32_t result = -1;
    error.reset();
    // A wait nobody ends stops the run soon.
    plat::headless::SetFrameCap(Frame() + kRunFrames);
    // Exceptions are caught inside the callback, so the client picture can still be taken below
    // whichever way RunGame ended.
    RunInGame([&] {
      try {
        result = RunGame("_start.txt", kFromTheBeginning);
      } catch (const ExceptionHandle& e) {
        error = e;
      } catch (const plat::headless::FrameCapExceeded&) {
        ADD_FAILURE() << "the run did not end";
        // The cap has just been reached, so it is moved on; otherwise further frames in this
        // program run could throw again, this time outside the try block.
        plat::headless::SetFrameCap(Frame() + kRunFrames);
      }
      // Taken while the program is still up, so it shows what RunGame left on the screen.
      after_run_ = Client();
    });
    // The callback refers to locals of this function and must not outlive them.
    OnFrame(nullptr);
    // Catches a run that ended early with steps still queued; without it, the checks inside those
    // steps would be skipped unnoticed. After a timeout `next` was already set to the end, so this
    // adds no second failure.
    EXPECT_EQ(next, steps_.size()) << "a step was not reached";
    steps_.clear();
    watch_ = nullptr;
    return result;
  }

  // Gives -1 for a variable that was not set, which the tests use to prove that no branch of the
  // script ran.
  static int32_t Variable(const char* name) { return VariableValue(name, -1); }

  std::optional<ExceptionHandle> error;
  ArgbImage after_run_;  // the client picture once RunGame returned

 private:
  // Either `ready` is set, or it is null and `frames` decides; the steps of one queue can mix both
  // kinds.
  struct Step {
    std::string name;
    Check ready;
    int frames;
    Action act;
  };
  std::vector<Step> steps_;
  Action watch_;
};

// The point is just inside the panel's top left corner and above y = 152, where the text rows
// begin, so no glyph can cover it. The colour holds over a black scene only; a test with a picture
// behind the panel needs its own check.
bool PanelShown(const ArgbImage& client) { return Near(Pixel(client, 110, 150), kPanelOnBlack); }
// The message window's blinking page icon: a page waits for the player.
bool PageIconShown(const ArgbImage& client) { return Near(Pixel(client, 760, 570), 0xFFFFFF00); }

// A choice group of one, two or three lines followed by their labels, each setting PICKED.
std::string ChoiceScript(const std::vector<std::string>& texts) {
  // Choice number i, counted from 1, jumps to label Li and sets PICKED to i. The jump to DONE is
  // needed because a label does not stop the script: without it, picking the first of three would
  // run on through the others and leave PICKED at 3.
  std::string script;
  for (size_t i = 0; i < texts.size(); ++i) script += ".SEL L" + std::to_string(i + 1) + " " + texts[i] + "\n";
  for (size_t i = 0; i < texts.size(); ++i)
    script += "\n.LAB L" + std::to_string(i + 1) + "\n.PST PICKED = " + std::to_string(i + 1) + "\n.JMP DONE\n";
  return script + "\n.LAB DONE\n";
}

TEST_F(ChoiceGameTest, OneToThreeChoicesGetTheirPanelAndRows) {
  const std::vector<std::string> texts = {"はい", "いいえ", "たぶん"};
  // Lengths as LayoutChoice counts them, two bytes for a full-width character: はい is 4, the other
  // two 6.
  const size_t bytes[] = {4, 6, 6};
  // The steps refer to `count` and `bytes` without copying them. That works because Play runs and
  // clears them within the same pass of the loop.
  for (int count = 1; count <= 3; ++count) {
    SCOPED_TRACE(count);
    game.Script("_start.txt", ChoiceScript({texts.begin(), texts.begin() + count}));
    When("the panel is shown", PanelShown, [&](const ArgbImage& client) {
      // (108, 148) to (692, 148 + 40, 82 or 124).
      const int bottom = 148 + 40 + 42 * (count - 1);
      // The panel's right and bottom edges are exclusive: x = 691 still has its colour, 692 is
      // black. The bottom is 188, 230 or 272 for one, two or three choices.
      EXPECT_TRUE(Near(Pixel(client, 108, 148), kPanelOnBlack));
      EXPECT_TRUE(Near(Pixel(client, 691, bottom - 1), kPanelOnBlack));
      EXPECT_TRUE(Near(Pixel(client, 107, 150), kBlack));
      EXPECT_TRUE(Near(Pixel(client, 692, 150), kBlack));
      EXPECT_TRUE(Near(Pixel(client, 110, bottom), kBlack));
      // The rows beyond `count` are looked at too and must hold no text. This has to happen before
      // the cursor moves, since hovering turns white text red.
      for (int i = 0; i < 3; ++i) {
        const int white = Count(client, ChoiceTextArea(bytes[i], i), IsWhiteText);
        EXPECT_EQ(white > 0, i < count) << "row " << i;
        EXPECT_EQ(Count(client, ChoiceTextArea(bytes[i], i), IsRedText), 0) << "row " << i;
      }
      // Shown with the panel: the message window below it.
      EXPECT_FALSE(Near(Pixel(client, 10, 450), kBlack));
      auto* window = dynamic_cast<TextWindow*>(ScreenLayers[kScreenLayerCount - 1]->LastChild());
      ASSERT_NE(window, nullptr);
      EXPECT_STREQ(window->font()->logfont().face_name, SJIS(u8"ＭＳ 明朝"));
      EXPECT_EQ(window->GetFontMetrics(), (Point{32, 32}));
      // y = 170, 212 or 254 is inside the last row's hit rectangle, which starts at 148 + 42 for
      // each row above it.
      person.MovesCursor(400, 170 + 42 * (count - 1));
    });
    When(
        "the last choice turns red",
        [&](const ArgbImage& client) {
          return Count(client, ChoiceTextArea(bytes[count - 1], count - 1), IsRedText) > 0;
        },
        [&](const ArgbImage&) { person.Clicks(0); });
    EXPECT_EQ(Play(), 0);
    EXPECT_FALSE(error) << error->message;
    // The labels number the choices from 1, so the last of `count` choices leaves exactly `count`.
    EXPECT_EQ(Variable("PICKED"), count);
  }
}

TEST_F(ChoiceGameTest, TheHoveredChoiceIsRedAndOnlyAClickOnAChoicePicksIt) {
  // The message after the choices keeps the run going past the pick, so that the screen can be
  // examined with the choices gone.
  game.Script("_start.txt", ChoiceScript({"はい", "いいえ", "たぶん"}) + "選びました\n\n");
  const size_t bytes[] = {4, 6, 6};
  // Which rows show red text, and that the others are white.
  auto red_rows = [&](const ArgbImage& client) {
    // The result lists the red rows, such as "1", or "12" if two were lit at once, so comparing
    // with a single digit also proves that the others went back. As the waiting steps call this
    // each frame, a row that showed neither red nor white text at some moment would fail too.
    std::string rows;
    for (int i = 0; i < 3; ++i) {
      if (Count(client, ChoiceTextArea(bytes[i], i), IsRedText) > 0)
        rows += char('0' + i);
      else
        EXPECT_GT(Count(client, ChoiceTextArea(bytes[i], i), IsWhiteText), 0) << "row " << i;
    }
    return rows;
  };
  When("the panel is shown", PanelShown, [&](const ArgbImage&) { person.MovesCursor(400, 210); });
  When(
      "choice 1 turns red", [&](const ArgbImage& c) { return red_rows(c) == "1"; },
      [&](const ArgbImage& client) {
        // Where the glyphs cover their pixels wholly, the red is pure.
        EXPECT_GT(Count(client, ChoiceTextArea(bytes[1], 1), [](uint32_t p) { return Near(p, 0xFFFF0000, 1); }), 0);
        person.MovesCursor(400, 252);
      });
  When(
      "choice 2 turns red and 1 white", [&](const ArgbImage& c) { return red_rows(c) == "2"; },
      [&](const ArgbImage&) { person.MovesCursor(20, 20); });
  // The cursor is at (20, 20), outside the three hit rectangles, when this click is made.
  When(
      "leaving all choices turns 2 white", [&](const ArgbImage& c) { return red_rows(c).empty(); },
      [&](const ArgbImage&) { person.Clicks(0); });
  // Ten frames give the outside click time to have an effect before the panel is checked. Only
  // then does the cursor enter choice 0.
  After(10, "a click outside every choice does nothing", [&](const ArgbImage& client) {
    EXPECT_TRUE(PanelShown(client));
    EXPECT_EQ(red_rows(client), "");
    person.MovesCursor(400, 170);
  });
  When(
      "choice 0 turns red", [&](const ArgbImage& c) { return red_rows(c) == "0"; },
      [&](const ArgbImage&) { person.Clicks(0); });
  When("the message after the choice waits", PageIconShown, [&](const ArgbImage& client) {
    EXPECT_FALSE(PanelShown(client));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Count(client, ChoiceTextArea(bytes[i], i), IsRedText), 0);
      EXPECT_EQ(Count(client, ChoiceTextArea(bytes[i], i), IsWhiteText), 0);
    }
    // Lets the last page pass; without this click the script would wait until the frame cap.
    person.Clicks(0);
  });
  EXPECT_EQ(Play(), 0);
  EXPECT_FALSE(error) << error->message;
  // Choice 0 leads to label L1, which sets 1.
  EXPECT_EQ(Variable("PICKED"), 1);
}

// A redraw that blended the text over its old pixels would change the soft edges or the shadow a
// little each time. Comparing exact pixels over three rounds of lighting and putting back brings
// such a drift to light.
TEST_F(ChoiceGameTest, AChoiceLitAndPutBackLooksAsItDidAtFirst) {
  game.Script("_start.txt", ChoiceScript({"はい", "いいえ"}));
  ArgbImage first;
  // Compares whole pixels without tolerance. It must not be called before `first` has been filled,
  // as an empty picture has no pixels to read. Six bytes on row 1 cover (352, 194) to (450, 228).
  auto same_as_first = [&](const ArgbImage& client) {
    const Rect area = ChoiceTextArea(6, 1);
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (Pixel(client, x, y) != Pixel(first, x, y)) return false;
    return true;
  };
  When("the panel is shown", PanelShown, [&](const ArgbImage&) {});
  // The reference is taken before the cursor enters a choice, so this text has not been lit yet.
  After(3, "keep the first picture", [&](const ArgbImage& client) {
    first = client;
    person.MovesCursor(400, 212);
  });
  for (int round = 0; round < 3; ++round) {
    When(
        "choice 1 turns red", [&](const ArgbImage& c) { return Count(c, ChoiceTextArea(6, 1), IsRedText) > 0; },
        [&](const ArgbImage&) { person.MovesCursor(20, 20); });
    When(
        "choice 1 turns white", [&](const ArgbImage& c) { return Count(c, ChoiceTextArea(6, 1), IsRedText) == 0; },
        [&](const ArgbImage& client) {
          EXPECT_TRUE(same_as_first(client)) << "round " << round;
          person.MovesCursor(400, 212);
        });
  }
  When(
      "choice 1 is red again", [&](const ArgbImage& c) { return Count(c, ChoiceTextArea(6, 1), IsRedText) > 0; },
      [&](const ArgbImage&) { person.Clicks(0); });
  EXPECT_EQ(Play(), 0);
  EXPECT_FALSE(error) << error->message;
  EXPECT_EQ(Variable("PICKED"), 2);
}

TEST_F(ChoiceGameTest, AShortChoiceIsPickedOverTheBandALongOneOverItsText) {
  const std::string long_text = "あいうえおかきくけこさしすせそたちつてと";  // 40 bytes: (80, 190)-(720, 230)
  game.Script("_start.txt", ChoiceScript({"はい", long_text}));
  const size_t bytes[] = {4, 40};
  struct Probe {
    int x, y;
    int row;  // -1: none
  } probes[] = {
      {192, 160, 0},  {191, 160, -1}, {608, 160, 0},  {609, 160, -1}, {400, 148, 0},
      {400, 147, -1}, {400, 188, 0},  {400, 189, -1}, {80, 200, 1},   {79, 200, -1},
      {720, 200, 1},  {721, 200, -1}, {400, 190, 1},  {400, 230, 1},  {400, 231, -1},
  };
  auto red_row = [&](const ArgbImage& client) {
    // 9 stands for both rows red at once. It equals no expected row, so such a frame fails
    // whichever probe is running.
    int row = -1;
    for (int i = 0; i < 2; ++i)
      if (Count(client, ChoiceTextArea(bytes[i], i), IsRedText) > 0) row = row == -1 ? i : 9;
    return row;
  };
  When("the panel is shown", PanelShown);
  // The steps run in Play, after this loop is over, so each takes its own copy of the probe.
  // Moving and checking are separate steps because the colour follows the cursor some frames
  // later.
  for (const Probe& p : probes) {
    After(1, "move", [&, p](const ArgbImage&) { person.MovesCursor(p.x, p.y); });
    After(6, "probe", [&, p](const ArgbImage& client) {
      EXPECT_EQ(red_row(client), p.row) << "at (" << p.x << ", " << p.y << ")";
    });
  }
  After(1, "pick", [&](const ArgbImage&) { person.MovesCursor(700, 200); });
  When(
      "the long choice is red", [&](const ArgbImage& c) { return red_row(c) == 1; },
      [&](const ArgbImage&) { person.Clicks(0); });
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(Variable("PICKED"), 2);
}

TEST_F(ChoiceGameTest, AChoiceWiderThanThePanelIsCutOffAtItsEdgesAndPickedUpToTheScreensEdges) {
  // 60 bytes, 960 pixels: centred at x = -120 in the text window, beyond both of its edges.
  const std::string wide = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ";
  game.Script("_start.txt", ChoiceScript({wide, "いいえ"}));
  // The text window clips at x = 40 and 760. The strips outside it must stay free of white text,
  // and so must the gap below the row, which shows that the text was not wrapped to a second line.
  When("the panel is shown", PanelShown, [&](const ArgbImage& client) {
    // The text runs to both edges of the text window, on its own row only.
    EXPECT_GT(Count(client, {40, 152, 60, 186}, IsWhiteText), 0);
    EXPECT_GT(Count(client, {740, 152, 760, 186}, IsWhiteText), 0);
    EXPECT_EQ(Count(client, {0, 140, 40, 240}, IsWhiteText), 0);
    EXPECT_EQ(Count(client, {760, 140, 800, 240}, IsWhiteText), 0);
    EXPECT_EQ(Count(client, {40, 187, 760, 194}, IsWhiteText), 0);
    // x = 2 is outside the panel and the visible text. The choice is still picked there because
    // its hit rectangle follows the full 960 pixels and is cut at the screen only.
    person.MovesCursor(2, 160);
  });
  When(
      "picked at the screen's left edge",
      [&](const ArgbImage& c) {
        return Count(c, {40, 152, 760, 186}, IsRedText) > 0;
      },
      [&](const ArgbImage&) { person.MovesCursor(797, 170); });
  After(6, "and at its right edge", [&](const ArgbImage& client) {
    EXPECT_GT(Count(client, {40, 152, 760, 186}, IsRedText), 0);
    person.Clicks(0);
  });
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(Variable("PICKED"), 1);
}

// The panel appears and the choice lights up as usual although label NOPE does not exist: the
// label is looked up when the choice is picked, so the error comes from the click.
TEST_F(ChoiceGameTest, AMissingLabelStopsTheRunWithTheSelLine) {
  game.Script("_start.txt", ".PST A = 1\n.SEL NOPE はい\n.SEL L1 いいえ\n\n.LAB L1\n");
  When("the panel is shown", PanelShown, [&](const ArgbImage&) { person.MovesCursor(400, 160); });
  When(
      "the choice is red", [&](const ArgbImage& c) { return Count(c, ChoiceTextArea(4, 0), IsRedText) > 0; },
      [&](const ArgbImage&) { person.Clicks(0); });
  // The result is of no use here, as an error leaves it at -1; the test reads `error`, and must
  // assert that it is set before using it.
  Play();
  ASSERT_TRUE(error);
  EXPECT_STREQ(error->source, "_start.txt");
  EXPECT_EQ(error->line, 3);  // a node's line counts the line end it was read with
  EXPECT_EQ(error->message, plat::Utf8ToCp932(u8"ラベルが見つかりません。[NOPE]"));
}

TEST_F(ChoiceGameTest, FourChoicesInARowAreAScriptErrorAtTheFirstAndNothingIsShown) {
  game.Script("_start.txt", ".PST A = 1\n.SEL L1 一\n.SEL L1 二\n.SEL L1 三\n.SEL L1 四\n\n.LAB L1\n");
  // The watcher looks at the panel's area in each frame of the run, because a panel shown for one
  // frame before the error would be missed by a single picture at the end.
  bool panel_seen = false;
  EachFrame([&](const ArgbImage& client) {
    panel_seen |= Count(client, {108, 148, 692, 300}, [](uint32_t p) { return p != kBlack; }) > 0;
  });
  Play();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->line, 3);  // the first of them
  EXPECT_EQ(error->message, plat::Utf8ToCp932(u8"SEL: 選択肢は３つまでにしてください。"));
  EXPECT_FALSE(panel_seen);
}

// Each case turns on one mode with its button on the first page and then meets a choice. With
// TextSkip2 at 1 the mode must be off when the panel shows; at 0 it must still be on, which the
// page after the choice confirms.
TEST_F(ChoiceGameTest, UnderTextSkip2AChoiceEndsSkipAndAutoModeAndDimsTheirButton) {
  struct Case {
    bool text_skip2;
    int button;  // of the message window: skip or auto
    int hover_y;
  } cases[] = {
      {true, kSkipButton, 476},
      {true, kAutoButton, 500},
      {false, kSkipButton, 476},
      {false, kAutoButton, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "TextSkip2 " << c.text_skip2 << ", button " << c.button);
    // Skipping does not stop at the pages not read yet.
    WriteSettings(std::string("TextSkip1=0\r\nTextSkip2=") + (c.text_skip2 ? "1" : "0") + "\r\n");
    game.Script("_start.txt",
                "一行目\n\n.SEL L1 はい\n.SEL L2 いいえ\n\n.LAB L1\n.PST PICKED = 1\n二行目\n\n.LAB L2\n");
    When("the first page waits", PageIconShown, [&](const ArgbImage&) { person.MovesCursor(770, c.hover_y); });
    // The cursor was moved to the button one step earlier; the frames between let the button
    // notice it before the click comes.
    After(6, "its button is clicked", [&](const ArgbImage&) { person.Clicks(0); });
    When("the panel is shown", PanelShown, [&](const ArgbImage&) {
      // Exactly one of the two modes was turned on by the click, so the check reads the one that
      // belongs to the button.
      const int32_t mode = c.button == kSkipButton ? SkipMode : AutoMode;
      EXPECT_EQ(mode, c.text_skip2 ? 0 : 1);
      if (c.text_skip2) {
        EXPECT_EQ(g_message_window->buttons[c.button]->draw_params().opacity, 128u);
      }
      person.MovesCursor(400, 170);
    });
    // Set by the picking step and read by the watcher below, so that the frames before the pick,
    // when a page rightly waits for a click, are not counted.
    bool picked = false;
    When(
        "the choice is red",
        [&](const ArgbImage& client) { return Count(client, ChoiceTextArea(4, 0), IsRedText) > 0; },
        [&](const ArgbImage&) {
          picked = true;
          person.Clicks(0);
        });
    // Stopped, the next page waits for a click; still going, it passes by itself.
    int frames_after_pick = 0;
    // With the mode ended, the queued step must find the page icon, and its click is what lets the
    // run finish. With the mode still on there is no such step: a click would hide a page that had
    // stopped.
    if (c.text_skip2) {
      When("the next page waits", PageIconShown, [&](const ArgbImage&) { person.Clicks(0); });
    } else {
      EachFrame([&](const ArgbImage&) {
        // A run that needs more than 300 frames after the pick is taken as stuck on the page. The
        // click then moves it on, so the failure is reported without waiting for the frame cap.
        if (picked && ++frames_after_pick > 300) {
          ADD_FAILURE() << "the next page waited";
          person.Clicks(0);
        }
      });
    }
    EXPECT_EQ(Play(), 0);
    EXPECT_FALSE(error) << error->message;
    EXPECT_EQ(Variable("PICKED"), 1);
  }
}

// With both modes on, one choice ends just the skip mode. Auto mode survives it, which is checked
// in the variable at the panel and again by the next page passing without a click.
TEST_F(ChoiceGameTest, UnderTextSkip2AChoiceEndsSkipModeBeforeAutoMode) {
  WriteSettings("TextSkip1=0\r\nTextSkip2=1\r\n");
  game.Script("_start.txt", "一行目\n\n.SEL L1 はい\n\n.LAB L1\n.PST PICKED = 1\n二行目\n\n");
  When("the first page waits", PageIconShown, [&](const ArgbImage&) {
    // Set directly so that both modes are on together once the skip button has been clicked.
    AutoMode = 1;  // as the auto button left it on an earlier page
    person.MovesCursor(770, 476);
  });
  After(6, "the skip button is clicked", [&](const ArgbImage&) { person.Clicks(0); });
  When("the panel is shown", PanelShown, [&](const ArgbImage&) {
    EXPECT_EQ(SkipMode, 0);
    EXPECT_EQ(AutoMode, 1);
    EXPECT_EQ(g_message_window->buttons[kSkipButton]->draw_params().opacity, 128u);
    person.MovesCursor(400, 170);
  });
  bool picked = false;
  When(
      "the choice is red", [&](const ArgbImage& c) { return Count(c, ChoiceTextArea(4, 0), IsRedText) > 0; },
      [&](const ArgbImage&) {
        picked = true;
        person.Clicks(0);
      });
  // Auto mode goes on: the next page passes by itself.
  int frames_after_pick = 0;
  EachFrame([&](const ArgbImage&) {
    if (picked && ++frames_after_pick > 300) {
      ADD_FAILURE() << "the next page waited";
      // Stops the counting, so that a stuck page is reported and clicked once, not on each later
      // frame.
      picked = false;
      person.Clicks(0);
    }
  });
  EXPECT_EQ(Play(), 0);
  EXPECT_FALSE(error) << error->message;
  EXPECT_EQ(Variable("PICKED"), 1);
}

// How often the bytes of name stand in the system save file.
int CountInSystemSave(const std::string& path, const std::string& name) {
  // Read in binary so that the bytes arrive unchanged. A file that cannot be opened reads as empty
  // and gives 0. The search is case-sensitive, which the upper-case test relies on, and steps on
  // by one byte, so overlapping matches count as well.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int n = 0;
  for (size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at + 1)) ++n;
  return n;
}

TEST_F(ChoiceGameTest, TheLineBeforeTheChoicesIsClearedFromTheWindow) {
  game.Script("_start.txt", "あいうえお\n\n" + ChoiceScript({"はい"}));
  const Rect text_area{24, 444, 760, 584};
  // Waiting for white text as well as the icon proves that the area did hold the line; otherwise
  // finding none in the next step would prove nothing.
  When(
      "the line waits", [&](const ArgbImage& c) { return PageIconShown(c) && Count(c, text_area, IsWhiteText) > 0; },
      [&](const ArgbImage&) { person.Clicks(0); });
  When("the panel is shown", PanelShown, [&](const ArgbImage& client) {
    EXPECT_EQ(Count(client, text_area, IsWhiteText), 0);
    person.MovesCursor(400, 170);
  });
  When(
      "the choice is red", [&](const ArgbImage& c) { return Count(c, ChoiceTextArea(4, 0), IsRedText) > 0; },
      [&](const ArgbImage&) { person.Clicks(0); });
  EXPECT_EQ(Play(), 0);
  EXPECT_FALSE(error) << error->message;
  EXPECT_EQ(Variable("PICKED"), 1);
}

// No page break stands between the .GRP and the choices, so nothing else has made the picture
// appear by then.
TEST_F(ChoiceGameTest, APendingPictureIsShownBeforeThePanel) {
  constexpr uint32_t kScene = 0xFF204060;
  game.Picture("EV10000", support::SolidPicture(800, 600, kScene));
  game.Script("_start.txt", ".GRP EV10000\n" + ChoiceScript({"はい"}));
  // The translucent panel takes on the colour of the scene, so PanelShown does not fit here. The
  // step asks for the exact scene colour outside the panel and a different colour inside it, both
  // in the same frame.
  When(
      "the panel is shown over the scene",
      [](const ArgbImage& client) { return Pixel(client, 10, 10) == kScene && !Near(Pixel(client, 110, 150), kScene); },
      [&](const ArgbImage&) { person.MovesCursor(400, 170); });
  When(
      "the choice is red", [&](const ArgbImage& c) { return Count(c, ChoiceTextArea(4, 0), IsRedText) > 0; },
      [&](const ArgbImage&) { person.Clicks(0); });
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(Variable("PICKED"), 1);
}

// Whether the menu's save command can be chosen now.
bool SaveItemEnabled() { return (plat::GetMenuState(g_main_menu, res::kCommandSave) & plat::kMfGrayed) == 0; }

// The page before the choice is waited for and clicked first, so the choice is reached from a page
// of text, not straight from the start of the script.
TEST_F(ChoiceGameTest, TheSaveItemIsEnabledWhileTheChoicesWait) {
  game.Script("_start.txt", "あ\n\n" + ChoiceScript({"はい"}));
  When("the page before the choice waits", PageIconShown, [&](const ArgbImage&) { person.Clicks(0); });
  When("the panel is shown", PanelShown, [&](const ArgbImage&) {
    EXPECT_TRUE(SaveItemEnabled());
    person.MovesCursor(400, 170);
  });
  When(
      "the choice is red", [&](const ArgbImage& c) { return Count(c, ChoiceTextArea(4, 0), IsRedText) > 0; },
      [&](const ArgbImage&) { person.Clicks(0); });
  EXPECT_EQ(Play(), 0);
  EXPECT_FALSE(error) << error->message;
  EXPECT_EQ(Variable("PICKED"), 1);
}

// "Alpha" and "ALPHA" must end as one entry in capitals, with the first spelling nowhere in the
// file. These scripts show nothing and need no clicks, so Play runs with an empty queue.
TEST_F(ChoiceGameTest, SfsRecordsANameOnceUpperCasedAndKeepsItInLaterRuns) {
  game.Script("_start.txt", ".SFS Alpha\n.SFS ALPHA\n.SFS beta\n");
  EXPECT_EQ(Play(), 0);
  EXPECT_FALSE(error) << error->message;
  EXPECT_EQ(CountInSystemSave(InFolder("save00.dat"), "ALPHA"), 1);
  EXPECT_EQ(CountInSystemSave(InFolder("save00.dat"), "BETA"), 1);
  EXPECT_EQ(CountInSystemSave(InFolder("save00.dat"), "Alpha"), 0);

  // The save file stays in place between the two runs. BETA is not named by this script, so
  // finding it shows that the earlier names were carried over, and ALPHA at 1 that a known name is
  // not added again.
  game.Script("_start.txt", ".SFS alpha\n.PST A = 1\n");
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(CountInSystemSave(InFolder("save00.dat"), "ALPHA"), 1);
  EXPECT_EQ(CountInSystemSave(InFolder("save00.dat"), "BETA"), 1);
}

// ---- the turn screen ----

constexpr uint32_t kTurnBackground = 0xFF0000FF;
// Far enough from the turn card's blue for one pixel to tell which of the two screens is up.
constexpr uint32_t kSelectBackground = 0xFF206000;

struct ButtonPicture {
  const char* name;  // after "select/SEL_"
  int width;
  int center_x;
  int32_t branch;
};
// A combined button covers exactly the span of its pair: A starts at 121 - 85 = 36, B ends at 307
// + 85 = 392, and AB runs from 214 - 178 = 36 to 214 + 178 = 392. Its centre, 214, falls in the
// gap between A and B (206 to 222), so a pixel there cannot come from a single button. The same
// holds for CD at 586.
constexpr ButtonPicture kButtonPictures[] = {
    {"A", 170, 121, 1}, {"B", 170, 307, 2},  {"C", 170, 493, 3},
    {"D", 170, 679, 4}, {"AB", 356, 214, 5}, {"CD", 356, 586, 6},
};
// The pictures are 300 high and start at y = 197, so their middle is 197 + 150.
constexpr int kButtonCenterY = 347;
// Each button's own colours: normal, and brighter when hovered.
uint32_t ButtonColor(int index, int hovered) {
  // Red tells the buttons apart and green tells whether they are hovered: C at rest is 0xFF708010,
  // hovered 0xFF70F010. The tests compare exactly, so one pixel names both the button and its
  // state. An index above 6 would carry red out of its byte.
  return 0xFF000000u | uint32_t(0x30 + 0x20 * index) << 16 | uint32_t(hovered ? 0xF0 : 0x80) << 8 | 0x10u;
}
// Callers use the result as an index without checking for -1, so the names in a test case must
// come from the table.
int ButtonIndex(const std::string& name) {
  for (int i = 0; i < 6; ++i)
    if (name == kButtonPictures[i].name) return i;
  return -1;
}

// The point (10, 10) is clear of the buttons and of the card's label.
bool SelectionShown(const ArgbImage& client) { return Near(Pixel(client, 10, 10), kSelectBackground); }
// True only at full strength or within 3 of it: a fade step is 15, so the neighbouring frame at
// opacity 240 does not pass.
bool TurnCardFull(const ArgbImage& client) { return Near(Pixel(client, 10, 10), kTurnBackground); }

// Adds the pictures and the branch table of the turn screen to the choice fixture. The flat,
// distinct colours let a test recognise a screen or a button's state by a single pixel.
class TurnScreenTest : public ChoiceGameTest {
 protected:
  void SetUp() override {
    ChoiceGameTest::SetUp();
    game.Picture("turnbg", support::SolidPicture(800, 600, kTurnBackground));
    game.Picture("select/selbg", support::SolidPicture(800, 600, kSelectBackground));
    for (int i = 0; i < 6; ++i)
      for (int hovered = 0; hovered < 2; ++hovered)
        game.Picture(std::string("select/SEL_") + kButtonPictures[i].name + "_" + char('0' + hovered),
                     support::SolidPicture(kButtonPictures[i].width, 300, ButtonColor(i, hovered)));
    // Branch n continues at label Rn.
    std::string table = "\n";
    // The table starts with an empty line, so Rn stands on line n counted from zero. With the six
    // labels and the 13 empty lines after them it has 20 lines.
    for (int n = 1; n <= 6; ++n) table += "R" + std::to_string(n) + "\n";
    game.Script("iv.txt", table + std::string(13, '\n'));
  }

  // The variables given, SSL, and the six labels, each setting PICKED.
  static std::string TurnScript(const std::string& variables) {
    // `variables` must be whole script lines with their line ends, or empty, since .SSL is
    // appended right behind it. Labels exist for the six branches whatever buttons are shown, so a
    // wrong branch shows up as a wrong PICKED and not as a missing label.
    std::string script = variables + ".SSL A\n";
    for (int n = 1; n <= 6; ++n)
      script += "\n.LAB R" + std::to_string(n) + "\n.PST PICKED = " + std::to_string(n) + "\n.JMP DONE\n";
    return script + "\n.LAB DONE\n";
  }
};

// `variables` is script text placed before the .SSL. `pick` has to be one of `buttons`, as the
// test moves the cursor to it and waits for it to light up.
struct ButtonSetCase {
  const char* variables;
  std::vector<std::string> buttons;  // left to right
  std::string pick;
};
// GoogleTest finds this by its name and uses it to describe the parameter in its output; otherwise
// it would fall back to a dump of the struct's bytes.
void PrintTo(const ButtonSetCase& c, std::ostream* out) {
  *out << "buttons";
  for (const std::string& b : c.buttons) *out << ' ' << b;
  *out << ", picking " << c.pick;
}

class TurnButtonSetTest : public TurnScreenTest, public testing::WithParamInterface<ButtonSetCase> {};

// The cursor goes to the first button and from there to the one to pick, so the test sees a button
// light up and, when the two differ, go dark again.
TEST_P(TurnButtonSetTest, TheVariablesChooseTheButtonsAndEachButtonItsBranch) {
  const ButtonSetCase& c = GetParam();
  game.Script("_start.txt", TurnScript(c.variables));
  const int first = ButtonIndex(c.buttons.front());
  const int picked = ButtonIndex(c.pick);
  When("the card is shown (a click cuts its wait short)", TurnCardFull, [&](const ArgbImage&) { person.Clicks(0); });
  When("the selection screen is shown", SelectionShown, [&](const ArgbImage& client) {
    // Exact colours prove both that the button is there and that it is not lit yet.
    for (const std::string& b : c.buttons) {
      const int i = ButtonIndex(b);
      EXPECT_EQ(Pixel(client, kButtonPictures[i].center_x, kButtonCenterY), ButtonColor(i, 0)) << b;
    }
    person.MovesCursor(kButtonPictures[first].center_x, kButtonCenterY);
  });
  When(
      "the first button is hovered",
      [&](const ArgbImage& client) {
        return Pixel(client, kButtonPictures[first].center_x, kButtonCenterY) == ButtonColor(first, 1);
      },
      [&](const ArgbImage&) { person.MovesCursor(kButtonPictures[picked].center_x, kButtonCenterY); });
  When(
      "the picked button is hovered and the first one is not",
      [&](const ArgbImage& client) {
        return Pixel(client, kButtonPictures[picked].center_x, kButtonCenterY) == ButtonColor(picked, 1);
      },
      [&](const ArgbImage& client) {
        // Goes through the shown buttons once more: the picked one must be lit and the others back
        // to their normal colour.
        for (const std::string& b : c.buttons) {
          const int i = ButtonIndex(b);
          EXPECT_EQ(Pixel(client, kButtonPictures[i].center_x, kButtonCenterY), ButtonColor(i, i == picked)) << b;
        }
        person.Clicks(0);
      });
  EXPECT_EQ(Play(), 0);
  EXPECT_FALSE(error) << error->message;
  EXPECT_EQ(Variable("PICKED"), kButtonPictures[picked].branch);
  // Nothing of the turn screen stays once the run ended.
  EXPECT_TRUE(Near(Pixel(after_run_, 10, 10), kBlack));
}

// A010 or B010 joins A and B, C010 or D010 joins C and D, and the two pairs are independent. A
// value of 2 joins as well as 1, and so does the line with a minus in place of the equals sign.
// The sets with AB and CD come up with different picks, so that both wide buttons have their
// branch tested.
INSTANTIATE_TEST_SUITE_P(VariableSets, TurnButtonSetTest,
                         testing::Values(ButtonSetCase{"", {"A", "B", "C", "D"}, "D"},
                                         ButtonSetCase{".PST A010 = 1\n", {"AB", "C", "D"}, "AB"},
                                         ButtonSetCase{".PST B010 = 2\n", {"AB", "C", "D"}, "C"},
                                         ButtonSetCase{".PST C010 = 1\n", {"A", "B", "CD"}, "CD"},
                                         ButtonSetCase{".PST D010 - 1\n", {"A", "B", "CD"}, "B"},
                                         ButtonSetCase{".PST A010 = 1\n.PST C010 = 1\n", {"AB", "CD"}, "AB"},
                                         ButtonSetCase{".PST A010 = 1\n.PST C010 = 1\n", {"AB", "CD"}, "CD"},
                                         ButtonSetCase{".PST B010 = 1\n.PST D010 = 1\n", {"AB", "CD"}, "CD"}),
                         [](const testing::TestParamInfo<ButtonSetCase>& info) {
                           // The same pick occurs in several cases, so the index is needed to keep
                           // the test names unique.
                           return std::to_string(info.index) + "Picks" + info.param.pick;
                         });

TEST_F(TurnScreenTest, TheButtonsEdgesAndTheGapsBetweenThem) {
  game.Script("_start.txt", TurnScript(""));
  // As with the choices, the right and bottom edges count as inside: A starts at (36, 197) with
  // 170 x 300 pixels, and (206, 497) still hovers it while x = 207 does not. The points at 207 and
  // 214 lie in the gap before B, which starts at 222.
  struct Probe {
    int x, y;
    int button;  // index into kButtonPictures, -1 none
  } probes[] = {
      {36, 197, 0},  {35, 300, -1},  {206, 497, 0},  {207, 300, -1}, {214, 300, -1},
      {222, 300, 1}, {300, 196, -1}, {300, 498, -1}, {764, 400, 3},  {765, 400, -1},
  };
  // Looks at the four single buttons, the set shown when no variable is given. 9 means that two
  // are lit at once and matches no probe.
  auto hovered = [](const ArgbImage& client) {
    int found = -1;
    for (int i = 0; i < 4; ++i)
      if (Pixel(client, kButtonPictures[i].center_x, kButtonCenterY) == ButtonColor(i, 1)) found = found == -1 ? i : 9;
    return found;
  };
  // No click shortens the card here. Its fades and waits take about 17 + 125 + 17 + 32 = 191
  // frames, well inside the patience of one step.
  When("the selection screen is shown", SelectionShown);
  for (const Probe& p : probes) {
    After(1, "move", [&, p](const ArgbImage&) { person.MovesCursor(p.x, p.y); });
    After(6, "probe", [&, p](const ArgbImage& client) {
      EXPECT_EQ(hovered(client), p.button) << "at (" << p.x << ", " << p.y << ")";
    });
  }
  After(1, "pick", [&](const ArgbImage&) { person.MovesCursor(500, 300); });
  When(
      "C is hovered", [&](const ArgbImage& c) { return hovered(c) == 2; }, [&](const ArgbImage&) { person.Clicks(0); });
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(Variable("PICKED"), 3);
}

TEST_F(TurnScreenTest, TheTurnCardShowsTheNextTurnCentred) {
  // "ターン 3" is 8 bytes, so its canvas is 128 wide and starts at (800 - 128) / 2 = 336. The third
  // digit makes it 9 bytes, 144 wide, starting at 328.
  struct Case {
    const char* turn;
    int left, right;  // the label's canvas: 16 pixels a byte, centred
  } cases[] = {
      {".PST TURN = 2\n", 336, 464},   // "ターン 3"
      {".PST TURN = 99\n", 328, 472},  // "ターン100"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    game.Script("_start.txt", TurnScript(c.turn));
    When("the card is fully shown", TurnCardFull, [&](const ArgbImage& client) {
      // The label is 32 pixels high and centred, (600 - 32) / 2 = 284 to 316. The four strips
      // around it cover the rest of the screen and must hold no white.
      EXPECT_GT(Count(client, {c.left, 284, c.right, 316}, IsWhiteText), 0);
      EXPECT_EQ(Count(client, {0, 0, 800, 284}, IsWhiteText), 0);
      EXPECT_EQ(Count(client, {0, 316, 800, 600}, IsWhiteText), 0);
      EXPECT_EQ(Count(client, {0, 284, c.left, 316}, IsWhiteText), 0);
      EXPECT_EQ(Count(client, {c.right, 284, 800, 316}, IsWhiteText), 0);
      // The label has to be the last child of the window root while the card is up; the cast fails
      // if something else was put in after it.
      auto* label = dynamic_cast<CanvasObject*>(g_window_root->LastChild());
      ASSERT_NE(label, nullptr);
      ASSERT_NE(label->surface()->font(), nullptr);
      EXPECT_STREQ(label->surface()->font()->logfont().face_name, SJIS(u8"ＭＳ 明朝"));
      EXPECT_EQ(label->surface()->font()->logfont().height, -32);
      person.Clicks(0);
    });
    When("the selection screen is shown", SelectionShown,
         [&](const ArgbImage&) { person.MovesCursor(kButtonPictures[0].center_x, kButtonCenterY); });
    After(6, "pick A", [&](const ArgbImage&) { person.Clicks(0); });
    EXPECT_EQ(Play(), 0);
    EXPECT_EQ(Variable("PICKED"), 1);
  }
}

TEST_F(TurnScreenTest, TheCardFadesInAndOutFrameByFrameAroundItsWaits) {
  game.Script("_start.txt", TurnScript(".PST TURN = 2\n"));
  // The card's blue over the black screen at every frame, and the clock, until the
  // selection screen shows.
  std::vector<std::pair<int, uint32_t>> shown;
  bool selection = false;
  // Recording stops for good at the first frame of the selection screen, so the list ends with the
  // last black frame. No step clicks during the card, as a click would cut its waits short.
  EachFrame([&](const ArgbImage& client) {
    selection |= SelectionShown(client);
    if (!selection) shown.emplace_back(Channel(Pixel(client, 10, 10), 0), plat::NowMs());
  });
  When("the selection screen is shown", SelectionShown,
       [&](const ArgbImage&) { person.MovesCursor(kButtonPictures[0].center_x, kButtonCenterY); });
  After(6, "pick A", [&](const ArgbImage&) { person.Clicks(0); });
  EXPECT_EQ(Play(), 0);

  // Fade in: opacity 15, 30, ..., 255, one frame each (0 shows nothing over black).
  size_t i = 0;
  while (i < shown.size() && shown[i].first == 0) ++i;
  // `i` stands on the first frame that is not black. The 17 steps from 15 to 255 must follow one
  // another without a repeated or skipped frame.
  for (int opacity = 15; opacity <= 255; opacity += 15, ++i) {
    ASSERT_LT(i, shown.size());
    EXPECT_NEAR(shown[i].first, opacity, 1) << "frame " << i;
  }
  // Shown through the 2000 ms wait: the last fade-in frame, the wait's 125 frames of 16 ms,
  // and the first fade-out frame.
  const size_t full_from = i - 1;
  while (i < shown.size() && shown[i].first >= 254) ++i;
  // Blue from 254 up counts as full, which allows for rounding. `i` now stands on the first dimmer
  // frame, so the distance from `full_from` is the number of full frames.
  ASSERT_LT(i, shown.size());
  EXPECT_EQ(i - full_from, 1u + 125 + 1);
  // The wait is checked on the clock too: 127 frames of 16 ms are 2032 ms from the last fade-in
  // frame to the first dimmer one.
  EXPECT_EQ(shown[i].second - shown[full_from].second, (1u + 125 + 1) * 16);
  for (int opacity = 240; opacity >= 15; opacity -= 15, ++i) {
    ASSERT_LT(i, shown.size());
    EXPECT_NEAR(shown[i].first, opacity, 1) << "frame " << i;
  }
  // Then black through the 500 ms wait: the last fade-out frame at 0 and the wait's 32 frames.
  const size_t black_from = i;
  for (; i < shown.size(); ++i) EXPECT_EQ(shown[i].first, 0) << "frame " << i;
  // 500 ms does not divide evenly into 16 ms frames: 31 give 496, so the wait takes 32. Together
  // with the last fade-out frame that makes 33 black frames, with 32 steps of the clock between
  // the first and the last.
  EXPECT_EQ(shown.size() - black_from, 1u + 32);
  EXPECT_EQ(shown.back().second - shown[black_from].second, 32u * 16);
}

// The branch table finds its label only once a button is picked; the error then names the
// line of the SSL that asked for it.
TEST_F(TurnScreenTest, ABranchWithoutItsLabelStopsTheRunWithTheSslLine) {
  std::string script = ".PST A = 1\n.SSL A\n";
  // R4 is left out. The screen still comes up with its four buttons, and the run stops only when
  // D, which leads to branch 4, is clicked.
  for (int n : {1, 2, 3, 5, 6}) script += "\n.LAB R" + std::to_string(n) + "\n.PST PICKED = 1\n";
  game.Script("_start.txt", script);
  When("the selection screen is shown", SelectionShown,
       [&](const ArgbImage&) { person.MovesCursor(kButtonPictures[3].center_x, kButtonCenterY); });
  After(6, "pick D", [&](const ArgbImage&) { person.Clicks(0); });
  Play();
  ASSERT_TRUE(error);
  EXPECT_STREQ(error->source, "_start.txt");
  EXPECT_EQ(error->line, 3);  // a node's line counts the line end it was read with
  EXPECT_EQ(error->message, plat::Utf8ToCp932(u8"ラベルが見つかりません。[R4]"));
  // The labels that do exist would set PICKED to 1, so -1 shows that the script did not go on at
  // one of them.
  EXPECT_EQ(Variable("PICKED"), -1);
}

// Checked on both halves of the turn screen, the card and the selection, since the item's state
// could change between them.
TEST_F(TurnScreenTest, TheSaveItemIsEnabledOnTheTurnScreen) {
  game.Script("_start.txt", "あ\n\n" + TurnScript(""));
  When("the page before the turn screen waits", PageIconShown, [&](const ArgbImage&) { person.Clicks(0); });
  When("the card is shown", TurnCardFull, [&](const ArgbImage&) {
    EXPECT_TRUE(SaveItemEnabled());
    person.Clicks(0);
  });
  When("the selection screen is shown", SelectionShown, [&](const ArgbImage&) {
    EXPECT_TRUE(SaveItemEnabled());
    person.MovesCursor(kButtonPictures[0].center_x, kButtonCenterY);
  });
  After(6, "pick A", [&](const ArgbImage&) { person.Clicks(0); });
  EXPECT_EQ(Play(), 0);
  EXPECT_FALSE(error) << error->message;
  EXPECT_EQ(Variable("PICKED"), 1);
}

TEST_F(TurnScreenTest, TheTurnScreenHidesTheMessageWindowAndItsLineNeedsNoClick) {
  // The line before the turn screen is never waited for: the page break before the branch's
  // label passes by itself.
  game.Script("_start.txt", "一行目\n.SSL A\n\n.LAB R1\n.PST PICKED = 1\n");
  bool picked = false;
  // From the pick on, a page icon means that the page waits. The failure is reported once and the
  // click lets the run end.
  EachFrame([&](const ArgbImage& client) {
    if (picked && PageIconShown(client)) {
      ADD_FAILURE() << "the page after the turn screen waited";
      picked = false;
      person.Clicks(0);
    }
  });
  When("the card is shown", TurnCardFull, [&](const ArgbImage&) {
    // Both the window object and the variable MessageShown must agree that the message window is
    // hidden while the card is up.
    EXPECT_FALSE(g_message_window->visible());
    EXPECT_EQ(MessageShown, 0);
    person.Clicks(0);
  });
  When("the selection screen is shown", SelectionShown,
       [&](const ArgbImage&) { person.MovesCursor(kButtonPictures[0].center_x, kButtonCenterY); });
  After(6, "pick A", [&](const ArgbImage&) {
    picked = true;
    person.Clicks(0);
  });
  EXPECT_EQ(Play(), 0);
  EXPECT_FALSE(error) << error->message;
  EXPECT_EQ(Variable("PICKED"), 1);
}

// The picture is loaded after the branch was taken. Its exact colour in the corner shows that
// nothing of the turn screen lies over it and that it is at full strength when the line waits.
TEST_F(TurnScreenTest, TheSceneIsShownAgainForThePicturesAfterIt) {
  constexpr uint32_t kScene = 0xFF204060;
  game.Picture("EV10000", support::SolidPicture(800, 600, kScene));
  game.Script("_start.txt", ".SSL A\n\n.LAB R1\n.GRP EV10000\nあ\n\n");
  When("the card is shown", TurnCardFull, [&](const ArgbImage&) { person.Clicks(0); });
  When("the selection screen is shown", SelectionShown,
       [&](const ArgbImage&) { person.MovesCursor(kButtonPictures[0].center_x, kButtonCenterY); });
  After(6, "pick A", [&](const ArgbImage&) { person.Clicks(0); });
  When(
      "the branch's picture and line wait",
      [](const ArgbImage& client) { return PageIconShown(client) && Pixel(client, 10, 10) == kScene; },
      [&](const ArgbImage&) { person.Clicks(0); });
  EXPECT_EQ(Play(), 0);
  EXPECT_FALSE(error) << error->message;
}

TEST_F(TurnScreenTest, TheSceneFadesToBlackBeforeTheCard) {
  constexpr uint32_t kScene = 0xFF6080A0;
  game.Picture("EV10000", support::SolidPicture(800, 600, kScene));
  game.Script("_start.txt", ".GRP EV10000\nあ\n" + TurnScript(""));
  // The scene's blue at each frame from the first that shows it to the first that is black.
  std::vector<int> blues;
  bool black = false;
  EachFrame([&](const ArgbImage& client) {
    const uint32_t p = Pixel(client, 10, 10);
    // Skips the frames before the scene first stands at full strength and those after the first
    // black one, so the card's own fade does not get into the list.
    if (black || (blues.empty() && p != kScene)) return;
    blues.push_back(Channel(p, 0));
    black = (p & 0xFFFFFF) == 0;
  });
  When("the card is shown", TurnCardFull, [&](const ArgbImage&) { person.Clicks(0); });
  When("the selection screen is shown", SelectionShown,
       [&](const ArgbImage&) { person.MovesCursor(kButtonPictures[0].center_x, kButtonCenterY); });
  After(6, "pick A", [&](const ArgbImage&) { person.Clicks(0); });
  EXPECT_EQ(Play(), 0);
  // Opacity 255 down to 0 by 2 a frame: over a hundred frames between the scene and black.
  ASSERT_FALSE(blues.empty());
  // Opacity falls by 2 from 255, which takes some 128 frames. Counting the values strictly between
  // black and the scene's 0xA0 tells this slow fade from a cut or from the card's quicker one.
  EXPECT_GT(std::count_if(blues.begin(), blues.end(), [](int b) { return b > 0 && b < 0xA0; }), 100);
  // Sorted when read backwards means that the blue did not rise from one frame to the next.
  EXPECT_TRUE(std::is_sorted(blues.rbegin(), blues.rend()));
}

TEST_F(TurnScreenTest, APressEndsTheWaitAfterTheCardHasFaded) {
  game.Script("_start.txt", TurnScript(""));
  bool full = false;
  uint64_t black_at = 0, selection_at = 0;
  EachFrame([&](const ArgbImage& client) {
    // The screen is black before the card as well as after it, so black frames count only once the
    // card has been seen in full.
    if (!full) {
      full = TurnCardFull(client);
      if (full) person.Clicks(0);  // ends the 2000 ms
      return;
    }
    // The click is scheduled three frames ahead so that it falls within the wait, which would
    // otherwise last 32 frames.
    if (!black_at && Channel(Pixel(client, 10, 10), 0) == 0) {
      black_at = Frame();
      person.Clicks(0, Frame() + 3);  // inside the 500 ms
    }
    if (black_at && !selection_at && SelectionShown(client)) selection_at = Frame();
  });
  When("the selection screen is shown", SelectionShown,
       [&](const ArgbImage&) { person.MovesCursor(kButtonPictures[0].center_x, kButtonCenterY); });
  After(6, "pick A", [&](const ArgbImage&) { person.Clicks(0); });
  EXPECT_EQ(Play(), 0);
  ASSERT_NE(black_at, 0u);
  ASSERT_NE(selection_at, 0u);
  // Three frames until the press and at most three more to react; without the press the selection
  // would come some 33 frames after the first black one.
  EXPECT_LE(selection_at - black_at, 3u + 3);
}

// The request must unwind the turn screen from either of its two stages. Play returning 1 with no
// error tells this way out from a script that ran to its end, which gives 0.
TEST_F(TurnScreenTest, ARequestDuringTheCardOrTheSelectionLeavesNothingBehind) {
  for (bool during_card : {true, false}) {
    SCOPED_TRACE(during_card ? "during the card" : "during the selection");
    game.Script("_start.txt", TurnScript(""));
    When("the screen is up", during_card ? TurnCardFull : SelectionShown,
         [&](const ArgbImage&) { MenuRequest = 1; });  // back to the title
    EXPECT_EQ(Play(), 1);
    EXPECT_FALSE(error) << error->message;
    EXPECT_EQ(Variable("PICKED"), -1);
    // The whole client picture is searched and not one point, because a leftover button or label
    // would cover just a part of it.
    EXPECT_EQ(Count(after_run_, {0, 0, 800, 600}, [](uint32_t p) { return !Near(p, kBlack); }), 0);
  }
}

}  // namespace
