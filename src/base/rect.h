// Rectangles {left, top, right, bottom} (right and bottom exclusive) and their helpers.
#pragma once

#include <cstdint>

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
  int32_t x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Moves the rectangle's top-left corner to (x, y), keeping its size.
void MoveRectTo(Rect& rect, int32_t x, int32_t y);
// The centre, halving the size with division that truncates toward zero.
Point RectCenter(const Rect& rect);
// Offsets the rectangle so that its centre becomes (x, y).
void RectCenterAt(Rect& rect, int32_t x, int32_t y);
// True when the width or the height is below 1.
bool RectIsEmpty(const Rect& rect);
// The common part of two rectangles, all zero when they do not meet.
Rect IntersectRects(const Rect& a, const Rect& b);
// The smallest rectangle holding both; an empty one adds nothing (two empty ones give zero).
Rect UnionRects(const Rect& a, const Rect& b);
// a contains b: left and top not greater, right and bottom not smaller.
bool RectContains(const Rect& a, const Rect& b);
// Index of the first rectangle containing (x, y), right and bottom edges included; -1 if none.
int HitTestRects(const Rect* rects, int count, int32_t x, int32_t y);
