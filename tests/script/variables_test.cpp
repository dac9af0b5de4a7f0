// Script variables, the snapshot and the name sets.
#include "script/variables.h"

#include <gtest/gtest.h>

#include <string>

#include "script/name_sets.h"
#include "script/script_error.h"
#include "script_test_util.h"

namespace {

// The variable table, the snapshot and the name sets are global, so they are cleared before and
// after each test, and neither leftovers from other suites nor these tests' own entries leak
// across.
class VariablesTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    g_script_variables.RemoveAll();
    ClearVariableSnapshot();
    // The loop relies on a deleted node taking itself out of its set; otherwise head() would not
    // become null.
    for (StringSet* set : {&g_seen_images, &g_seen_scripts}) {
      while (set->head()) delete set->head();
    }
  }
  static std::string Names(const ScriptVariableTable& table) {
    std::string out;
    for (ScriptVariable* v = table.first(); v; v = v->next_variable()) {
      out += v->name + "=" + std::to_string(v->value) + " ";
    }
    return out;
  }
};

TEST_F(VariablesTest, DecimalToIntAndVariableValue) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // A character counts as its distance from '0' with no check for digits: "12A" is 12 * 10 + 17 =
  // 137. Large values wrap at 32 bits: 4294967295 gives -1, and 99999999999 less 23 * 4294967296
  // leaves 1215752191.
  const Case cases[] = {
      {"007", 7},
      {"12A", 137},
      {"", 0},
      {"2147483647", 2147483647},
      {"2147483648", INT32_MIN},
      {"4294967295", -1},
      {"4294967296", 0},
      {"99999999999", 1215752191},
  };
  for (const Case& c : cases) EXPECT_EQ(DecimalToInt(c.text), c.value) << c.text;
  g_script_variables.Set("abc", -5);
  // A name starting with a digit is a number and is not looked up. Others are searched ignoring
  // case, and the second argument is the result when nothing is found. The empty name also gives
  // that default, although DecimalToInt makes 0 of it.
  EXPECT_EQ(VariableValue("007", 9), 7);
  EXPECT_EQ(VariableValue("12A", 9), 137);
  EXPECT_EQ(VariableValue("ABC", 9), -5);
  EXPECT_EQ(VariableValue("NONE", 9), 9);
  EXPECT_EQ(VariableValue("", 9), 9);
}

TEST_F(VariablesTest, OrderIsCreationOrderAndCaseIsIgnored) {
  g_script_variables.Set("B", 1);
  g_script_variables.Set("a", 2);
  g_script_variables.Set("b", 3);  // keeps its place
  DefineVariable("A", 9);          // exists: kept
  DefineVariable("5X", 9);         // a number: nothing
  DefineVariable("C", 4);
  EXPECT_EQ(Names(g_script_variables), "B=3 a=2 C=4 ");
  EXPECT_EQ(g_script_variables.Find("ABC"), nullptr);
  ASSERT_NE(g_script_variables.Find("A"), nullptr);
  // A variable keeps the spelling it was created with, whatever case is used to find or set it
  // later.
  EXPECT_EQ(g_script_variables.Find("A")->name, "a");
  g_script_variables.RemoveAll();
  EXPECT_EQ(g_script_variables.count(), 0);
}

TEST_F(VariablesTest, SnapshotIsAnIndependentCopy) {
  g_script_variables.Set("X", 1);
  g_script_variables.Set("Y", 2);
  SnapshotVariables();
  // The second snapshot must replace the first; if it added to it, X and Y would be listed twice.
  SnapshotVariables();
  EXPECT_EQ(Names(g_variable_snapshot), "X=1 Y=2 ");
  g_script_variables.Set("X", 5);
  g_script_variables.Set("Z", 6);
  EXPECT_EQ(Names(g_variable_snapshot), "X=1 Y=2 ");
  // The clone is not part of the table, so the test deletes it itself.
  ScriptVariable* clone = g_script_variables.first()->Clone();
  EXPECT_EQ(clone->name, "X");
  EXPECT_EQ(clone->value, 5);
  delete clone;
  ClearVariableSnapshot();
  EXPECT_EQ(g_variable_snapshot.count(), 0);
}

TEST_F(VariablesTest, NameSetsKeepOneFileNamePerName) {
  // Folder, extension and case are ignored, with both slash and backslash as separators, so all
  // three calls name BG01 and the count stays 1.
  AddSeenImage("bg/BG01.png");
  AddSeenImage("BG01");
  AddSeenImage("bg\\bg01.tif");
  AddSeenScript("_start.txt");
  EXPECT_EQ(g_seen_images.count(), 1);
  EXPECT_EQ(g_seen_images.Contains("bg01"), 1);
  // AddUnique returns 1 for a name already in the set and 0 for a new one.
  EXPECT_EQ(g_seen_images.AddUnique("BG01"), 1);
  EXPECT_EQ(g_seen_images.AddUnique("BG02"), 0);
  EXPECT_EQ(g_seen_scripts.Contains("_START"), 1);
  // Contains does not strip the extension as AddSeenScript does: the caller has to pass the bare
  // name.
  EXPECT_EQ(g_seen_scripts.Contains("_start.txt"), 0);
}

TEST(ScriptErrorRecord, FormattedMessagesAreBoundedAtCharacterBoundaries) {
  TextScript::ScriptError2 record;
  std::string label;
  // 600 characters are 1200 bytes, more than the record takes. After the "x", 511 whole characters
  // fill it to 1 + 2 * 511 = 1023 bytes.
  for (int i = 0; i < 600; ++i) label += script_test::Sjis("あ");
  FormatScriptError2(record, 7, "x%s", label.c_str());
  EXPECT_EQ(record.line, 7);
  std::string message = record.message;
  EXPECT_EQ(message.size(), 1023u);  // "x" and 511 double-byte characters
  EXPECT_EQ(message.substr(1, 4), script_test::Sjis("ああ"));
  EXPECT_EQ(std::string(ScriptErrorText(4)), script_test::Sjis("0004: ラベルが定義されていません"));
  // A number without a text of its own gets the entry for 0.
  EXPECT_EQ(std::string(ScriptErrorText(99)), "0000: None");
}

}  // namespace
