// Rectangle intersection, union and containment of the 16-bit layer.
#include "display/rect_ops.h"

#include <algorithm>

// Works out rectangles by taking the larger or smaller of matching edges, with empty inputs and
// results handled apart so that a union can be built up from a zero rectangle.
Rect IntersectRects(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet give crossed edges, such as left 20 with right 10, and end as
  // zeros.
  return RectIsEmpty(r) ? Rect{} : r;
}

Rect UnionRects(const Rect& a, const Rect& b) {
  if (RectIsEmpty(a)) return RectIsEmpty(b) ? Rect{} : b;
  if (RectIsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool RectContains(const Rect& a, const Rect& b) {
  return a.left <= b.left && a.top <= b.top && a.right >= b.right && a.bottom >= b.bottom;
}
