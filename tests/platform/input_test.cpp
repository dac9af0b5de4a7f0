// The platform input's device states, scripted reads and the person's timed input actions.
#include "platform/input.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "platform/headless/input_control.h"
#include "platform/sjis.h"
#include "platform/time.h"
#include "support/harness.h"

namespace {

using plat::InputDevice;

// Plays both sides of the input layer: plat::headless or the person changes keys, mouse, focus and
// typed text, and the tests read them back through the calls a game would use. Devices have to be
// opened with OpenInput and then acquired before a read succeeds, and losing the focus takes that
// away until they are acquired again. The person's actions wait for PaceFrame, whereas the
// headless setters act at once.
class PlatformInputTest : public support::EngineTest {
 protected:
  // Overwrites keys on each call, so a test has to look at the keys before it reads again.
  int32_t ReadKeys() { return plat::ReadKeyboardState(keys); }
  uint8_t keys[plat::kKeyStateSize];
};

TEST_F(PlatformInputTest, DevicesAreUsableOnlyWhileAcquiredWithTheFocus) {
  plat::headless::SetKey(plat::kDikSpace, true);
  EXPECT_EQ(plat::AcquireInputDevice(InputDevice::kKeyboard), plat::kInputErrNotInitialized);
  ASSERT_EQ(plat::OpenInput(), plat::kInputOk);

  EXPECT_EQ(ReadKeys(), plat::kInputErrNotAcquired);
  // The key is held, yet a refused read leaves 0 here. A caller that ignores the error sees no
  // stale key.
  EXPECT_EQ(keys[plat::kDikSpace], 0);
  EXPECT_EQ(plat::AcquireInputDevice(InputDevice::kKeyboard), plat::kInputOk);
  // Acquiring a device twice is not an error; this result only says that it was already acquired.
  EXPECT_EQ(plat::AcquireInputDevice(InputDevice::kKeyboard), plat::kInputFalse);
  EXPECT_EQ(ReadKeys(), plat::kInputOk);
  EXPECT_EQ(keys[plat::kDikSpace], plat::kKeyDown);
  EXPECT_EQ(keys[plat::kDikReturn], 0);

  plat::headless::SetInputFocus(false);
  // The first read after losing the focus reports the loss and gives the device up. Later reads
  // only say that it is not acquired.
  EXPECT_EQ(ReadKeys(), plat::kInputErrInputLost);
  EXPECT_EQ(ReadKeys(), plat::kInputErrNotAcquired);
  EXPECT_EQ(plat::AcquireInputDevice(InputDevice::kKeyboard), plat::kInputErrOtherAppHasPrio);
  plat::headless::SetInputFocus(true);
  // The returning focus does not bring the device back; it has to be acquired again.
  EXPECT_EQ(ReadKeys(), plat::kInputErrNotAcquired);
  EXPECT_EQ(plat::AcquireInputDevice(InputDevice::kKeyboard), plat::kInputOk);
  EXPECT_EQ(ReadKeys(), plat::kInputOk);
}

TEST_F(PlatformInputTest, MouseMovementAddsUpAndIsDroppedWhileNotAcquired) {
  ASSERT_EQ(plat::OpenInput(), plat::kInputOk);
  plat::headless::MoveMouse(7, -3);
  plat::AcquireInputDevice(InputDevice::kMouse);
  plat::MouseState state;
  EXPECT_EQ(plat::ReadMouseState(&state), plat::kInputOk);
  // The move of (7, -3) came before the mouse was acquired and is dropped, not saved for the first
  // read.
  EXPECT_EQ(state.dx, 0);
  plat::headless::MoveMouse(2, 1);
  plat::headless::MoveMouse(3, -4);
  plat::headless::SetMouseButton(1, true);
  EXPECT_EQ(plat::ReadMouseState(&state), plat::kInputOk);
  // The two moves are summed: 2 + 3 = 5 across and 1 - 4 = -3 down. Reading uses the sum up, so
  // the next read gives 0.
  EXPECT_EQ(state.dx, 5);
  EXPECT_EQ(state.dy, -3);
  EXPECT_EQ(state.buttons[0], 0);
  EXPECT_EQ(state.buttons[1], plat::kKeyDown);
  EXPECT_EQ(plat::ReadMouseState(&state), plat::kInputOk);
  EXPECT_EQ(state.dx, 0);
}

TEST_F(PlatformInputTest, ScriptedReadResultsComeOnceEachInOrder) {
  ASSERT_EQ(plat::OpenInput(), plat::kInputOk);
  plat::AcquireInputDevice(InputDevice::kKeyboard);
  plat::headless::QueueReadResult(InputDevice::kKeyboard, plat::kInputErrInvalidParam);
  plat::headless::QueueReadResult(InputDevice::kKeyboard, plat::kInputErrInputLost);
  EXPECT_EQ(ReadKeys(), plat::kInputErrInvalidParam);
  EXPECT_EQ(ReadKeys(), plat::kInputErrInputLost);
  EXPECT_EQ(ReadKeys(), plat::kInputErrNotAcquired);  // lost takes the device away
  EXPECT_EQ(plat::AcquireInputDevice(InputDevice::kKeyboard), plat::kInputOk);
  EXPECT_EQ(ReadKeys(), plat::kInputOk);

  // Holds for one OpenInput call only. The failure also closes the input opened earlier, which is
  // why the read reports it as not initialized until the next open works.
  plat::headless::SetOpenInputResult(plat::kInputErrOldVersion);
  EXPECT_EQ(plat::OpenInput(), plat::kInputErrOldVersion);
  EXPECT_EQ(ReadKeys(), plat::kInputErrNotInitialized);
  EXPECT_EQ(plat::OpenInput(), plat::kInputOk);
}

TEST_F(PlatformInputTest, PersonActsAtTheScriptedFrames) {
  ASSERT_EQ(plat::OpenInput(), plat::kInputOk);
  plat::AcquireInputDevice(InputDevice::kKeyboard);
  person.PressesKey(plat::kDikF12, 3);
  person.MovesCursor(-20, 650, 2);
  std::string down;
  for (int frame = 1; frame <= 5; ++frame) {
    plat::PaceFrame();
    ASSERT_EQ(ReadKeys(), plat::kInputOk);
    down += keys[plat::kDikF12] ? '1' : '0';
    ASSERT_EQ(ReadKeys(), plat::kInputOk);  // a second read in the same frame sees the same
    down += keys[plat::kDikF12] ? '1' : '0';
    int32_t x, y;
    plat::CursorClientPos(&x, &y);
    // The cursor moves in frame 2 and stays there. Positions outside the window, such as -20, are
    // passed on without clamping.
    EXPECT_EQ(x, frame >= 2 ? -20 : 0);
    EXPECT_EQ(y, frame >= 2 ? 650 : 0);
  }
  // Two reads in each of five frames give ten digits. Digits 5 and 6 belong to frame 3, the only
  // one in which the key is down.
  EXPECT_EQ(down, "0000110000");
}

TEST_F(PlatformInputTest, TypedCharactersArriveByteByByte) {
  // The kana takes two bytes in this code page, so with the letter and the return the text has 4
  // bytes.
  std::string text = "a\r" + plat::Utf8ToCp932(u8"あ");
  person.Types(text);
  uint8_t byte;
  // Nothing has arrived yet: typed text is handed over at the next frame, and then all of it at
  // once.
  EXPECT_FALSE(plat::TakeTypedChar(&byte));
  plat::PaceFrame();
  std::string typed;
  while (plat::TakeTypedChar(&byte)) typed.push_back(char(byte));
  EXPECT_EQ(typed, text);
  EXPECT_EQ(typed.size(), 4u);
}

}  // namespace
