// The debug variable window on the headless list window.
#include "script/debug_window.h"

#include <gtest/gtest.h>

#include "platform/list_window.h"
#include "script/script_state.h"
#include "script/variables.h"
#include "support/harness.h"

namespace {

std::string Rows() {
  auto open = plat::OpenListWindows();
  if (open.size() != 1) return "windows: " + std::to_string(open.size());
  std::string out;
  for (const std::string& row : *open[0].rows) out += row + " ";
  return out;
}

// Records the debug window's rows each time a command starts.
class RowsState : public ScriptState {
 public:
  RowsState(ScriptStateGroup* group, std::vector<std::string>* seen) : ScriptState(group), seen_(seen) {}
  ScriptState* Execute() override {
    seen_->push_back(Rows());
    return ScriptState::Execute();
  }

 private:
  std::vector<std::string>* seen_;
};

class RowsGroup : public ScriptStateGroup {
 public:
  ScriptState* NewState() override { return new RowsState(this, &seen); }
  std::vector<std::string> seen;
};

class DebugWindow : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_script_variables.RemoveAll();
  }
  void TearDown() override {
    ShowVariableWindow(0);
    g_script_variables.RemoveAll();
    EngineTest::TearDown();
  }
};

TEST_F(DebugWindow, ListsTheVariablesAndFollowsEveryCommand) {
  RefreshDebugWindow();  // none open: nothing happens
  EXPECT_TRUE(plat::OpenListWindows().empty());
  g_script_variables.Set("A", 3);
  ShowVariableWindow(1);
  ShowVariableWindow(1);  // on twice: still one window
  auto open = plat::OpenListWindows();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].caption, "debug");
  EXPECT_EQ(open[0].width, 300);
  EXPECT_EQ(open[0].height, 480);
  EXPECT_EQ(Rows(), "A=3 ");

  // The run keeps the window (a run's Prepare would close it: open it inside the run).
  RowsGroup group;
  group.Compile(".PST A = 7\n.PST B - 2\n.RSP A\n", "d.txt");
  g_script_variables.Set("A", 3);
  group.Prepare();
  ShowVariableWindow(1);
  for (ScriptState* n = group.first_state(); n; n = n->Execute()) RefreshDebugWindow();
  EXPECT_EQ(group.seen, (std::vector<std::string>{"A=3 B=0 ", "A=7 B=0 ", "A=7 B=-2 ", "A=0 B=-2 "}));
  ShowVariableWindow(0);
  EXPECT_TRUE(plat::OpenListWindows().empty());
}

// Opens the window from inside the run (as the menu does while a command waits).
class OpeningState : public RowsState {
 public:
  using RowsState::RowsState;
  ScriptState* Execute() override {
    if (type == kNodeDon) ShowVariableWindow(1);
    return RowsState::Execute();
  }
};

class OpeningGroup : public RowsGroup {
 public:
  ScriptState* NewState() override { return new OpeningState(this, &seen); }
};

TEST_F(DebugWindow, TheRunRefreshesTheWindowAfterEveryCommand) {
  OpeningGroup group;
  group.Compile(".DON W\n.PST A = 7\n.PST A + 1\n", "d.txt");
  EXPECT_EQ(group.Run(-1), 0);
  EXPECT_EQ(group.seen, (std::vector<std::string>{"W=0 A=0 ", "W=0 A=0 ", "W=0 A=7 ", "W=0 A=8 "}));
}

TEST_F(DebugWindow, ARunClosesAWindowLeftOpen) {
  ShowVariableWindow(1);
  ScriptStateGroup group;
  group.Compile(".PST A = 1\n", "d.txt");
  group.Run(-1);
  EXPECT_TRUE(plat::OpenListWindows().empty());
  EXPECT_FALSE(DebugWindowOpen());
}

}  // namespace
