// Shapes: flattening of curves, strokes, transforms and the coverage rasterizer (signed
// area accumulated per cell, summed along each row).
#include "demogen/path.h"

#include <algorithm>
#include <cmath>

namespace demogen {

namespace {

// Builds outlines as lists of points and turns them into coverage masks. The drawing methods of
// Path append to one list of contours, with curves already cut into short lines, and Transformed
// moves the points of a copy. Rasterize passes every edge to AccumulateLine, which notes in a
// buffer how coverage changes from cell to cell; a running sum along each row then gives the
// coverage. The direction of a contour matters throughout: contours turning the same way merge,
// opposite ones cancel into holes.
constexpr float kPi = 3.14159265358979f;

float Distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Shoelace sum. The sign tells the direction: (0,0), (1,0), (1,1) gives +0.5, the reverse order
// -0.5.
float SignedArea(const std::vector<Point>& c) {
  float area = 0;
  for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) area += c[j].x * c[i].y - c[i].x * c[j].y;
  return area * 0.5f;
}

// Pieces of a stroke are merged by the non-zero rule only when they all turn the same way.
void AddOriented(std::vector<std::vector<Point>>& contours, std::vector<Point> c) {
  if (c.size() < 3) return;
  if (SignedArea(c) < 0) std::reverse(c.begin(), c.end());
  contours.push_back(std::move(c));
}

std::vector<Point> CirclePoints(Point c, float r) {
  // More points for larger circles: radius 10 gets 15, with at least 8 and at most 96.
  int n = std::clamp(int(r * 1.5f), 8, 96);
  std::vector<Point> out;
  for (int i = 0; i < n; ++i) {
    float t = 2 * kPi * float(i) / float(n);
    out.push_back(Point{c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
  return out;
}

// Adds one line of an outline to the accumulation buffer (width stride, height rows).
void AccumulateLine(std::vector<float>& acc, int stride, int rows, Point p0, Point p1) {
  // The largest x is the mask's width. The two spare cells of each row then take the writes to xai
  // + 1 and xbi, which would otherwise run into the next row.
  const float limit = float(stride - 2);
  // A level edge covers no height and adds nothing; it would also divide by zero below.
  if (p0.y == p1.y) return;
  float dir = 1;
  if (p0.y > p1.y) {
    std::swap(p0, p1);
    dir = -1;
  }
  const float dxdy = (p1.x - p0.x) / (p1.y - p0.y);
  float x = p0.x;
  // An edge that starts above the buffer is entered where it crosses y = 0: from y = -2 with a
  // slope of 0.5, x moves on by 1.
  if (p0.y < 0) x = std::clamp(x - p0.y * dxdy, 0.0f, limit);
  const int y_end = std::min(rows, int(std::ceil(p1.y)));
  for (int y = std::max(0, int(std::floor(p0.y))); y < y_end; ++y) {
    float* row = &acc[size_t(y) * stride];
    // The height of the edge inside this row: an edge from y = 1.25 to 3.5 gives 0.75, 1 and 0.5.
    float dy = std::min(float(y + 1), p1.y) - std::max(float(y), p0.y);
    float x_next = std::clamp(x + dxdy * dy, 0.0f, limit);  // rounding must not leave the row
    float d = dy * dir;
    float xa = std::min(x, x_next), xb = std::max(x, x_next);
    float xa_floor = std::floor(xa);
    int xai = int(xa_floor);
    float xb_ceil = std::ceil(xb);
    int xbi = int(xb_ceil);
    // The edge stays within one column, and d is split by its mean position: from x = 2.25 to 2.75
    // with d = 1, cells 2 and 3 get 0.5 each, so the running sum is 0.5 in cell 2 and 1 after it.
    if (xbi <= xai + 1) {
      float xmf = 0.5f * (x + x_next) - xa_floor;
      row[xai] += d - d * xmf;
      row[xai + 1] += d * xmf;
    } else {
      // The edge crosses several columns; the shares still add up to d. From x = 0.5 to 2.5 with d
      // = 1, cells 0 to 3 get 0.0625, 0.4375, 0.4375 and 0.0625, and the running sum reads 0.0625,
      // 0.5, 0.9375, 1.
      float s = 1.0f / (xb - xa);
      float xaf = xa - xa_floor;
      float a0 = 0.5f * s * (1 - xaf) * (1 - xaf);
      float xbf = xb - xb_ceil + 1;
      float am = 0.5f * s * xbf * xbf;
      row[xai] += d * a0;
      if (xbi == xai + 2) {
        row[xai + 1] += d * (1 - a0 - am);
      } else {
        float a1 = s * (1.5f - xaf);
        row[xai + 1] += d * (a1 - a0);
        for (int xi = xai + 2; xi < xbi - 1; ++xi) row[xi] += d * s;
        float a2 = a1 + float(xbi - xai - 3) * s;
        row[xbi - 1] += d * (1 - a2 - am);
      }
      row[xbi] += d * am;
    }
    x = x_next;
  }
}

}  // namespace

Affine Affine::Rotate(float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return Affine{c, s, -s, c, 0, 0};
}

Affine Affine::Place(float x, float y, float scale, float radians) {
  return Scale(scale, scale).Then(Rotate(radians)).Then(Translate(x, y));
}

Affine Affine::Then(const Affine& n) const {
  // Order matters: Translate(10, 0).Then(Scale(2, 2)) takes x = 1 to 22, the other way round to
  // 12.
  return Affine{n.a * a + n.c * b, n.b * a + n.d * b,       n.a * c + n.c * d,
                n.b * c + n.d * d, n.a * e + n.c * f + n.e, n.b * e + n.d * f + n.f};
}

Path& Path::MoveTo(float x, float y) {
  contours_.push_back({Point{x, y}});
  start_ = Point{x, y};
  return *this;
}

Path& Path::LineTo(float x, float y) {
  if (contours_.empty()) return MoveTo(x, y);
  contours_.back().push_back(Point{x, y});
  return *this;
}

Path& Path::QuadTo(float cx, float cy, float x, float y) {
  Point p0 = contours_.empty() ? start_ : contours_.back().back();
  // Control points two thirds of the way to the quadratic's one give exactly the same curve as a
  // cubic.
  Point c1{p0.x + (cx - p0.x) * 2 / 3, p0.y + (cy - p0.y) * 2 / 3};
  Point c2{x + (cx - x) * 2 / 3, y + (cy - y) * 2 / 3};
  return CubicTo(c1.x, c1.y, c2.x, c2.y, x, y);
}

Path& Path::CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  if (contours_.empty()) MoveTo(start_.x, start_.y);
  Point p0 = contours_.back().back();
  float length = Distance(p0, {c1x, c1y}) + Distance({c1x, c1y}, {c2x, c2y}) + Distance({c2x, c2y}, {x, y});
  // About one line per 3 units of the control polygon, so a length of 30 gives 10. This is settled
  // before any transform: a path enlarged later keeps its line count and may show corners.
  int steps = std::clamp(int(length / 3), 4, 160);
  std::vector<Point> points = CurvePoints(p0, {c1x, c1y}, {c2x, c2y}, {x, y}, steps);
  // The first point is skipped because the contour already ends with it.
  contours_.back().insert(contours_.back().end(), points.begin() + 1, points.end());
  return *this;
}

// Adds no point, since Rasterize joins the last point of each contour to the first anyway.
Path& Path::Close() {
  if (!contours_.empty()) start_ = contours_.back().front();
  return *this;
}

Path& Path::Rect(float x, float y, float w, float h) {
  return Polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

Path& Path::RoundRect(float x, float y, float w, float h, float r) {
  // The radius is held to half the shorter side, so opposite corners cannot overlap.
  r = std::min({r, w / 2, h / 2});
  const float k = 0.5523f * r;  // cubic approximation of a quarter circle
  MoveTo(x + r, y);
  LineTo(x + w - r, y);
  CubicTo(x + w - r + k, y, x + w, y + r - k, x + w, y + r);
  LineTo(x + w, y + h - r);
  CubicTo(x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h);
  LineTo(x + r, y + h);
  CubicTo(x + r - k, y + h, x, y + h - r + k, x, y + h - r);
  LineTo(x, y + r);
  CubicTo(x, y + r - k, x + r - k, y, x + r, y);
  return Close();
}

Path& Path::Ellipse(float cx, float cy, float rx, float ry) {
  int n = std::clamp(int(std::max(rx, ry) * 1.2f), 12, 256);
  std::vector<Point> points;
  for (int i = 0; i < n; ++i) {
    float t = 2 * kPi * float(i) / float(n);
    points.push_back(Point{cx + rx * std::cos(t), cy + ry * std::sin(t)});
  }
  return Polygon(points);
}

Path& Path::Polygon(const std::vector<Point>& points) {
  if (points.empty()) return *this;
  contours_.push_back(points);
  start_ = points.front();
  return *this;
}

Path& Path::Ring(float cx, float cy, float outer, float inner) {
  std::vector<Point> a = CirclePoints({cx, cy}, outer), b = CirclePoints({cx, cy}, inner);
  // The inner circle runs backwards, so the two windings cancel to 0 inside it.
  std::reverse(b.begin(), b.end());
  contours_.push_back(a);
  contours_.push_back(b);
  return *this;
}

Path& Path::Stroke(const std::vector<Point>& points, const std::vector<float>& widths) {
  for (size_t i = 0; i < points.size(); ++i) {
    // The last width serves all points beyond the list, which is how a single width covers a whole
    // stroke. The list must not be empty.
    float r = widths[std::min(i, widths.size() - 1)] / 2;
    if (r > 0.05f) AddOriented(contours_, CirclePoints(points[i], r));
    if (i + 1 == points.size()) break;
    Point p = points[i], q = points[i + 1];
    float len = Distance(p, q);
    // Two equal points have no direction, and the division below would fail; the circle already
    // covers the spot.
    if (len <= 0) continue;
    // The unit normal of the segment: from (0,0) to (10,0) it is (0,1), so a width of 4 puts the
    // corners at y = 2 and y = -2.
    float nx = -(q.y - p.y) / len, ny = (q.x - p.x) / len;
    float rq = widths[std::min(i + 1, widths.size() - 1)] / 2;
    AddOriented(contours_, {{p.x + nx * r, p.y + ny * r},
                            {q.x + nx * rq, q.y + ny * rq},
                            {q.x - nx * rq, q.y - ny * rq},
                            {p.x - nx * r, p.y - ny * r}});
  }
  return *this;
}

Path& Path::Stroke(const std::vector<Point>& points, float width) { return Stroke(points, std::vector<float>{width}); }

Path& Path::Add(const Path& other) {
  contours_.insert(contours_.end(), other.contours_.begin(), other.contours_.end());
  return *this;
}

Path& Path::Cut(const Path& hole) {
  // The hole cancels only if it was drawn in the same direction as the outline around it, as Rect,
  // RoundRect and Ellipse are for positive sizes.
  for (const auto& c : hole.contours_) contours_.emplace_back(c.rbegin(), c.rend());
  return *this;
}

Path Path::Transformed(const Affine& t) const {
  Path out = *this;
  for (auto& c : out.contours_)
    for (Point& p : c) p = t.Apply(p);
  return out;
}

Mask Path::Rasterize(int width, int height) const {
  Mask mask;
  // With no points these limits stay crossed, and the size test below returns an empty mask.
  float min_x = 1e9f, min_y = 1e9f, max_x = -1e9f, max_y = -1e9f;
  for (const auto& c : contours_) {
    for (const Point& p : c) {
      min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
    }
  }
  int x0 = std::max(0, int(std::floor(min_x))), y0 = std::max(0, int(std::floor(min_y)));
  int x1 = std::min(width, int(std::ceil(max_x)) + 1), y1 = std::min(height, int(std::ceil(max_y)) + 1);
  if (x1 <= x0 || y1 <= y0) return mask;
  mask.x = x0, mask.y = y0, mask.width = x1 - x0, mask.height = y1 - y0;
  const int stride = mask.width + 2;
  std::vector<float> acc(size_t(stride) * mask.height, 0.0f);
  const float limit = float(mask.width);
  // Points left of the mask are moved to its edge rather than dropped, because their edges still
  // have to open the coverage of the row. Rows outside the mask are cut off in AccumulateLine.
  auto local = [&](Point p) { return Point{std::clamp(p.x - float(x0), 0.0f, limit), p.y - float(y0)}; };
  for (const auto& c : contours_) {
    for (size_t i = 0; i < c.size(); ++i)
      AccumulateLine(acc, stride, mask.height, local(c[i]), local(c[(i + 1) % c.size()]));
  }
  mask.cover.resize(size_t(mask.width) * mask.height);
  for (int y = 0; y < mask.height; ++y) {
    float sum = 0;
    for (int x = 0; x < mask.width; ++x) {
      sum += acc[size_t(y) * stride + x];
      // The absolute value accepts either direction, and the cap counts overlaps once: two shapes
      // turning the same way sum to 2 and give 1.
      mask.cover[size_t(y) * mask.width + x] = std::min(1.0f, std::fabs(sum));
    }
  }
  return mask;
}

std::vector<Point> CurvePoints(Point p0, Point c1, Point c2, Point p1, int steps) {
  std::vector<Point> out;
  // Both ends are included, so steps = 4 returns 5 points; steps must be at least 1.
  for (int i = 0; i <= steps; ++i) {
    float t = float(i) / float(steps), u = 1 - t;
    float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    out.push_back(Point{w0 * p0.x + w1 * c1.x + w2 * c2.x + w3 * p1.x, w0 * p0.y + w1 * c1.y + w2 * c2.y + w3 * p1.y});
  }
  return out;
}

void FillPath(Canvas& canvas, const Path& path, const Paint& paint, float opacity, Blend blend) {
  canvas.Fill(path.Rasterize(canvas.width(), canvas.height()), paint, opacity, blend);
}

}  // namespace demogen
