// Running compiled scripts: the trace of executed commands, the variables, CurrentPage, the
// run results of ScriptException, and every run-time error with its message and line.
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include "base/act.h"
#include "base/exception.h"
#include "base/runtime.h"
#include "platform/headless/headless.h"
#include "script/script_error.h"
#include "script/script_state.h"
#include "script/variables.h"
#include "script_test_util.h"
#include "support/harness.h"

namespace {

using script_test::Sjis;

// A node that records "type@line" before running the base behaviour; type 8 (WAV) throws
// the ScriptException whose code is its argument, standing in for the game's requests.
class TraceState : public ScriptState {
 public:
  // The nodes of a group share one trace string, which the group owns; a node keeps only the
  // pointer.
  TraceState(ScriptStateGroup* group, std::string* trace) : ScriptState(group), trace_(trace) {}
  // The entry is written before anything can throw, so a node that ends the run is still the last
  // one in the trace.
  ScriptState* Execute() override {
    *trace_ += std::to_string(type) + "@" + std::to_string(line) + " ";
    if (type == kNodeWav) throw ScriptException{DecimalToInt(ArgText(0))};
    return ScriptState::Execute();
  }

 private:
  std::string* trace_;
};

class TraceGroup : public ScriptStateGroup {
 public:
  // Compile gets its nodes through this factory, so overriding it is enough to put tracing nodes
  // in the list without touching the parser.
  ScriptState* NewState() override { return new TraceState(this, &trace); }
  std::string trace;
};

class Interpreter : public support::EngineTest {
 protected:
  // Variables, snapshot and random generator are globals shared by the tests. Without the
  // generator reset, the labels picked by .RJP would depend on which tests ran earlier.
  void SetUp() override {
    EngineTest::SetUp();
    g_script_variables.RemoveAll();
    ClearVariableSnapshot();
    ResetRandomForTest();
  }
  void TearDown() override {
    g_script_variables.RemoveAll();
    ClearVariableSnapshot();
    EngineTest::TearDown();
  }

  // Takes the table as a parameter so that the live variables and the snapshot are printed the
  // same way.
  static std::string Variables(const ScriptVariableTable& table) {
    std::string out;
    for (ScriptVariable* v = table.first(); v; v = v->next_variable())
      out += v->name + "=" + std::to_string(v->value) + " ";
    return out;
  }
};

// A page of -1 starts at the first node; another value is the page to resume from. A result of 0
// is ambiguous: both a normal end and ScriptException 2 give it, so the trace has to tell them
// apart.
struct RunCase {
  const char* name;
  const char* script;
  int32_t page;
  const char* trace;
  int32_t result;
  int32_t current_page;
  const char* variables;
};

// Resuming at page 2 starts with the command after the break, not the break itself: the trace
// opens with 9@6, and A is 0 + 10 because the earlier .PST lines never ran. A jump instead lands
// on the break before the label, hence 32@4 5@5. In the RST case "a" zeroes the names starting
// with A, then .RSX A zeroes the others and AB but keeps A1, which was set again in between.
const RunCase kRuns[] = {
    {"no page breaks from the start", ".PST A = 12\n.PST A + 3\n.PST B = 0012\n", -1, "9@2 9@3 9@4 0@4 ", 0, 0,
     "A=15 B=12 "},
    {"from page 2", ".PST A = 1\n\n.PST A + 1\n\n.PST A + 10\n", 2, "9@6 0@6 ", 0, 2, "A=10 "},
    {"jump to a label after a blank line", ".JMP L\n.PST A = 1\n\n.LAB L\n.PST B = 2\n", -1, "15@2 32@4 5@5 9@6 0@6 ",
     0, 0, "A=0 B=2 "},
    {"the first of two labels", ".JMP L\n\n.LAB L\n.PST A = 1\n\n.LAB L\n.PST A = 2\n", -1,
     "15@2 32@3 5@4 9@5 32@6 5@7 9@8 0@8 ", 0, 0, "A=2 "},
    {"PJP signed compare", ".PST A - 1\n.PJP A < B L\n.PST C = 9\n\n.LAB L\n", -1, "9@2 17@3 32@5 5@6 0@6 ", 0, 0,
     "A=-1 B=0 C=0 "},
    {"PJP undefined is 0", ".PJP Q < 0 L\n.PJP Q = 0 L\n.PST C = 9\n\n.LAB L\n", -1, "17@2 17@3 32@5 5@6 0@6 ", 0, 0,
     "Q=0 C=0 "},
    {"RST and RSX", ".PST A1 = 1\n.PST AB = 2\n.PST B = 3\n.RST a\n.PST A1 = 4\n.RSX A\n", -1,
     "9@2 9@3 9@4 19@5 9@6 20@7 0@7 ", 0, 0, "A1=4 AB=0 B=0 "},
    {"RSP creates", ".RSP Z\n", -1, "18@2 0@2 ", 0, 0, "Z=0 "},
    {"CLM runs are passed over together", ".CLM あ\n.CLM い\n.PST A = 1\n", -1, "12@2 9@4 0@4 ", 0, 0, "A=1 "},
    {"ScriptException 1 gives 2", ".PST A = 5\n.WAV 1\n.PST A = 6\n", -1, "9@2 8@3 ", 2, 0, "A=5 "},
    {"ScriptException 0 gives 1", ".WAV 0\n", -1, "8@2 ", 1, 0, ""},
    {"ScriptException 2 gives 0", ".PST A = 5\n.WAV 2\n", -1, "9@2 8@3 ", 0, 0, "A=5 "},
};

TEST_F(Interpreter, RunsScriptsToTheTraceTheVariablesAndThePage) {
  for (const RunCase& c : kRuns) {
    g_script_variables.RemoveAll();
    ClearVariableSnapshot();
    TraceGroup group;
    group.Compile(Sjis(std::string(c.script)), "test.txt");
    try {
      EXPECT_EQ(group.Run(c.page), c.result) << c.name;
    } catch (const ExceptionHandle& e) {
      // After an unexpected error the trace is incomplete, so the case is reported once and its
      // other checks are skipped.
      ADD_FAILURE() << c.name << ": " << e.message;
      continue;
    }
    EXPECT_EQ(group.trace, c.trace) << c.name;
    // Nothing here resets CurrentPage, and the case after "from page 2" expects 0 again, so Run
    // itself must set it.
    EXPECT_EQ(CurrentPage, c.current_page) << c.name;
    EXPECT_EQ(Variables(g_script_variables), c.variables) << c.name;
  }
}

// Code 1 must copy the variables as they stood at the throw, and code 2 must leave the snapshot
// alone. The clear between the runs matters: the first run's A=5 would otherwise still be there
// and hide the difference.
TEST_F(Interpreter, TheSnapshotIsTakenOnlyForTitleAndLoad) {
  TraceGroup load;
  load.Compile(".PST A = 5\n.WAV 1\n", "t.txt");
  EXPECT_EQ(load.Run(-1), 2);
  EXPECT_EQ(Variables(g_variable_snapshot), "A=5 ");
  ClearVariableSnapshot();
  TraceGroup rewind;
  rewind.Compile(".PST A = 5\n.WAV 2\n", "t.txt");
  EXPECT_EQ(rewind.Run(-1), 0);
  EXPECT_EQ(Variables(g_variable_snapshot), "");
}

// Three .RJP lines in a row form one choice, and a run draws one random number for it. The
// generator is not reset inside the loop, so the six runs use successive numbers: 41 modulo 3 is
// 2, which picks L2 and gives C=1, and 6334 modulo 3 is 1, which picks L1 and gives B=1.
TEST_F(Interpreter, RandomJumpsPickTheSameLabelsOnEveryStart) {
  const char* script =
      ".RJP L0\n.RJP L1\n.RJP L2\n\n.LAB L0\n.PST A + 1\n.JMP E\n\n.LAB L1\n.PST B + 1\n.JMP E\n\n"
      ".LAB L2\n.PST C + 1\n\n.LAB E\n";
  std::string picks;
  for (int i = 0; i < 6; ++i) {
    // Compiling keeps the values of known names, so the table is emptied to let each run count up
    // from 0.
    g_script_variables.RemoveAll();
    TraceGroup group;
    group.Compile(script, "r.txt");
    group.Run(-1);
    picks += Variables(g_script_variables);
  }
  // Random() from seed 1 gives 41, 18467, 6334, 26500, 19169, 15724: modulo 3 2, 2, 1, 1, 2, 1.
  EXPECT_EQ(picks, "A=0 B=0 C=1 A=0 B=0 C=1 A=0 B=1 C=0 A=0 B=1 C=0 A=0 B=0 C=1 A=0 B=1 C=0 ");
}

struct ErrorCase {
  const char* name;
  std::string script;
  int32_t page;
  const char* message;  // UTF-8
  int32_t line;
};

const ErrorCase kErrors[] = {
    {"page 0", ".PST A = 1\n\n.PST A = 2\n", 0, "再開できるページが見つかりません", 0},
    {"page past the last", ".PST A = 1\n\n.PST A = 2\n", 5, "再開できるページが見つかりません", 5},
    {"PST with a variable", ".PST A = B\n", -1, "数値を指定してください。", 2},
    {"missing label", ".PST A = 1\n.JMP NOWHERE\n", -1, "ラベルが見つかりません。[NOWHERE]", 3},
    {"label after a command", ".JMP L\n.PST A = 1\n.LAB L\n", -1, "ラベルの直前にページ区切りがありません", 2},
    {"label on line 1", ".LAB L\n.JMP L\n", -1, "ラベルの直前にページ区切りがありません", 3},
    {"two RJP", ".RJP L\n.RJP L\n\n.LAB L\n", -1, "RJP: ジャンプ先を３つ指定してください。", 2},
    {"four RJP", ".RJP L\n.RJP L\n.RJP L\n.RJP L\n\n.LAB L\n", -1, "RJP: ジャンプ先を３つ指定してください。", 2},
    {"IVG outside the table", ".IVG 99\n", -1, "ラベルが見つかりません。[]", 2},
    {"a line past 65535", std::string(70000, '\n') + ".JMP NOWHERE\n", -1, "ラベルが見つかりません。[NOWHERE]", 70002},
};

TEST_F(Interpreter, RunTimeErrorsBecomeExceptionsWithTheNodesLine) {
  for (const ErrorCase& c : kErrors) {
    TraceGroup group;
    // Compiled outside the try block, so a compile error cannot pass for the run-time error under
    // test.
    group.Compile(Sjis(c.script), "game.txt");
    plat::headless::TakeDebugOutput();
    try {
      group.Run(c.page);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ExceptionHandle& e) {
      std::string message = Sjis(std::string(c.message));
      EXPECT_STREQ(e.source, "game.txt") << c.name;
      EXPECT_EQ(e.line, c.line) << c.name;
      EXPECT_EQ(e.type, 0) << c.name;
      EXPECT_EQ(std::string(e.message), message) << c.name;
      EXPECT_EQ(plat::headless::TakeDebugOutput(),
                "game.txt(" + std::to_string(c.line) + "): Runtime Error: " + message + "\n")
          << c.name;
    }
  }
}

// In replay mode the nodes are still executed and traced but have no effect: .PST leaves A at 0,
// and .PJP does not jump although 0 = 0 holds, so 9@4 appears only in the second trace.
TEST_F(Interpreter, SceneReplayModeLeavesPstAndPjpUndone) {
  const char* script = ".PST A = 5\n.PJP 0 = 0 L\n.PST B = 1\n\n.LAB L\n";
  TraceGroup normal;
  normal.Compile(script, "s.txt");
  EXPECT_EQ(normal.Run(-1), 0);
  EXPECT_EQ(normal.trace, "9@2 17@3 32@5 5@6 0@6 ");
  EXPECT_EQ(Variables(g_script_variables), "A=5 B=0 ");

  // The first run left A at 5, and known names keep their values, so without this the replay could
  // not show A=0.
  g_script_variables.RemoveAll();
  TraceGroup replay;
  replay.Compile(script, "s.txt");
  SceneReplayMode = 1;
  int32_t result = replay.Run(-1);
  // Restored before the checks, because the mode is a global that later tests would inherit.
  SceneReplayMode = 0;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(replay.trace, "9@2 17@3 9@4 32@5 5@6 0@6 ");
  EXPECT_EQ(Variables(g_script_variables), "A=0 B=0 ");
}

// A node of the game raising a coded error: the run reports the code's table text.
class CodedErrorState : public ScriptState {
 public:
  using ScriptState::ScriptState;
  ScriptState* Execute() override {
    if (type == kNodeSfs) throw TextScript::ScriptError{int32_t(line) + 10, DecimalToInt(ArgText(0))};
    return ScriptState::Execute();
  }
};

class CodedErrorGroup : public ScriptStateGroup {
 public:
  ScriptState* NewState() override { return new CodedErrorState(this); }
};

TEST_F(Interpreter, CodedErrorsBecomeExceptionsWithTheTableText) {
  CodedErrorGroup group;
  group.Compile(".PST A = 1\n.SFS 4\n", "game.txt");
  plat::headless::TakeDebugOutput();
  try {
    group.Run(-1);
    ADD_FAILURE() << "no error";
  } catch (const ExceptionHandle& e) {
    std::string message = Sjis(std::string("0004: ラベルが定義されていません"));
    EXPECT_STREQ(e.source, "game.txt");
    EXPECT_EQ(e.line, 13);
    EXPECT_EQ(e.type, 0);
    EXPECT_EQ(std::string(e.message), message);
    EXPECT_EQ(plat::headless::TakeDebugOutput(), "game.txt(13): Runtime Error: " + message + "\n");
  }
}

TEST_F(Interpreter, FindLabelIgnoresCase) {
  ScriptStateGroup group;
  group.Compile(".PST A = 1\n\n.LAB Here\n", "f.txt");
  ScriptState* found = group.FindLabel("here");
  ASSERT_NE(found, nullptr);
  // The result is the page break in front of the label, not the label node, which is why a jump's
  // trace passes through type 32 first.
  EXPECT_EQ(found->type, kNodePageBreak);
  EXPECT_EQ(group.FindLabel("THERE"), nullptr);
}

}  // namespace

namespace {

// A command that leaves a pending effect behind: a task that finishes on its third step.
int g_steps_left = 0;
// Only message 5 counts as a step, since the && stops other messages before the decrement. From 3,
// the third step reaches 0 and state -1 ends the task.
int EffectTask(ACT* task, int32_t message, uintptr_t, uintptr_t) {
  if (message == 5 && --g_steps_left == 0) task->state = -1;
  return 0;
}

class EffectState : public ScriptState {
 public:
  using ScriptState::ScriptState;
  ScriptState* Execute() override {
    // The task is left on the group for Run to wait on; the node itself returns at once through
    // the base behaviour.
    if (type == kNodeDon) group()->pending_task = MakeACT(EffectTask, 0);
    return ScriptState::Execute();
  }
};

class EffectGroup : public ScriptStateGroup {
 public:
  ScriptState* NewState() override { return new EffectState(this); }
};

// Three steps must cost exactly three frames. A g_steps_left of 0 rather than -1 shows there was
// no fourth step, and A being 1 shows the script went on after the effect.
TEST_F(Interpreter, APendingEffectRunsOnceAFrameUntilItEnds) {
  // The task system has to be set up before .DON makes its task, and the layers are freed at the
  // end of the test.
  InitACT();
  g_steps_left = 3;
  EffectGroup group;
  group.Compile(".DON X\n.PST A = 1\n", "e.txt");
  // Only the difference is compared, as the counter may already have advanced.
  uint64_t frames = plat::headless::FrameCount();
  EXPECT_EQ(group.Run(-1), 0);
  EXPECT_EQ(plat::headless::FrameCount() - frames, 3u);
  EXPECT_EQ(g_steps_left, 0);
  EXPECT_EQ(group.pending_task, nullptr);
  EXPECT_EQ(g_script_variables.Find("A")->value, 1);
  FreeAllACTLayers();
}

}  // namespace
