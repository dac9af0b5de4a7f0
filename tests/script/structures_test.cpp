// The compiled structures: a derived group making its own nodes, arguments and expression
// trees, and destruction order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/script_state.h"
#include "script/variables.h"
#include "script_test_util.h"

namespace {

std::vector<int>* g_destroyed = nullptr;

struct CountedState : ScriptState {
  explicit CountedState(ScriptStateGroup* group) : ScriptState(group) {}
  ~CountedState() override { g_destroyed->push_back(type); }
};

struct CountedGroup : ScriptStateGroup {
  ScriptState* NewState() override { return new CountedState(this); }
};

TEST(ScriptStructures, DerivedGroupMakesItsOwnNodesAndDeletesThemInOrder) {
  std::vector<int> destroyed;
  g_destroyed = &destroyed;
  {
    CountedGroup group;
    group.branch_defaults.Append(new BranchDefault);
    group.branch_records.Append(new BranchRecord);
    group.Compile(".GRP A\n.CHR B\n\n.SED\n", "derived.txt");
    EXPECT_EQ(script_test::NodeDump(group), "2 - 2 0 [A]\n3 - 3 0 [B]\n32 - 4 1 []\n28 - 5 0 []\n0 - 5 0 []\n");
    EXPECT_EQ(group.OnMessage(1, 2, 3), 0);
  }
  EXPECT_EQ(destroyed, (std::vector<int>{2, 3, 32, 28, 0}));
  g_destroyed = nullptr;
  g_script_variables.RemoveAll();
}

TEST(ScriptStructures, ArgumentsAndExpressionTrees) {
  ScriptStateGroup group;
  ScriptState* node = group.NewState();
  group.Append(node);
  ScriptExp* left = MakeExp(&group, 1, "L", nullptr, nullptr);
  ScriptExp* right = MakeExp(&group, 1, "R", nullptr, nullptr);
  ScriptExp* top = MakeExp(&group, 2, "+", left, right);
  top->next = MakeExp(&group, 1, "S", nullptr, nullptr);
  EXPECT_EQ(left->parent, top);
  EXPECT_EQ(right->parent, top);
  node->AddArg(nullptr, top);
  node->AddArg("plain", nullptr);
  node->AddArg(nullptr, MakeExp(&group, 1, nullptr, nullptr, nullptr));
  EXPECT_EQ(node->ArgCount(), 3);
  EXPECT_STREQ(node->ArgText(0), "+");
  EXPECT_STREQ(node->ArgText(1), "plain");
  EXPECT_EQ(node->ArgText(2), nullptr);
  EXPECT_EQ(node->ArgText(3), nullptr);
  delete node;  // frees the whole trees (LeakSanitizer checks) and leaves the group
  EXPECT_EQ(group.count(), 0);
}

TEST(ScriptStructures, CompilingAgainReplacesTheName) {
  ScriptStateGroup group;
  group.Compile("", "first.txt");
  group.Compile("", "second.txt");
  EXPECT_STREQ(group.script_name(), "second.txt");
  EXPECT_EQ(group.count(), 2);  // one end node per compile
}

}  // namespace
