// The frame-task tree: message order, the pool's limits and reuse, and callbacks that change
// the tree while it is being stepped or freed.
#include "base/act.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/exception.h"
#include "support/harness.h"

namespace {

// Drives the task tree through making, attaching, stepping and freeing, and compares the messages
// the tasks receive with expected lists. Logger is the callback of the named tasks: it appends
// "name:message" to g_log and then runs g_on_message, through which a test changes the tree in the
// middle of a step. In the logs 1 is sent on making, 4 on attaching, 5 before and 6 after the
// children are stepped, 3 to a parent losing a child, and 2 on freeing. Names travel as pointers
// in ACT::value, which therefore must be as wide as a pointer.
static_assert(sizeof(ACT::value) == sizeof(void*) && sizeof(ACT::user) == sizeof(void*));

std::vector<std::string> g_log;
// Per-task behaviour on a message, keyed by the task's name.
std::function<void(ACT*, int32_t)> g_on_message;

// The task keeps only the pointer, so the string must outlive it. The tests pass literals.
const char* Name(const ACT* task) { return reinterpret_cast<const char*>(task->value); }

int Logger(ACT* task, int32_t message, uintptr_t a, uintptr_t) {
  std::string entry = std::string(Name(task)) + ":" + std::to_string(message);
  // For this message the first argument is the child. Its name can still be read, because the
  // parent is told before the child gets its own message 2.
  if (message == kACTChildRemoved) entry += "(" + std::string(Name(reinterpret_cast<ACT*>(a))) + ")";
  g_log.push_back(entry);
  // A copy, so that a behaviour may replace itself.
  if (auto on_message = g_on_message) on_message(task, message);
  return 0;
}

ACT* Make(const char* name) { return MakeACT(Logger, reinterpret_cast<uintptr_t>(name)); }

// Leaves g_log empty, so the next call returns only what happened since.
std::vector<std::string> TakeLog() { return std::exchange(g_log, {}); }

// How many records MakeACT can still hand out.
int FreeRecords() {
  std::vector<ACT*> made;
  try {
    // Takes records until MakeACT throws, then gives them all back. Without a callback these tasks
    // add nothing to the log.
    for (;;) made.push_back(MakeACT(nullptr, 0));
  } catch (const ExceptionHandle&) {
  }
  for (ACT* task : made) FreeACT(task);
  return int(made.size());
}

class ActTest : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Makes the root of each level. The roots take records from the same pool, so tests with the
    // levels in place expect kACTPoolSize - kACTLevels free ones.
    InitACT();
    g_log.clear();
    g_on_message = nullptr;
  }
  void TearDown() override {
    // Must go first: the behaviour may hold references to locals of the finished test, and freeing
    // the levels still sends messages.
    g_on_message = nullptr;
    FreeAllACTLayers();
    EngineTest::TearDown();
  }
};

using Log = std::vector<std::string>;

TEST_F(ActTest, TaskOnALevelSeesMakeAttachFrameAndStop) {
  ACT* task = Make("T");
  AddACTToLayer(3, task);
  EXPECT_EQ(task->parent, ACTLayerRoot(3));
  // A last level of -1 means up to the highest one.
  RunACTLayers(0, -1);
  FreeAllACTLayers();
  EXPECT_EQ(TakeLog(), (Log{"T:1", "T:4", "T:5", "T:6", "T:2"}));
  RunACTLayers(0, -1);  // the roots are gone: nothing is stepped
  EXPECT_TRUE(TakeLog().empty());
  // Freeing the levels gives back the roots too, so the whole pool is free here.
  EXPECT_EQ(FreeRecords(), kACTPoolSize);
}

TEST_F(ActTest, StepIsDepthFirstAndStopTellsEachParent) {
  ACT* parent = Make("P");
  ACT* child = Make("C");
  ACT* grandchild = Make("G");
  AttachACT(child, grandchild);
  AttachACT(parent, child);
  AddACTToLayer(0, parent);
  TakeLog();
  RunACTLayers(0, 0);
  // Message 5 goes down the tree and 6 comes back up, so a parent's pair encloses those of its
  // children.
  EXPECT_EQ(TakeLog(), (Log{"P:5", "C:5", "G:5", "G:6", "C:6", "P:6"}));
  FreeAllACTLayers();
  // Each level down is freed before the one above it. P's own removal leaves no entry, as its
  // parent is a level root and not a Logger task.
  EXPECT_EQ(TakeLog(), (Log{"C:3(G)", "G:2", "P:3(C)", "C:2", "P:2"}));
}

TEST_F(ActTest, ChildrenAreFreedLastFirstBeforeTheirParent) {
  ACT* parent = Make("P");
  for (const char* name : {"A", "B", "C"}) AttachACT(parent, Make(name));
  TakeLog();
  EXPECT_EQ(FreeACT(parent), nullptr);
  EXPECT_EQ(TakeLog(), (Log{"P:3(C)", "C:2", "P:3(B)", "B:2", "P:3(A)", "A:2", "P:2"}));
}

TEST_F(ActTest, PoolHolds112TasksAndReusesTheLastFreedFirst) {
  std::vector<ACT*> tasks;
  // Together with the level roots these tasks use up the pool, so the next MakeACT has to throw.
  for (int i = 0; i < kACTPoolSize - kACTLevels; ++i) tasks.push_back(MakeACT(nullptr, 0));
  try {
    MakeACT(nullptr, 0);
    FAIL() << "the 113th task was made";
  } catch (const ExceptionHandle& error) {
    EXPECT_STREQ(error.source, "act.cpp");
    EXPECT_STREQ(error.message, "MakeACT: Empty Memory!!");
    EXPECT_EQ(error.type, 0);
  }
  // Record 20 is freed last and comes back first. Both pointers in tasks are then valid again, and
  // the loop below frees each task once.
  FreeACT(tasks[10]);
  FreeACT(tasks[20]);
  EXPECT_EQ(MakeACT(nullptr, 0), tasks[20]);
  EXPECT_EQ(MakeACT(nullptr, 0), tasks[10]);
  for (ACT* task : tasks) FreeACT(task);
  EXPECT_EQ(FreeRecords(), kACTPoolSize - kACTLevels);
}

TEST_F(ActTest, NewTaskStartsActiveWithItsValue) {
  ACT* task = MakeACT(nullptr, 42);
  EXPECT_EQ(task->value, 42u);
  EXPECT_EQ(task->user, 0u);
  EXPECT_EQ(task->state, 0);
  EXPECT_EQ(task->flags, kACTActive);
  EXPECT_EQ(task->parent, nullptr);
  EXPECT_EQ(task->last_child, nullptr);
  FreeACT(task);
}

TEST_F(ActTest, InactiveChildIsSkippedButItsParentIsStepped) {
  ACT* parent = Make("P");
  ACT* off = Make("Off");
  ACT* on = Make("On");
  AttachACT(parent, off);
  AttachACT(parent, on);
  // Clears only this bit. The task stays attached and is still freed with its parent.
  off->flags &= ~kACTActive;
  TakeLog();
  RunACT(parent);
  EXPECT_EQ(TakeLog(), (Log{"P:5", "On:5", "On:6", "P:6"}));
  FreeACT(parent);
}

TEST_F(ActTest, LayerRangesAreSteppedInOrderAndClamped) {
  static const char* kNames[kACTLevels] = {"0", "1", "2",  "3",  "4",  "5",  "6",  "7",
                                           "8", "9", "10", "11", "12", "13", "14", "15"};
  for (int level = 0; level < kACTLevels; ++level) AddACTToLayer(level, Make(kNames[level]));
  // Reduces a run to the order of its message 5 entries. "10:5" loses its last two characters and
  // becomes "10 ", and the first TakeLog drops what was logged before the run.
  auto steps = [](int first, int last) {
    TakeLog();
    RunACTLayers(first, last);
    std::string order;
    for (const std::string& entry : TakeLog())
      if (entry.ends_with(":5")) order += entry.substr(0, entry.size() - 2) + " ";
    return order;
  };
  struct Case {
    int first, last;
    const char* order;
  };
  // A first level below 0 counts as 0 and a last one above 15 as 15, so 13 to 40 steps three
  // levels. A range that is backwards or wholly above the levels steps nothing.
  const Case cases[] = {
      {5, 14, "5 6 7 8 9 10 11 12 13 14 "},
      {3, -1, "3 4 5 6 7 8 9 10 11 12 13 14 15 "},
      {4, 3, ""},
      {0, 0, "0 "},
      {-3, 2, "0 1 2 "},
      {13, 40, "13 14 15 "},
      {20, 30, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(steps(c.first, c.last), c.order) << c.first << ".." << c.last;
}

TEST_F(ActTest, StepSurvivesCallbacksThatFreeChildren) {
  struct Case {
    const char* what;
    const char* actor;  // which child acts on its step
    const char* victim;
    Log expected;
  };
  // While A is stepped, B is the next task in line and C the end of the list, so freeing either
  // pulls away what the loop would go to next. A task freed during its own message 5 gets no 6.
  const Case cases[] = {
      {"a child frees itself", "B", "B", {"P:5", "A:5", "A:6", "B:5", "P:3(B)", "B:2", "C:5", "C:6", "P:6"}},
      {"the fetched successor", "A", "B", {"P:5", "A:5", "P:3(B)", "B:2", "A:6", "C:5", "C:6", "P:6"}},
      {"the noted last child", "A", "C", {"P:5", "A:5", "P:3(C)", "C:2", "A:6", "B:5", "B:6", "P:6"}},
  };
  for (const Case& c : cases) {
    ACT* parent = Make("P");
    ACT* child[3] = {Make("A"), Make("B"), Make("C")};
    for (ACT* task : child) AttachACT(parent, task);
    // Held as strings, so that the comparison with Name is by text and not by pointer.
    std::string actor = c.actor, victim = c.victim;
    g_on_message = [&](ACT* task, int32_t message) {
      if (message != kACTStep || Name(task) != actor) return;
      for (ACT* other : child)
        if (Name(other) == victim) FreeACT(other);
    };
    TakeLog();
    RunACT(parent);
    g_on_message = nullptr;
    EXPECT_EQ(TakeLog(), c.expected) << c.what;
    FreeACT(parent);
    TakeLog();
    // Checks that the freed child went back to the pool exactly once.
    EXPECT_EQ(FreeRecords(), kACTPoolSize - kACTLevels) << c.what;
  }
}

TEST_F(ActTest, TaskMadeDuringAStepIsSteppedFromTheNextStepOn) {
  ACT* parent = Make("P");
  ACT* first = Make("A");
  ACT* last = Make("B");
  AttachACT(parent, first);
  AttachACT(parent, last);
  // A frees B and makes N, which takes B's record and is attached behind it.
  g_on_message = [&](ACT* task, int32_t message) {
    if (message == kACTStep && task == first) {
      // Makes the swap happen in the first step only, so the second RunACT shows N stepped
      // normally.
      g_on_message = nullptr;
      FreeACT(last);
      ACT* fresh = Make("N");
      // The pool hands out the last freed record first, so N sits at B's address. A loop that knew
      // its end only by that address would step N too early.
      EXPECT_EQ(fresh, last);
      AttachACT(parent, fresh);
    }
  };
  TakeLog();
  RunACT(parent);
  EXPECT_EQ(TakeLog(), (Log{"P:5", "A:5", "P:3(B)", "B:2", "N:1", "N:4", "A:6", "P:6"}));
  RunACT(parent);
  EXPECT_EQ(TakeLog(), (Log{"P:5", "A:5", "A:6", "N:5", "N:6", "P:6"}));
  FreeACT(parent);
}

TEST_F(ActTest, DetachAndAttachKeepTheTreeSound) {
  ACT* p = Make("P");
  ACT* q = Make("Q");
  ACT* a = Make("A");
  ACT* b = Make("B");
  AttachACT(p, a);
  AttachACT(p, b);
  TakeLog();

  DetachACT(q, a);  // Q does not hold A
  DetachACT(p, nullptr);
  // A refused detach sends no message and changes nothing.
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_EQ(a->parent, p);
  EXPECT_EQ(p->last_child, b);

  AttachACT(q, a);  // moves A from P to Q
  // Attaching a task that has a parent detaches it first: P hears of the loss, then A of its new
  // place.
  EXPECT_EQ(TakeLog(), (Log{"P:3(A)", "A:4"}));
  EXPECT_EQ(p->last_child, b);
  // Siblings form a ring through next, so an only child points to itself.
  EXPECT_EQ(b->next, b);
  EXPECT_EQ(q->last_child, a);

  // These three attachments would each make a task its own ancestor, so they are dropped without a
  // message.
  AttachACT(a, q);  // Q holds A: refused
  AttachACT(a, a);
  AttachACT(b, p);
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_EQ(q->parent, nullptr);
  EXPECT_EQ(a->last_child, nullptr);

  DetachACT(p, b);
  EXPECT_EQ(TakeLog(), (Log{"P:3(B)"}));
  EXPECT_EQ(p->last_child, nullptr);
  EXPECT_EQ(b->parent, nullptr);
  EXPECT_EQ(b->next, nullptr);
  for (ACT* task : {p, q, b}) FreeACT(task);
}

TEST_F(ActTest, DetachingTheLastOfThreeMakesItsPredecessorLast) {
  ACT* p = Make("P");
  ACT* kids[3] = {Make("A"), Make("B"), Make("C")};
  for (ACT* kid : kids) AttachACT(p, kid);
  DetachACT(p, kids[2]);
  EXPECT_EQ(p->last_child, kids[1]);
  // The next of the last child is the first one, so the ring must be closed again after C is taken
  // out.
  EXPECT_EQ(kids[1]->next, kids[0]);
  DetachACT(p, kids[0]);
  EXPECT_EQ(p->last_child, kids[1]);
  EXPECT_EQ(kids[1]->next, kids[1]);
  FreeACT(kids[0]);
  FreeACT(kids[2]);
  FreeACT(p);
}

// The second call finds the record free and sends no second message 2. The count shows that the
// record did not enter the free list twice.
TEST_F(ActTest, FreeingTwiceIsIgnored) {
  ACT* task = Make("T");
  FreeACT(task);
  FreeACT(task);
  EXPECT_EQ(TakeLog(), (Log{"T:1", "T:2"}));
  EXPECT_EQ(FreeRecords(), kACTPoolSize - kACTLevels);
}

TEST_F(ActTest, ScopedHandleFreesAStandaloneTaskLeftByAnException) {
  // Three times the pool's size, so losing even one record per pass would empty it. MakeACT would
  // then throw an ExceptionHandle, which the catch for int lets through, and the test would fail.
  for (int i = 0; i < 3 * kACTPoolSize; ++i) {
    try {
      ScopedACT task(MakeACT(nullptr, 0));
      RunACT(task.get());
      throw 1;  // a menu request during the animation
    } catch (int) {
    }
  }
  EXPECT_EQ(FreeRecords(), kACTPoolSize - kACTLevels);

  // A handle whose task was freed and made anew by somebody else leaves the new task alone.
  ACT* reused = nullptr;
  {
    ScopedACT task(Make("T"));
    FreeACT(task.get());
    reused = Make("U");
    // Old and new task share one address, so the handle cannot tell them apart by the pointer
    // alone.
    EXPECT_EQ(reused, task.get());
  }
  EXPECT_TRUE(reused->in_use);
  FreeACT(reused);
}

TEST_F(ActTest, CallbackThatFreesItsParentDuringStopLeavesThePoolWhole) {
  ACT* parent = Make("P");
  ACT* child = Make("C");
  AttachACT(parent, child);
  // P is freed again from its own callback while the outer FreeACT is still taking its child away.
  // The final count shows a record that was lost or given back twice.
  g_on_message = [&](ACT* task, int32_t message) {
    if (task == parent && message == kACTChildRemoved) {
      g_on_message = nullptr;
      FreeACT(parent);
    }
  };
  FreeACT(parent);
  EXPECT_EQ(FreeRecords(), kACTPoolSize - kACTLevels);
}

}  // namespace
