// Which of a list of rectangles the mouse is over, kept across frames: the highlighted index,
// the one before it and whether this frame's update changed it. The caller may set `current`
// itself for keyboard selection; the highlight then stays until the mouse enters another
// rectangle, moves within one, or leaves them all.
#pragma once

#include <cstdint>

#include "base/rect.h"

class TransformNode;

struct HoverTracker {
  HoverTracker() { Reset(); }
  void Reset();
  // Hit-tests (x, y), converted into the node's local space when a node is given, and returns the
  // current index after the update.
  int32_t Update(const Rect* rects, int32_t count, int32_t x, int32_t y, TransformNode* node);

  int32_t hit;       // index of the last hit test, or -1; -2 before the first update
  int32_t last_hit;  // the last index acted on, or -1; -2 before the first update
  int32_t previous;  // current before the last change
  int32_t current;   // the highlighted index, or -1
  int32_t changed;   // 1 when the last update changed current
};
