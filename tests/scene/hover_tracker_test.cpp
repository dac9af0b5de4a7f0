// Hover tracking: the sequence of hits, moves and keyboard selections, and local coordinates.
#include "scene/hover_tracker.h"

#include <gtest/gtest.h>

#include "base/input.h"
#include "scene/transform_node.h"

namespace {

// The tracker reads the input's moved flag of the last poll.
struct HoverTrackerWithInput : testing::Test {
  void SetUp() override { g_input.moved = 0; }
  void TearDown() override { g_input.moved = 0; }
};

const Rect kRects[] = {{0, 0, 9, 9}, {20, 0, 29, 9}, {40, 0, 49, 9}, {60, 0, 69, 9}};

TEST_F(HoverTrackerWithInput, SequenceTable) {
  struct Step {
    int32_t set_current;  // -9: no keyboard change
    int32_t x, y;
    bool moved;
    int32_t current, previous, changed, hit, last_hit;
  };
  const Step steps[] = {
      {-9, 100, 100, false, -1, -1, 1, -1, -1},  // first update outside: last hit -2 -> -1
      {-9, 100, 100, true, -1, -1, 0, -1, -1},   // still outside
      {-9, 5, 5, true, 0, -1, 1, 0, 0},          // enters 0
      {-9, 45, 5, true, 2, 0, 1, 2, 2},          // on to 2
      {-9, 45, 5, false, 2, 0, 0, 2, 2},         // resting on 2
      {-9, 46, 6, true, 2, 2, 0, 2, 2},          // moving within 2: previous catches up, no change
      {-9, 25, 9, false, 1, 2, 1, 1, 1},         // bottom border of 1
      {3, 25, 9, false, 3, 2, 0, 1, 1},          // keyboard picks 3, mouse rests on 1: kept
      {-9, 25, 9, false, 3, 2, 0, 1, 1},         // still kept
      {-9, 26, 8, true, 1, 3, 1, 1, 1},          // moving inside 1 takes the highlight back
      {-9, 29, 0, false, 1, 3, 0, 1, 1},         // right border of 1: still 1
      {2, 30, 0, true, -1, 2, 1, -1, -1},        // leaving all rectangles clears a keyboard pick
      {-9, 30, 0, true, -1, 2, 0, -1, -1},
  };
  HoverTracker t;
  EXPECT_EQ(t.hit, -2);
  EXPECT_EQ(t.last_hit, -2);
  EXPECT_EQ(t.current, -1);
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(n++));
    if (s.set_current != -9) t.current = s.set_current;
    g_input.moved = s.moved ? 1 : 0;
    EXPECT_EQ(t.Update(kRects, 4, s.x, s.y, nullptr), s.current);
    EXPECT_EQ(t.current, s.current);
    EXPECT_EQ(t.previous, s.previous);
    EXPECT_EQ(t.changed, s.changed);
    EXPECT_EQ(t.hit, s.hit);
    EXPECT_EQ(t.last_hit, s.last_hit);
  }
  t.Reset();
  EXPECT_EQ(t.hit, -2);
  EXPECT_EQ(t.previous, -1);
  EXPECT_EQ(t.changed, 0);
}

TEST_F(HoverTrackerWithInput, OverlapAndLocalSpace) {
  const Rect overlap[] = {{0, 0, 10, 10}, {5, 5, 20, 20}};
  HoverTracker t;
  g_input.moved = 1;
  EXPECT_EQ(t.Update(overlap, 2, 7, 7, nullptr), 0);  // the earlier rectangle wins
  EXPECT_EQ(t.Update(overlap, 2, 15, 15, nullptr), 1);

  TransformGroup root;
  root.position = {100, 50, 0};
  auto* node = new TransformNode;
  root.Adopt(node);
  node->position = {10, 0, 0};  // screen origin (110, 50)
  HoverTracker local;
  EXPECT_EQ(local.Update(kRects, 4, 135, 55, node), 1);
  EXPECT_EQ(local.Update(kRects, 4, 25, 5, node), -1);  // screen coordinates are not local ones
}

TEST(HoverTracker, WithoutAMovedQueryTheMouseCountsAsStill) {
  HoverTracker t;
  EXPECT_EQ(t.Update(kRects, 4, 5, 5, nullptr), 0);
  t.current = 3;
  EXPECT_EQ(t.Update(kRects, 4, 6, 6, nullptr), 3);
  EXPECT_EQ(t.changed, 0);
}

}  // namespace
