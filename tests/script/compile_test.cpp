// Compiling scripts: the node list (types, operators, lines, pages, arguments), the variables
// the parser defines, and every compile error with its message and lines.
#include <gtest/gtest.h>

#include <string>

#include "base/exception.h"
#include "platform/headless/headless.h"
#include "script/script_state.h"
#include "script/variables.h"
#include "script_test_util.h"
#include "support/harness.h"

namespace {

using script_test::NodeDump;
using script_test::Sjis;

// Compiles short scripts and compares the resulting node list, the variable table or the thrown
// error with literal expected text. The tables hold UTF-8, and the scripts with Japanese text pass
// through Sjis before Compile sees them. A group lives for one compile, but the variables the
// parser defines go into the global table and outlive it, so SetUp and TearDown empty that table
// around each test.
class CompileTest : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_script_variables.RemoveAll();
  }
  void TearDown() override {
    g_script_variables.RemoveAll();
    EngineTest::TearDown();
  }

  // The group is gone when this returns, so a test gets only the dump. Variables the script
  // defined stay in the global table, which is how VariableNames can be checked after this call.
  std::string Compiled(const std::string& utf8) {
    ScriptStateGroup group;
    EXPECT_EQ(group.Compile(Sjis(utf8), "test.txt"), 0);
    return NodeDump(group);
  }

  // Walks the table's own links, so the text shows the order in which names were added as well as
  // their values.
  std::string VariableNames() {
    std::string names;
    for (ScriptVariable* v = g_script_variables.first(); v; v = v->next_variable()) {
      names += v->name + "=" + std::to_string(v->value) + " ";
    }
    return names;
  }
};

struct NodeCase {
  const char* text;
  const char* nodes;
};

const NodeCase kNodeCases[] = {
    {"", "0 - 1 0 []\n"},
    {"\n\n  \n", "32 - 4 1 []\n0 - 4 0 []\n"},
    {"\n\n.GRP A\n", "32 - 3 1 []\n2 - 4 0 [A]\n0 - 4 0 []\n"},
    {".GRP A\n\n\n\n.GRP B\n", "2 - 2 0 [A]\n32 - 5 1 []\n2 - 6 0 [B]\n0 - 6 0 []\n"},
    {".GRP A\n\n// note\n＃ 見出し\n//// kept\n.GRP B\n", "2 - 2 0 [A]\n32 - 6 1 []\n2 - 7 0 [B]\n0 - 7 0 []\n"},
    {"あいう\nえお\n\nかき\n.END\n", "1 - 3 0 [あいう\\nえお]\n32 - 4 1 []\n1 - 5 0 [かき]\n27 - 6 0 []\n0 - 6 0 []\n"},
    {"あ", "1 - 1 0 [あ]\n0 - 1 0 []\n"},
    {".JMP L1\n\n.LAB L1\n\n.LAB L2\n",
     "15 - 2 0 [L1]\n32 - 3 1 []\n5 - 4 0 [L1]\n32 - 5 2 []\n5 - 6 0 [L2]\n0 - 6 0 []\n"},
};

TEST_F(CompileTest, NodeLists) {
  for (const NodeCase& c : kNodeCases) EXPECT_EQ(Compiled(c.text), c.nodes) << c.text;
}

TEST_F(CompileTest, EveryCommandForm) {
  const char* text =
      "あ\n.SEL L1 選ぶ\n.RMS 戻る\n.CLM 消す\n.GRP BG01\n.GRP BG01 BG02\n.CHR C1\n.CHL C2\n.LGR G1\n.WAV W1\n"
      ".VOI V1\n@v2\n.S1A E1\n.S1B E2\n.S1M\n.S2A E3\n.S2B E4\n.S2M\n.FLS F1\n.JMP L1\n"
      ".RJP L2\n.PJP A = B L3\n.PJP A < 1 L4\n.PJP A > B L5\n.PST X = 12\n.PST X + 1\n.PST X - 3\n.RSP Y\n.RST A\n"
      ".RSX b\n.SFS N1\n.DGR D1\n.DON Z\n.DOF\n.TOF\n.IVG 3\n.SSL S1\n.END E9\n.END\n.SED\n.LAB L1\n";
  EXPECT_EQ(Compiled(text),
            "1 - 2 0 [あ]\n10 - 3 0 [L1|選ぶ]\n11 - 4 0 [戻る]\n12 - 5 0 [消す]\n2 - 6 0 [BG01]\n"
            "2 - 7 0 [BG01|BG02]\n3 - 8 0 [C1]\n4 - 9 0 [C2]\n13 - 10 0 [G1]\n8 - 11 0 [W1]\n"
            "14 - 12 0 [V1]\n14 - 13 0 [V2]\n34 - 14 0 [E1]\n35 - 15 0 [E2]\n36 - 16 0 []\n"
            "37 - 17 0 [E3]\n38 - 18 0 [E4]\n39 - 19 0 []\n33 - 20 0 [F1]\n15 - 21 0 [L1]\n"
            "16 - 22 0 [L2]\n17 = 23 0 [A|B|L3]\n17 < 24 0 [A|1|L4]\n17 > 25 0 [A|B|L5]\n9 = 26 0 [X|12]\n"
            "9 + 27 0 [X|1]\n9 - 28 0 [X|3]\n18 - 29 0 [Y]\n19 - 30 0 [A]\n20 - 31 0 [B]\n"
            "21 - 32 0 [N1]\n29 - 33 0 [D1]\n22 - 34 0 [Z]\n23 - 35 0 []\n24 - 36 0 []\n"
            "25 - 37 0 [3]\n26 - 38 0 [S1]\n27 - 39 0 [E9]\n27 - 40 0 []\n28 - 41 0 []\n"
            "5 - 42 0 [L1]\n0 - 42 0 []\n");
  // Labels such as L3, the number 1 and file names are absent: only variable operands of .PJP,
  // .PST, .RSP and .DON were added here, in the order the parser met them.
  EXPECT_EQ(VariableNames(), "A=0 B=0 X=0 Y=0 Z=0 ");
}

TEST_F(CompileTest, DefineRules) {
  // B is set before the compile, so it comes first in the list and must still be 7 after .PJP
  // names it.
  g_script_variables.Set("B", 7);
  Compiled(".PJP A = B L\n.PJP 5 = C M\n.PST X - 3\n.PST 9 = 1\n.RSP y\n.DON W\n.GRP G\n.JMP J\n");
  // Known names keep their values; numbers, labels and other operands define nothing.
  EXPECT_EQ(VariableNames(), "B=7 A=0 C=0 X=0 Y=0 W=0 ");
}

TEST_F(CompileTest, HeaderAndLongName) {
  std::string text(128, '\0');
  text += Sjis(".GRP A\n");
  ScriptStateGroup group;
  // Longer than the group keeps: the stored name is cut to its first 79 characters.
  std::string name(200, 'n');
  group.Compile(text, name.c_str());
  EXPECT_EQ(NodeDump(group), "2 - 2 0 [A]\n0 - 2 0 []\n");
  EXPECT_EQ(std::string(group.script_name()), std::string(79, 'n'));
}

struct ErrorCase {
  const char* text;
  const char* message;  // UTF-8
  int line;             // of the exception
  const char* debug;    // the debug line, UTF-8
};

const ErrorCase kErrorCases[] = {
    {".GRP\n", "parse error, unexpected NL, expecting IDENTIFIER", 2,
     "test.txt(-1): parse error, unexpected NL, expecting IDENTIFIER\n"},
    {"\n\n.GRP\n", "parse error, unexpected NL, expecting IDENTIFIER", 4,
     "test.txt(-1): parse error, unexpected NL, expecting IDENTIFIER\n"},
    {".GRP A B C\n", "parse error, unexpected IDENTIFIER, expecting NL", 1,
     "test.txt(-1): parse error, unexpected IDENTIFIER, expecting NL\n"},
    {".END", "parse error, unexpected $, expecting IDENTIFIER or NL", 1,
     "test.txt(-1): parse error, unexpected $, expecting IDENTIFIER or NL\n"},
    {"＃ end", "parse error, unexpected $, expecting NL", 1, "test.txt(-1): parse error, unexpected $, expecting NL\n"},
    {"word\n", "parse error, unexpected IDENTIFIER, expecting $", 1,
     "test.txt(-1): parse error, unexpected IDENTIFIER, expecting $\n"},
    {"/\n", "parse error, unexpected $undefined., expecting $", 1,
     "test.txt(-1): parse error, unexpected $undefined., expecting $\n"},
    {"\n.GRP A\nｱ\n", "parse error, unexpected $undefined., expecting $", 3,
     "test.txt(-1): parse error, unexpected $undefined., expecting $\n"},
    {".PST A * 1\n", "parse error, unexpected $undefined., expecting '=' or '+' or '-'", 1,
     "test.txt(-1): parse error, unexpected $undefined., expecting '=' or '+' or '-'\n"},
    {".PJP A + 1 L\n", "parse error, unexpected '+', expecting '=' or '<' or '>'", 1,
     "test.txt(-1): parse error, unexpected '+', expecting '=' or '<' or '>'\n"},
    {".SEL L\n", "parse error, unexpected NL, expecting MESSAGE", 2,
     "test.txt(-1): parse error, unexpected NL, expecting MESSAGE\n"},
    {".PJP A = B\n", "parse error, unexpected NL, expecting IDENTIFIER", 2,
     "test.txt(-1): parse error, unexpected NL, expecting IDENTIFIER\n"},
    {".\n", "parse error, unexpected $undefined., expecting $", 2,
     "test.txt(-1): parse error, unexpected $undefined., expecting $\n"},
    {".S1M X\n", "parse error, unexpected IDENTIFIER, expecting NL", 1,
     "test.txt(-1): parse error, unexpected IDENTIFIER, expecting NL\n"},
    {".GRP A\n.RST AB\n", "変数名は１文字にして下さい", 3, "test.txt(-1): 変数名は１文字にして下さい\n"},
    {".RSX 12\n", "変数名は１文字にして下さい", 2, "test.txt(-1): 変数名は１文字にして下さい\n"},
    {".GRP A\n\n.GRPX B\n", "コマンド名が違います。", 3, "test.txt(3): Compile Error: コマンド名が違います。\n"},
};

TEST_F(CompileTest, CompileErrors) {
  for (const ErrorCase& c : kErrorCases) {
    ScriptStateGroup group;
    // Discards what came before, so the comparison below sees this case's debug text alone.
    plat::headless::TakeDebugOutput();
    try {
      group.Compile(Sjis(std::string(c.text)), "test.txt");
      // Unlike FAIL, this does not return from the test, so the remaining cases still run.
      ADD_FAILURE() << "no error: " << c.text;
    } catch (const ExceptionHandle& error) {
      EXPECT_EQ(std::string(error.message), Sjis(std::string(c.message))) << c.text;
      EXPECT_EQ(std::string(error.source), "test.txt");
      EXPECT_EQ(error.line, c.line) << c.text;
      EXPECT_EQ(error.type, 0);
      EXPECT_EQ(plat::headless::TakeDebugOutput(), Sjis(std::string(c.debug))) << c.text;
    }
  }
}

// A failed compile does not empty the group. The surplus D stops the third line before its node is
// added, and no end node (type 0) follows the two finished ones.
TEST_F(CompileTest, NodesBeforeAnErrorStayInTheGroup) {
  ScriptStateGroup group;
  EXPECT_THROW(group.Compile(".GRP A\n.CHR B\n.PJP A = B C D\n", "x.txt"), ExceptionHandle);
  EXPECT_EQ(NodeDump(group), "2 - 2 0 [A]\n3 - 3 0 [B]\n");
}

// The accepted side of the one-character rule in kErrorCases: a letter is raised to upper case,
// and .RSX takes a single digit too.
TEST_F(CompileTest, AcceptedRstAndRsx) {
  EXPECT_EQ(Compiled(".RST a\n.RSX 1\n"), "19 - 2 0 [A]\n20 - 3 0 [1]\n0 - 3 0 []\n");
}

}  // namespace
