// The display suites' fixture: the headless platform reset, the default display fixture, a
// main window for the device, and the boxes shown read back from the call log.
#pragma once

#include <string>
#include <vector>

#include "platform/call_log.h"
#include "platform/headless/display_control.h"
#include "platform/headless/headless.h"
#include "platform/headless/windowing.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "support/harness.h"

class DisplayTest : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    plat::headless::ResetWindowing();
    plat::headless::ResetDisplay();
    plat::WindowClassInfo info;
    info.proc = plat::DefWindowProc;
    info.class_name = "QUORAL";
    plat::RegisterWindowClass(info);
    window = plat::CreateWindowEx(0, "QUORAL", "test", kWindowStyle, 0, 0, 806, 627, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    plat::TakeCallLog();
  }
  void TearDown() override {
    plat::headless::ResetWindowing();
    plat::headless::ResetDisplay();
    EngineTest::TearDown();
  }

  static constexpr uint32_t kWindowStyle =
      plat::kWsCaption | plat::kWsSysMenu | plat::kWsMinimizeBox | plat::kWsVisible;

  // The next box must contain the text (UTF-8).
  static void ExpectBox(const std::string& text) { plat::headless::QueueMessageBoxAnswer(plat::kIdOk, text); }

  // The entries of one piece since the last call ("display: ..." without the piece).
  static std::vector<std::string> Calls(const std::string& piece) {
    std::vector<std::string> out;
    for (const std::string& line : plat::TakeCallLog())
      if (line.rfind(piece + ": ", 0) == 0) out.push_back(line.substr(piece.size() + 2));
    return out;
  }

  plat::Window* window = nullptr;
};
