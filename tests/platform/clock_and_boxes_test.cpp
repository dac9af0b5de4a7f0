// The headless clock, frame cap, scripted message boxes and debug capture.
#include <gtest/gtest.h>

#include "platform/call_log.h"
#include "platform/debug_output.h"
#include "platform/headless/headless.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "platform/time.h"
#include "support/harness.h"

namespace {

// Sets up the headless backend, makes an ordinary platform call and compares the result with the
// clock, the call log or the captured debug text. Settings go in through plat::headless or through
// the fixture's person, and they must be in place before the call that uses them. The call log and
// the debug text are taken rather than peeked at.
class HeadlessSystem : public support::EngineTest {};

TEST_F(HeadlessSystem, ClockWrapsAndUnsignedDifferencesStayRight) {
  plat::headless::SetClock(0xFFFFFFF0u);
  uint32_t start = plat::NowMs();
  plat::SleepMs(0x20);
  // The 32-bit count wraps: 0xFFFFFFF0 + 0x20 leaves 0x10. Unsigned subtraction wraps back the
  // same way, so 0x10 - 0xFFFFFFF0 is still 0x20.
  EXPECT_EQ(plat::NowMs(), 0x10u);
  EXPECT_EQ(plat::NowMs() - start, 0x20u);
}

TEST_F(HeadlessSystem, LocalTimeCanBeFixedAndOtherwiseFollowsTheSystemClock) {
  plat::LocalTime fixed{2004, 2, 0, 29, 23, 59, 58, 999};
  plat::FixLocalTime(fixed);
  plat::LocalTime t = plat::LocalTimeNow();
  EXPECT_EQ(t.year, 2004);
  EXPECT_EQ(t.day, 29);
  EXPECT_EQ(t.milliseconds, 999);
  plat::FixLocalTime(std::nullopt);
  t = plat::LocalTimeNow();
  EXPECT_GE(t.year, 2024);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.day_of_week <= 6);
  // A second of 60 is allowed because a system clock may show a leap second.
  EXPECT_TRUE(t.hour <= 23 && t.minute <= 59 && t.second <= 60 && t.milliseconds <= 999);
}

TEST_F(HeadlessSystem, FramesStepTheClockAndTheCapStopsARunawayLoop) {
  plat::headless::SetFrameStep(10);
  plat::headless::SetFrameCap(3);
  int hooked = 0;
  plat::headless::SetFrameHook([&](uint64_t) { ++hooked; });
  for (int i = 0; i < 3; ++i) plat::PaceFrame();
  // Three frames of 10 ms each, counted from a clock that starts the test at 0. The cap of 3 lets
  // these through and the fourth call throws.
  EXPECT_EQ(plat::NowMs(), 30u);
  EXPECT_EQ(hooked, 3);
  EXPECT_THROW(plat::PaceFrame(), plat::headless::FrameCapExceeded);
}

TEST_F(HeadlessSystem, MessageBoxesTakeScriptedAnswersAndAreLogged) {
  // The second argument is text the box has to contain; here it is the start of the question.
  person.AnswersMessageBox(plat::kIdNo, "終了");
  int answer = plat::ShowMessageBox(nullptr, SJIS(u8"終了しますか？"), SJIS(u8"確認"), plat::kMbYesNo);
  EXPECT_EQ(answer, plat::kIdNo);
  auto log = plat::TakeCallLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "msgbox: YesNo '確認' '終了しますか？' -> No");
}

TEST_F(HeadlessSystem, AnUnexpectedBoxIsReportedAndTakesItsDefault) {
  std::string reported;
  plat::headless::SetUnexpectedHandler([&](const std::string& what) { reported = what; });
  // With Yes and No, the second button is No, so that is the default returned.
  EXPECT_EQ(plat::ShowMessageBox(nullptr, "q", "c", plat::kMbYesNo | plat::kMbDefButton2), plat::kIdNo);
  EXPECT_NE(reported.find("no answer queued"), std::string::npos);

  person.AnswersMessageBox(plat::kIdYes, "something else");
  reported.clear();
  EXPECT_EQ(plat::ShowMessageBox(nullptr, "q", "c", plat::kMbYesNo), plat::kIdYes);  // default, not the answer
  EXPECT_NE(reported.find("does not contain"), std::string::npos);
}

TEST_F(HeadlessSystem, DebugOutputIsCaptured) {
  plat::DebugOutput("Initial Start\n");
  plat::DebugOutput("PAD=0000\n");
  EXPECT_EQ(plat::headless::TakeDebugOutput(), "Initial Start\nPAD=0000\n");
  EXPECT_EQ(plat::headless::TakeDebugOutput(), "");
}

}  // namespace
