// The branch table: reading "iv.txt" and choosing the label from the variables.
#include <gtest/gtest.h>

#include "base/exception.h"
#include "platform/headless/headless.h"
#include "script/script_error.h"
#include "script/script_state.h"
#include "script/variables.h"
#include "script_test_util.h"
#include "support/harness.h"

namespace {

using script_test::Sjis;

// Twenty default lines (line 4 is index 3, line 20 is index 19), then the records.
const char kTable[] =
    "D0\n"
    "D1 // note\n"
    "\n"
    "D3 ignored text\n"
    "// a comment line: an empty default\n"
    "D5\nD6\nD7\nD8\nD9\nD10\nD11\nD12\nD13\nD14\nD15\nD16\nD17\nD18\n"
    "  D19\n"
    "#1 text after the number\n"
    "R1A\n"
    "A == 1\n"
    "\n"
    "// between conditions\n"
    "B >= 2 trailing\n"
    "#1\n"
    "R1B\n"
    "#2\n"
    "R2\n"
    "A =1\n"
    "// the empty value's search for a word ends on this line, which it swallows\n"
    "#3\n"
    "R3\n"
    "A >> 1\n"
    "#4\n"
    "R4\n"
    "A == B\n"
    "#5\n"
    "R5\n"
    "A <> 0\n"
    "C << 0\n"
    "C <= 0\n"
    "D >> 3\n"
    "D >= 4\n"
    "A == 1\n"
    "A == 1\n"
    "A == 1\n"
    "A >= 1\n";

class BranchTable : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_script_variables.RemoveAll();
    std::string script;
    for (const char* label : {"D0", "D1", "D3", "D5", "D19", "R1A", "R1B", "R2", "R3", "R4", "R5"})
      script += std::string("\n.LAB ") + label + "\n";
    group.Compile(script, "main.txt");
    ASSERT_EQ(group.ReadBranchTable(kTable, "iv.txt"), 0);
  }
  void TearDown() override {
    g_script_variables.RemoveAll();
    EngineTest::TearDown();
  }

  // The label after the page break SelectBranch chose.
  std::string Chosen(int32_t n) {
    ScriptState* at = group.SelectBranch(n);
    return at && at->next_state() ? at->next_state()->ArgText(0) : "?";
  }

  ScriptStateGroup group;
};

TEST_F(BranchTable, ChoosesTheFirstRecordThatHoldsElseTheDefault) {
  // An empty expected label: the chosen default line is empty, so no label is found.
  struct Case {
    std::vector<std::pair<const char*, int32_t>> variables;
    int32_t n;
    const char* label;
  } cases[] = {
      {{{"A", 1}, {"B", 2}}, 1, "R1A"},
      {{{"A", 1}, {"B", 1}}, 1, "R1B"},  // the later record without conditions is the fallback
      {{{"A", 0}}, 2, "R2"},             // "A =1" compares A with the empty word, 0
      {{{"A", 1}}, 2, ""},               // default index 2 is line 3, which is empty
      {{{"A", 2}}, 3, "R3"},
      {{{"A", 1}}, 3, "D3"},                       // index 3 is line 4
      {{{"A", 5}, {"B", 5}}, 4, "R4"},             // a word value is a variable
      {{{"A", 5}, {"B", 4}}, 4, ""},               // line 5 is a comment: an empty default
      {{{"A", 1}, {"C", -1}, {"D", 4}}, 5, "R5"},  // nine conditions, all kept and all needed
      {{{"A", 1}, {"C", -1}, {"D", 3}}, 5, "D5"},
      {{}, -1, "D19"},  // -1 is line 20
      {{}, 0, "D0"},
      {{}, 20, ""},  // outside the table
  };
  for (const Case& c : cases) {
    g_script_variables.RemoveAll();
    for (auto& [name, value] : c.variables) g_script_variables.Set(name, value);
    if (*c.label == 0) {
      EXPECT_THROW(group.SelectBranch(c.n), TextScript::ScriptError2) << "branch " << c.n;
    } else {
      EXPECT_EQ(Chosen(c.n), c.label) << "branch " << c.n;
    }
  }
}

TEST_F(BranchTable, RecordsKeepTheirNumbersLabelsAndOperators) {
  ASSERT_EQ(group.branch_defaults.count(), 20);
  ASSERT_EQ(group.branch_records.count(), 6);
  auto* r5 = static_cast<BranchRecord*>(group.branch_records.At(5));
  EXPECT_EQ(r5->number, 5);
  ASSERT_EQ(r5->conditions.size(), 9u);
  std::string ops;
  for (auto& c : r5->conditions) ops += char(c.op);
  EXPECT_EQ(ops, "!<[>]===]");
  auto* r2 = static_cast<BranchRecord*>(group.branch_records.At(2));
  EXPECT_EQ(r2->conditions[0].value, "");
}

TEST_F(BranchTable, ASingleAngleNeverHoldsAndPrepareDefinesTheNames) {
  ScriptStateGroup g;
  g.Compile("\n.LAB X\n", "m.txt");
  std::string table(20, '\n');
  table += "#7\nX\nP > 1\nQ == R\n";
  g.ReadBranchTable(table, "iv.txt");
  g_script_variables.Set("P", 5);
  EXPECT_THROW(g.SelectBranch(7), TextScript::ScriptError2);  // "> 1" is no operator; default 7 empty
  g.Prepare();
  EXPECT_NE(g_script_variables.Find("Q"), nullptr);
  EXPECT_NE(g_script_variables.Find("R"), nullptr);
  EXPECT_EQ(g_script_variables.Find("P")->value, 5);
}

TEST_F(BranchTable, AStrayLineIsAFormatError) {
  ScriptStateGroup g;
  plat::headless::TakeDebugOutput();
  try {
    g.ReadBranchTable(std::string(20, '\n') + "*\n", "iv.txt");
    FAIL();
  } catch (const ExceptionHandle& e) {
    EXPECT_STREQ(e.source, "iv.txt");
    EXPECT_EQ(e.line, 21);
    EXPECT_EQ(std::string(e.message), Sjis("書式が違います"));
    EXPECT_EQ(plat::headless::TakeDebugOutput(), "iv.txt(21): Compile Error: " + Sjis("書式が違います") + "\n");
  }
}

}  // namespace
