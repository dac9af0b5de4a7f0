// Rectangle helpers; sizes are computed in 64 bits so extreme coordinates cannot overflow.
#include "base/rect.h"

#include <algorithm>

void MoveRectTo(Rect& rect, int32_t x, int32_t y) {
  // The size must be taken before the assignment below overwrites the edges it comes from.
  int64_t w = int64_t(rect.right) - rect.left, h = int64_t(rect.bottom) - rect.top;
  rect = {x, y, int32_t(x + w), int32_t(y + h)};
}

Point RectCenter(const Rect& rect) {
  // Half the size is added to the near edge, so truncation works on the size and not on the
  // coordinates: edges -5 and 0 give -5 + 2 = -3, where halving their sum would give -2.
  return {int32_t(rect.left + (int64_t(rect.right) - rect.left) / 2),
          int32_t(rect.top + (int64_t(rect.bottom) - rect.top) / 2)};
}

void RectCenterAt(Rect& rect, int32_t x, int32_t y) {
  Point c = RectCenter(rect);
  int64_t dx = int64_t(x) - c.x, dy = int64_t(y) - c.y;
  rect = {int32_t(rect.left + dx), int32_t(rect.top + dy), int32_t(rect.right + dx), int32_t(rect.bottom + dy)};
}

bool RectIsEmpty(const Rect& rect) {
  return int64_t(rect.right) - rect.left < 1 || int64_t(rect.bottom) - rect.top < 1;
}

int HitTestRects(const Rect* rects, int count, int32_t x, int32_t y) {
  for (int i = 0; i < count; ++i) {
    const Rect& r = rects[i];
    // Where rectangles share an edge the lower index wins: with 0..10 and 10..20 side by side, x =
    // 10 hits the first.
    if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom) return i;
  }
  return -1;
}

Rect IntersectRects(const Rect& a, const Rect& b) {
  // Separate inputs give crossed edges: 0..10 and 20..30 yield left 20 and right 10, a width of
  // -10 that RectIsEmpty catches.
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return RectIsEmpty(r) ? Rect{} : r;
}

Rect UnionRects(const Rect& a, const Rect& b) {
  // Without these tests an all-zero rectangle would stretch the union to the origin.
  if (RectIsEmpty(a)) return RectIsEmpty(b) ? Rect{} : b;
  if (RectIsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool RectContains(const Rect& a, const Rect& b) {
  return a.left <= b.left && a.top <= b.top && a.right >= b.right && a.bottom >= b.bottom;
}
