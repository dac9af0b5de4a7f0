// Hover tracking over a list of rectangles.
#include "scene/hover_tracker.h"

#include "base/input.h"
#include "scene/transform_node.h"

// Compares each hit with last_hit, not with current, so an index the caller writes into current
// lasts until the hit changes or the mouse moves over a rectangle.
void HoverTracker::Reset() {
  hit = -2;
  last_hit = -2;
  previous = -1;
  current = -1;
  changed = 0;
}

int32_t HoverTracker::Update(const Rect* rects, int32_t count, int32_t x, int32_t y, TransformNode* node) {
  if (node) {
    Point p{x, y};
    node->ScreenToLocal(&p, 1);
    x = p.x;
    y = p.y;
  }
  changed = 0;
  hit = HitTestRects(rects, count, x, y);
  if (hit != -1) {
    bool moved = g_input.moved != 0;  // the mouse position changed during the last poll
    if (hit != last_hit || moved) {
      previous = current;
      current = hit;
      // Movement within the highlighted rectangle gives 0; if the caller had set current to 3,
      // moving within 1 gives 1.
      changed = previous != hit;
      last_hit = hit;
    }
  } else if (last_hit != -1) {
    previous = current;
    current = -1;
    last_hit = -1;
    changed = 1;
  }
  return current;
}
