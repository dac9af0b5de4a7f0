// Vector shapes for the pictures: outlines made of lines and curves, flattened as they are
// added, moved by affine transforms and turned into antialiased coverage masks.
#pragma once

#include <vector>

#include "demogen/canvas.h"

namespace demogen {

struct Point {
  float x = 0, y = 0;
};

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  static Affine Translate(float x, float y) { return Affine{1, 0, 0, 1, x, y}; }
  static Affine Scale(float sx, float sy) { return Affine{sx, 0, 0, sy, 0, 0}; }
  static Affine Rotate(float radians);
  // Scale about (0, 0), then rotation, then the move to (x, y).
  static Affine Place(float x, float y, float scale, float radians = 0);
  Point Apply(Point p) const { return Point{a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Affine Then(const Affine& next) const;  // this first, then next
};

class Path {
 public:
  Path& MoveTo(float x, float y);
  Path& LineTo(float x, float y);
  Path& QuadTo(float cx, float cy, float x, float y);
  Path& CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
  Path& Close();

  Path& Rect(float x, float y, float w, float h);
  Path& RoundRect(float x, float y, float w, float h, float r);
  Path& Ellipse(float cx, float cy, float rx, float ry);
  Path& Circle(float cx, float cy, float r) { return Ellipse(cx, cy, r, r); }
  Path& Polygon(const std::vector<Point>& points);
  // A ring: the outer ellipse with the inner one cut out.
  Path& Ring(float cx, float cy, float outer, float inner);
  // A stroke along the points with round joins and ends; width per point (tapers).
  Path& Stroke(const std::vector<Point>& points, const std::vector<float>& widths);
  Path& Stroke(const std::vector<Point>& points, float width);
  // Every outline of another path.
  Path& Add(const Path& other);
  // Another path's outlines turned the other way: a hole where it lies inside this one.
  Path& Cut(const Path& hole);

  Path Transformed(const Affine& t) const;
  // The coverage of the shape (non-zero winding, overlaps counted once) on a canvas of
  // the given size, limited to the shape's bounds.
  Mask Rasterize(int width, int height) const;

  const std::vector<std::vector<Point>>& contours() const { return contours_; }

 private:
  std::vector<std::vector<Point>> contours_;
  Point start_;
};

// Points along a quadratic or cubic curve (for strokes that follow curves).
std::vector<Point> CurvePoints(Point p0, Point c1, Point c2, Point p1, int steps);

// Fills a path on a canvas in one call.
void FillPath(Canvas& canvas, const Path& path, const Paint& paint, float opacity = 1.0f, Blend blend = Blend::kOver);

}  // namespace demogen
