// Rectangle intersection and union as the 16-bit layer uses them: an empty result is all zero,
// and the union with an empty rectangle is the other one.
#pragma once

#include "app/base/rect.h"

Rect IntersectRects(const Rect& a, const Rect& b);
Rect UnionRects(const Rect& a, const Rect& b);
// a contains b: left and top not greater, right and bottom not smaller.
bool RectContains(const Rect& a, const Rect& b);
