// The input masks: key tables, newly pressed and repeating bits, the typed-character bit,
// mouse buttons and position in both mouse modes, focus loss and the set-up errors.
#include "base/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/call_log.h"
#include "platform/headless/headless.h"
#include "platform/headless/input_control.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/time.h"
#include "support/harness.h"

namespace {

class InputTest : public support::EngineTest {
 protected:
  // The game's set-up: 800 x 600, a repeat delay of 15 polls, its own key table.
  void Start(int mouse_mode = 0) {
    InputConfig config;
    config.game_keys = kGameKeyTable;
    config.mouse_mode = mouse_mode;
    config.width = 800;
    config.height = 600;
    config.repeat_delay = 15;
    ASSERT_EQ(InitInput(config), 1);
    plat::TakeCallLog();
  }
  // One frame: the clock steps, the scripted person acts, the devices are polled.
  uint32_t Frame() {
    plat::PaceFrame();
    return PollInput();
  }
};

TEST_F(InputTest, EveryTableKeyGivesItsBit) {
  Start();
  struct Case {
    uint8_t key;
    uint32_t bit;
  };
  const Case cases[] = {
      {0xC8, 0x1},        {0xD0, 0x2},  {0xCB, 0x4},     {0xCD, 0x8},     {0x48, 0x1},     {0x50, 0x2},
      {0x4B, 0x4},        {0x4D, 0x8},  {0x9C, 0x10},    {0x1C, 0x10},    {0x01, 0x20},    {0x52, 0x20},
      {0x4F, 0x40},       {0x51, 0x80}, {0x47, 0x10000}, {0x2A, 0x10000}, {0x49, 0x20000}, {0x36, 0x20000},
      {0x58, 0x10000000}, {0x39, 0x20}, {0x0E, 0x400},   {0x1E, 0x0},  // A is in no table
  };
  for (const Case& c : cases) {
    person.PressesKey(c.key);
    EXPECT_EQ(Frame(), c.bit) << std::hex << int(c.key);
    EXPECT_EQ(g_input.pressed, c.bit) << std::hex << int(c.key);
    Frame();
  }
}

TEST_F(InputTest, BothEnterKeysTogetherGiveOneBitNewlyPressedOnce) {
  Start();
  person.HoldsKey(0x1C, 1);
  person.HoldsKey(0x9C, 1);
  person.ReleasesKey(0x1C, 3);
  person.ReleasesKey(0x9C, 4);
  struct Expect {
    uint32_t held, pressed;
  };
  const Expect frames[] = {{0x10, 0x10}, {0x10, 0}, {0x10, 0}, {0, 0}, {0, 0}};
  for (const Expect& e : frames) {
    EXPECT_EQ(Frame(), e.held);
    EXPECT_EQ(g_input.pressed, e.pressed);
  }
}

TEST_F(InputTest, HeldKeyRepeatsOnEveryFourthPollAfterTheDelay) {
  struct Case {
    int idle_polls;              // polls before the key goes down: the ticks follow the poll counter
    std::vector<int> repeating;  // polls (counted from the key's first) with the repeat bit
  };
  const Case cases[] = {{0, {1, 17, 21}}, {2, {1, 19, 23}}, {3, {1, 18, 22}}};
  for (const Case& c : cases) {
    Start();
    for (int i = 0; i < c.idle_polls; ++i) Frame();
    person.HoldsKey(0xC8);
    std::vector<int> repeating;
    for (int poll = 1; poll <= 24; ++poll) {
      EXPECT_EQ(Frame(), 0x1u);
      if (g_input.repeat & 0x1) repeating.push_back(poll);
      EXPECT_EQ(g_input.repeat & ~0x1u, 0u);
    }
    EXPECT_EQ(repeating, c.repeating) << "after " << c.idle_polls << " idle polls";
    person.ReleasesKey(0xC8);
    Frame();
    EXPECT_EQ(g_input.repeat, 0u);
  }
}

TEST_F(InputTest, TypedCharacterBitLastsOnePollInTheHeldMaskOnly) {
  Start();
  person.HoldsKey(0x1C, 1);
  Frame();
  InjectInput('a', 1);
  EXPECT_EQ(Frame(), 0x210u);
  EXPECT_EQ(g_input.pressed, 0u);
  EXPECT_EQ(g_input.repeat & 0x200, 0u);
  EXPECT_EQ(Frame(), 0x10u);
  EXPECT_EQ(g_input.previous, 0x10u);  // the bit never becomes "previous", so never newly pressed
}

// A press and release between two polls is held for one poll and newly pressed in it;
// without that a short F12 tap or click would be lost.
TEST_F(InputTest, APressAndReleaseBetweenTwoPollsIsHeldAndNewlyPressedForOnePoll) {
  Start();
  person.MovesCursor(400, 300);
  struct Case {
    const char* what;
    std::function<void()> tap;
    uint32_t bit;
  };
  const Case cases[] = {
      {"F12", [&] { person.TapsKey(plat::kDikF12); }, kInputQuit},
      {"Enter", [&] { person.TapsKey(plat::kDikReturn); }, kInputOk},
      {"left button", [&] { person.TapsButton(0); }, kInputMouseLeft},
      {"right button", [&] { person.TapsButton(1); }, kInputMouseRight},
  };
  for (const Case& c : cases) {
    c.tap();
    EXPECT_EQ(Frame(), c.bit) << c.what;
    EXPECT_EQ(g_input.pressed, c.bit) << c.what;
    EXPECT_EQ(Frame(), 0u) << c.what << ": one poll only";
    EXPECT_EQ(g_input.pressed, 0u) << c.what;
  }

  // A key held at the poll and tapped again before the next one stays held, not pressed anew.
  person.HoldsKey(plat::kDikReturn);
  EXPECT_EQ(Frame(), kInputOk);
  plat::headless::AtFrame(plat::headless::FrameCount() + 1, [] {
    plat::headless::SetKey(plat::kDikReturn, false);
    plat::headless::SetKey(plat::kDikReturn, true);
    plat::headless::SetKey(plat::kDikReturn, false);
  });
  EXPECT_EQ(Frame(), kInputOk);
  EXPECT_EQ(g_input.pressed, 0u);
  EXPECT_EQ(Frame(), 0u);
}

TEST_F(InputTest, ButtonsCountOnlyWhileTheCursorIsOverTheArea) {
  Start();
  struct Case {
    int x, y;
    int button;
    uint32_t held;
    int16_t stored_x, stored_y;  // the position PumpFrame would have kept
  };
  const Case cases[] = {
      {10, 20, 0, 0x4000, 10, 20}, {799, 599, 1, 0x8000, 799, 599}, {800, 100, 0, 0, 799, 599},
      {100, -5, 0, 0, 799, 599},   {-1, 300, 1, 0, 799, 599},       {1000, 700, 1, 0, 799, 599},
  };
  for (const Case& c : cases) {
    person.MovesCursor(c.x, c.y);
    person.Clicks(c.button);
    plat::PaceFrame();
    int32_t x, y;
    plat::CursorClientPos(&x, &y);
    if (x >= 0 && x <= 799 && y >= 0 && y <= 599) SetMousePos(x, y);  // as PumpFrame does
    EXPECT_EQ(PollInput(), c.held) << c.x << "," << c.y;
    EXPECT_EQ(g_input.mouse_x, c.stored_x);
    EXPECT_EQ(g_input.mouse_y, c.stored_y);
    Frame();
  }
}

TEST_F(InputTest, HeldRightButtonIsBothClickAndSkip) {
  Start();
  person.MovesCursor(400, 300);
  person.HoldsButton(1);
  for (int i = 0; i < 3; ++i) {
    uint32_t held = Frame();
    EXPECT_NE(held & 0xC030, 0u);
    EXPECT_NE(held & 0x38000, 0u);
  }
}

TEST_F(InputTest, MouseModeOneMovesByTheDeviceDoublingFastMovesAndClamps) {
  Start(1);
  person.MovesCursor(5000, 5000);  // the system cursor does not count in this mode
  struct Case {
    int dx, dy;
    int16_t x, y;
    uint16_t moved;
  };
  const Case cases[] = {
      {3, 4, 3, 4, 1},
      {5, -5, 13, 0, 1},
      {-4, 0, 9, 0, 1},
      {0, 0, 9, 0, 0},
      {-5, 6, 0, 12, 1},
      {400, 300, 799, 599, 1},
      {0, 100, 799, 599, 0},
      {1000000000, 1000000000, 799, 599, 0},
      {-2000000000, 0, 0, 599, 1},
  };
  for (const Case& c : cases) {
    person.MovesMouse(c.dx, c.dy);
    Frame();
    EXPECT_EQ(g_input.mouse_x, c.x) << c.dx << "," << c.dy;
    EXPECT_EQ(g_input.mouse_y, c.y) << c.dx << "," << c.dy;
    EXPECT_EQ(g_input.moved, c.moved) << c.dx << "," << c.dy;
  }
  // Buttons count at the device's position, wherever the system cursor is.
  person.Clicks(0);
  EXPECT_EQ(Frame(), 0x4000u);
}

TEST_F(InputTest, MovedFlagFollowsThePositionBetweenPolls) {
  Start();
  SetMousePos(50, 60);
  Frame();
  EXPECT_EQ(g_input.moved, 1);
  Frame();
  EXPECT_EQ(g_input.moved, 0);
  SetMousePos(50, 61);
  Frame();
  EXPECT_EQ(g_input.moved, 1);
}

TEST_F(InputTest, KeysHeldThroughAFocusLossAreNewlyPressedOnceAfterIt) {
  Start();
  person.HoldsKey(0x2A, 1);
  EXPECT_EQ(Frame(), 0x10000u);
  EXPECT_EQ(g_input.pressed, 0x10000u);
  EXPECT_EQ(Frame(), 0x10000u);
  EXPECT_EQ(g_input.pressed, 0u);

  person.LeavesWindow();
  EXPECT_EQ(Frame(), 0u);  // lost: acquiring again fails without the focus
  EXPECT_EQ(g_input.previous, 0u);
  EXPECT_EQ(Frame(), 0u);  // not acquired
  EXPECT_EQ(plat::TakeCallLog(), (std::vector<std::string>{"input: focus out", "input: acquire keyboard -> 80070005",
                                                           "input: acquire mouse -> 80070005"}));

  person.ReturnsToWindow();
  plat::PaceFrame();
  AcquireInput();  // the window's activation
  EXPECT_EQ(PollInput(), 0x10000u);
  EXPECT_EQ(g_input.pressed, 0x10000u);
  EXPECT_EQ(Frame(), 0x10000u);
  EXPECT_EQ(g_input.pressed, 0u);
}

TEST_F(InputTest, FailedReadEmptiesTheMasks) {
  struct Case {
    plat::InputDevice device;
    int32_t result;
    bool acquires;
  };
  const Case cases[] = {
      {plat::InputDevice::kKeyboard, plat::kInputErrNotAcquired, false},
      {plat::InputDevice::kMouse, plat::kInputErrInvalidParam, false},
      {plat::InputDevice::kMouse, plat::kInputErrInputLost, true},
  };
  for (const Case& c : cases) {
    Start();
    person.HoldsKey(0x1C, 1);
    Frame();
    InjectInput('x', 0);
    plat::headless::QueueReadResult(c.device, c.result);
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(g_input.pressed | g_input.repeat | g_input.previous, 0u);
    bool acquired = false;
    for (const std::string& line : plat::TakeCallLog()) acquired |= line.find("acquire") != std::string::npos;
    EXPECT_EQ(acquired, c.acquires);
    EXPECT_EQ(Frame(), 0x10u);  // the typed character went with the masks
    EXPECT_EQ(g_input.pressed, 0x10u);
  }
}

TEST_F(InputTest, SetUpFailuresAreShownAndRefused) {
  struct Case {
    int32_t result;
    const char* text;
  };
  const Case cases[] = {
      {plat::kInputErrBetaVersion, "DirectInput はベータバージョンです。"},
      {plat::kInputErrOldVersion, "DirectInput のバージョンが古い可能性があります。"},
      {plat::kInputErrOutOfMemory, "メモリ不足です。"},
      {plat::kInputErrInvalidParam, "パラメータが不正です。"},
      {int32_t(0x80004005u), "エラーコード：80004005"},
  };
  for (const Case& c : cases) {
    plat::headless::SetOpenInputResult(c.result);
    person.AnswersMessageBox(plat::kIdOk);
    EXPECT_EQ(InitInput(InputConfig{}), 0);
    EXPECT_EQ(plat::TakeCallLog(),
              (std::vector<std::string>{"input: open -> " +
                                            [&] {
                                              char hex[16];
                                              snprintf(hex, sizeof hex, "%08X", uint32_t(c.result));
                                              return std::string(hex);
                                            }(),
                                        std::string("msgbox: Ok 'DirectInput Initialize' '") + c.text + "' -> Ok"}));
    EXPECT_EQ(PollInput(), 0u);  // no devices: every poll is empty
    AcquireInput();
    EXPECT_TRUE(plat::TakeCallLog().empty());
  }
}

TEST_F(InputTest, DefaultConfigAndResetInput) {
  InputConfig config;
  EXPECT_EQ(config.instance, nullptr);
  EXPECT_EQ(config.window, nullptr);
  EXPECT_EQ(config.game_keys, nullptr);
  EXPECT_EQ(config.mouse_mode, 0);
  EXPECT_EQ(config.width, 640);
  EXPECT_EQ(config.height, 480);
  EXPECT_EQ(config.repeat_delay, 30);

  Start();
  person.HoldsKey(0xD0, 1);
  Frame();
  InjectInput('z', 0);
  ResetInput();
  EXPECT_EQ(g_input.held | g_input.pressed | g_input.repeat | g_input.previous, 0u);
  EXPECT_EQ(Frame(), 0x2u);  // no typed character left, and the key is new again
  EXPECT_EQ(g_input.pressed, 0x2u);
}

}  // namespace
