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

// Parsed nodes keep their arguments in the group's memory; an argument added later comes from
// the heap and goes back to it with the node (the sanitizers see a wrong free or a leak).
TEST(ScriptStructures, ParsedNodesTakeFurtherArgumentsFromTheHeap) {
  ScriptStateGroup group;
  group.Compile(".GRP A B\n.CHR C\n", "mixed.txt");
  ScriptState* node = group.first_state();
  node->AddArg("extra", MakeExp(&group, 1, "E", nullptr, nullptr));
  node->AddArg(nullptr, nullptr);
  EXPECT_EQ(node->ArgCount(), 4);
  EXPECT_STREQ(node->ArgText(1), "B");
  EXPECT_STREQ(node->ArgText(2), "E");
  delete node;
  EXPECT_EQ(script_test::NodeDump(group), "3 - 3 0 [C]\n0 - 3 0 []\n");
  ScriptState* heap = new ScriptState(&group);  // a node of the heap in the same group
  group.Append(heap);
  heap->AddArg("h", nullptr);
  EXPECT_EQ(group.count(), 3);
}

// A text far longer than the memory blocks the group starts with stays whole.
TEST(ScriptStructures, LongMessagesAndManyNodesStayWhole) {
  ScriptStateGroup group;
  std::string message;
  for (int i = 0; i < 60000; ++i) message += "\x82\xA0\x82\xA2";
  std::string text = message + "\n";
  for (int i = 0; i < 5000; ++i) text += ".GRP G" + std::to_string(i) + "\n";
  group.Compile(text, "long.txt");
  EXPECT_EQ(group.count(), 5002);
  EXPECT_EQ(std::string(group.first_state()->ArgText(0)), message);
  EXPECT_STREQ(static_cast<ScriptState*>(group.tail())->prev_state()->ArgText(0), "G4999");
}

TEST(ScriptStructures, CompilingAgainReplacesTheName) {
  ScriptStateGroup group;
  group.Compile("", "first.txt");
  group.Compile("", "second.txt");
  EXPECT_STREQ(group.script_name(), "second.txt");
  EXPECT_EQ(group.count(), 2);  // one end node per compile
}

}  // namespace
