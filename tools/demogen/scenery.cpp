// Landscape and town pieces, each drawn from simple shapes with gradients and soft light.
#include "demogen/scenery.h"

#include <algorithm>
#include <cmath>

namespace demogen {

namespace {

// Paints pieces of scenery straight onto the caller's canvas, mostly by building a Path in canvas
// coordinates, where y grows downward, and handing it to FillPath with a colour or gradient.
// Nothing is kept between calls, so a picture is layered purely by the order in which its pieces
// are called, later ones covering earlier ones. Pieces that vary draw from the caller's Random by
// reference, so adding, removing or reordering a draw changes whatever is drawn from the same
// generator afterwards. Glow is the shared source of light for the sun, lit windows, lanterns and
// large stars. Cloud and Tree soften edges on a LocalLayer first, because blurring the canvas
// itself would smear what is already there.
constexpr float kPi = 3.14159265358979f;

// A layer as large as a shape's surroundings: soft edges are blurred there, not over the
// whole picture.
struct LocalLayer {
  // The origin is rounded down with floor, which also holds for negative positions, and the two
  // extra pixels make up for the fraction lost. With x0 = 10.6 and x1 = 20.2 the origin is 10 and
  // the width 10 + 2 = 12, so the layer spans 10 to 22.
  LocalLayer(float x0, float y0, float x1, float y1)
      : ox(int(std::floor(x0))),
        oy(int(std::floor(y0))),
        canvas(int(std::ceil(x1 - x0)) + 2, int(std::ceil(y1 - y0)) + 2) {}
  // Takes path and paint in canvas coordinates and shifts both by the layer's origin, so that a
  // gradient stays in place on its shape.
  void Fill(const Path& p, const Paint& paint, float opacity = 1.0f, Blend blend = Blend::kOver) {
    Paint moved = paint;
    moved.x0 -= float(ox), moved.x1 -= float(ox), moved.y0 -= float(oy);
    // The second y is shifted for linear paints alone; for other kinds it goes on unchanged. The
    // fills in this file use linear gradients and plain colours.
    if (paint.kind == Paint::Kind::kLinear) moved.y1 -= float(oy);
    FillPath(canvas, p.Transformed(Affine::Translate(-float(ox), -float(oy))), moved, opacity, blend);
  }
  // Drawing at the origin undoes the shift made in Fill, so shapes land where the caller placed
  // them.
  void DrawOn(Canvas& c, float opacity = 1.0f, Blend blend = Blend::kOver) { c.Draw(canvas, ox, oy, opacity, blend); }
  int ox, oy;
  Canvas canvas;
};

Gradient Ramp(const Color& a, const Color& b) { return Gradient{{{0, a}, {1, b}}}; }

}  // namespace

void Sky(Canvas& c, const Gradient& ramp) { c.FillAll(Paint::Linear(0, 0, 0, float(c.height()), ramp)); }

void Glow(Canvas& c, float x, float y, float radius, const Color& color, float strength) {
  Path disc;
  disc.Circle(x, y, radius);
  Gradient ramp{{{0, WithAlpha(color, strength)},
                 {0.25f, WithAlpha(color, strength * 0.45f)},
                 {0.6f, WithAlpha(color, strength * 0.12f)},
                 {1, WithAlpha(color, 0)}}};
  FillPath(c, disc, Paint::Radial(x, y, radius, ramp), 1.0f, Blend::kAdd);
}

void Sun(Canvas& c, float x, float y, float radius, const Color& color) {
  // The glow comes before the disc; added afterwards, it would brighten the disc and wash out its
  // ramp from white to the given colour.
  Glow(c, x, y, radius * 7, color, 0.55f);
  Path disc;
  disc.Circle(x, y, radius);
  FillPath(c, disc, Paint::Radial(x, y, radius, Ramp(Rgb(0xFFFFFF), color)));
}

// Builds a row of overlapping puffs on a flat base, with y as the base line. Body and highlights
// share one layer, so a single blur softens both.
void Cloud(Canvas& c, Random& random, float x, float y, float w, const Color& light, const Color& shade) {
  const int n = 6 + random.Int(0, 3);
  LocalLayer layer(x - w, y - w * 0.9f, x + w, y + w * 0.2f);
  Path body, highlight;
  float top = y;
  for (int i = 0; i < n; ++i) {
    float t = (float(i) + 0.5f) / float(n);
    // The sine makes the puffs in the middle largest. With w = 120 and n = 6, the first has t =
    // 0.083 and a radius of about 20 to 28, the third t = 0.417 and about 30 to 43.
    float r = w / float(n) * random.Range(0.8f, 1.15f) * (1.0f + 0.9f * std::sin(kPi * t));
    float cx = x - w / 2 + w * t + random.Range(-4, 4);
    float cy = y - r * random.Range(0.45f, 0.7f);
    // The highest point of the puffs is where the gradient starts, so the light colour begins at
    // the real top of this cloud, however the radii fell out.
    top = std::min(top, cy - r);
    body.Circle(cx, cy, r);
    highlight.Circle(cx - r * 0.12f, cy - r * 0.18f, r * 0.72f);
  }
  // The flat base closes the gaps between the puffs along the bottom; its corner radius is half
  // its height, which makes the ends round.
  body.RoundRect(x - w / 2, y - w * 0.12f, w, w * 0.12f, w * 0.06f);
  layer.Fill(body, Paint::Linear(0, top, 0, y, Gradient{{{0, light}, {0.55f, light}, {1, shade}}}));
  layer.Fill(highlight, Rgb(0xFFFFFF, 0.45f));
  layer.canvas.Blur(1.6f);
  layer.DrawOn(c);
}

// Reads the noise along one fixed line, so the height depends on x and the given settings alone. A
// noise value of 0 gives base - amplitude / 2 and a value of 1 gives base - amplitude. Ridge
// samples this function, so something can be stood on a ridge by passing the same settings here.
float RidgeY(float x, float base, float amplitude, float wavelength, uint32_t seed) {
  return base - amplitude * (FractalNoise(x / wavelength, 0.37f, seed, 3) * 0.5f + 0.5f);
}

// The outline is sampled every 6 pixels and closed below the canvas. The last sample lies beyond
// width + 2, so the closing sides and bottom stay out of sight.
Path Ridge(float width, float height, float base, float amplitude, float wavelength, uint32_t seed) {
  std::vector<Point> points{{-2, height + 2}};
  for (float x = -2; x <= width + 8; x += 6) points.push_back(Point{x, RidgeY(x, base, amplitude, wavelength, seed)});
  points.push_back(Point{width + 8, height + 2});
  Path p;
  p.Polygon(points);
  return p;
}

void Hill(Canvas& c, float base, float amplitude, float wavelength, uint32_t seed, const Color& top,
          const Color& bottom) {
  Path ridge = Ridge(float(c.width()), float(c.height()), base, amplitude, wavelength, seed);
  // The gradient follows base and amplitude, not the canvas height: it starts at base - amplitude
  // and ends 120 pixels below base.
  FillPath(c, ridge, Paint::Linear(0, base - amplitude, 0, base + 120, Ramp(top, bottom)));
}

void Tree(Canvas& c, Random& random, float x, float y, float size, const Color& leaf, const Color& light,
          const Color& dark) {
  // Shadow on the ground, then the trunk with two branches.
  Path shadow;
  // The shadow is drawn first so that the trunk stands on it.
  shadow.Ellipse(x, y, size * 0.9f, size * 0.12f);
  FillPath(c, shadow, Rgb(0x1E3A22, 0.35f));
  Path trunk;
  trunk.Polygon({{x - size * 0.13f, y},
                 {x - size * 0.06f, y - size * 1.2f},
                 {x + size * 0.06f, y - size * 1.2f},
                 {x + size * 0.14f, y}});
  // Both branches join the trunk's path, so one fill shades them all with the same left-to-right
  // gradient. The two widths taper each branch from the trunk to its tip.
  trunk.Stroke({{x, y - size * 0.7f}, {x - size * 0.35f, y - size * 1.15f}},
               std::vector<float>{size * 0.08f, size * 0.03f});
  trunk.Stroke({{x, y - size * 0.85f}, {x + size * 0.4f, y - size * 1.25f}},
               std::vector<float>{size * 0.07f, size * 0.03f});
  FillPath(c, trunk, Paint::Linear(x - size * 0.14f, 0, x + size * 0.14f, 0, Ramp(Rgb(0x6E4A34), Rgb(0x3F2A20))));
  // The crown: clumps of leaves, each a few circles; a dark mass, the leaf colour a little
  // higher and to the left, and a soft light on the upper left.
  const float cx = x, cy = y - size * 1.55f;
  Path dark_mass, mid, lights;
  for (int i = 0; i < 13; ++i) {
    // The square root spreads the clumps evenly over the area of the crown; a plain uniform
    // distance would crowd them at the centre. The crown is an ellipse, 0.9 of size across and 0.6
    // up and down from its centre.
    float a = random.Range(0, 2 * kPi), d = std::sqrt(random.Uniform());
    float px = cx + std::cos(a) * d * size * 0.9f, py = cy + std::sin(a) * d * size * 0.6f;
    float r = size * random.Range(0.28f, 0.42f);
    for (int k = 0; k < 5; ++k) {
      float qx = px + random.Range(-0.5f, 0.5f) * r, qy = py + random.Range(-0.4f, 0.4f) * r;
      float q = r * random.Range(0.5f, 0.72f);
      // The dark circle is pushed down and right and the leaf-coloured one, slightly smaller, up
      // and left. Once both are filled, dark edges remain at the lower right of the clumps.
      dark_mass.Circle(qx + q * 0.1f, qy + q * 0.15f, q);
      mid.Circle(qx - q * 0.1f, qy - q * 0.16f, q * 0.9f);
      // Both values grow away from the light: up is 0 near the crown's top and left is 0 at its
      // left side. A circle at the centre gives 0.5 + 0.5 = 1 and gets no light; one half a size
      // to the left and 0.3 of size higher gives 0.25 + 0.25 = 0.5 and does.
      float up = (qy - (cy - size * 0.6f)) / (size * 1.2f), left = (qx - (cx - size)) / (size * 2);
      if (up + left < 0.75f) lights.Circle(qx - q * 0.25f, qy - q * 0.3f, q * 0.55f);
    }
  }
  FillPath(c, dark_mass, dark);
  FillPath(c, mid, Paint::Linear(0, cy - size, 0, cy + size * 0.7f, Ramp(leaf, Mix(leaf, dark, 0.55f))));
  // The lights reach at most about 1.35 sizes left of the centre, so the margin of 1.6 leaves room
  // for the blur. Enlarging the clumps means enlarging this box too.
  LocalLayer glow(cx - size * 1.6f, cy - size * 1.4f, cx + size * 1.6f, cy + size * 1.2f);
  glow.Fill(lights, light);
  glow.canvas.Blur(size * 0.06f);
  glow.DrawOn(c, 0.75f);
}

// Stacks tiers from the bottom up in one path with the trunk, all filled in one colour.
void Cedar(Canvas& c, Random& random, float x, float y, float height, const Color& color) {
  Path p;
  p.Rect(x - height * 0.025f, y - height * 0.35f, height * 0.05f, height * 0.35f);
  const int tiers = 7;
  for (int i = 0; i < tiers; ++i) {
    // t runs from 0 to 6/7, never 1, so the top tier keeps some width: about 0.06 of the height to
    // each side against 0.2 at the bottom. Tiers are 0.107 of the height apart but 0.22 tall, so
    // neighbours overlap without gaps.
    float t = float(i) / float(tiers);
    float ty = y - height * (0.25f + 0.75f * t);
    float half = height * 0.2f * (1 - t * 0.8f) * random.Range(0.85f, 1.1f);
    p.Polygon({{x - half, ty + height * 0.1f},
               {x - half * 0.3f, ty + height * 0.05f},
               {x, ty - height * 0.12f},
               {x + half * 0.3f, ty + height * 0.05f},
               {x + half, ty + height * 0.1f}});
  }
  FillPath(c, p, color);
}

void Grass(Canvas& c, Random& random, float y0, float y1, int count, const Color& base, const Color& tip, float lean) {
  for (int i = 0; i < count; ++i) {
    float gy = random.Range(y0, y1);
    // The divisor is kept at 1 or more, so a band with y0 equal to y1 gives depth 0 instead of a
    // division by zero.
    float depth = (gy - y0) / std::max(1.0f, y1 - y0);  // 0 far, 1 near
    float gx = random.Range(-10, float(c.width()) + 10);
    float len = (8 + 34 * depth) * random.Range(0.6f, 1.3f);
    // A positive lean bends the tip to the right and a negative one to the left, in proportion to
    // the length: a lean of 0.5 on a blade 40 long moves the tip 8 to 20 pixels.
    float bend = lean * len * random.Range(0.4f, 1.0f);
    std::vector<Point> blade =
        CurvePoints({gx, gy}, {gx, gy - len * 0.5f}, {gx + bend * 0.5f, gy - len * 0.85f}, {gx + bend, gy - len}, 6);
    float w = (1.2f + 2.4f * depth) * random.Range(0.7f, 1.2f);
    Path p;
    // The widths thin from root to tip. There are seven for a curve made with 6, in keeping with
    // one width per point in the other strokes here, so change the two together.
    p.Stroke(blade, std::vector<float>{w, w * 0.9f, w * 0.75f, w * 0.6f, w * 0.45f, w * 0.3f, 0.2f});
    FillPath(c, p, Mix(base, tip, random.Range(0.2f, 1.0f)));
  }
}

void Flowers(Canvas& c, Random& random, float y0, float y1, int count, const Color& petal) {
  for (int i = 0; i < count; ++i) {
    float fy = random.Range(y0, y1), fx = random.Range(0, float(c.width()));
    float r = 1.5f + 3.0f * (fy - y0) / std::max(1.0f, y1 - y0);
    Path petals;
    for (int k = 0; k < 5; ++k) {
      float a = float(k) * 2 * kPi / 5;
      // Petals of radius 0.8 r sit at distance r from the middle, so neighbours overlap but a
      // small hole of 0.2 r stays open. The heart, 0.6 r wide from its centre, covers it.
      petals.Circle(fx + std::cos(a) * r, fy + std::sin(a) * r, r * 0.8f);
    }
    FillPath(c, petals, petal);
    Path heart;
    heart.Circle(fx, fy, r * 0.6f);
    FillPath(c, heart, Rgb(0xF6D25A));
  }
}

void WindStreaks(Canvas& c, Random& random, int count, float y0, float y1, float opacity) {
  for (int i = 0; i < count; ++i) {
    // A streak may start up to 100 pixels left of the canvas, and as it is at least 160 long it
    // still reaches into view.
    float sx = random.Range(-100, float(c.width()) - 100), sy = random.Range(y0, y1);
    float len = random.Range(160, 360), rise = random.Range(-40, 10), curl = random.Range(-30, 30);
    // The curl is added to one inner point and taken from the other, which bends the line one way
    // and then back.
    std::vector<Point> line = CurvePoints({sx, sy}, {sx + len * 0.35f, sy + curl}, {sx + len * 0.7f, sy + rise - curl},
                                          {sx + len, sy + rise}, 24);
    std::vector<float> widths;
    float w = random.Range(1.2f, 2.6f);
    for (size_t k = 0; k < line.size(); ++k) {
      float t = float(k) / float(line.size() - 1);
      // The sine gives a width of 0.2 at both ends and w + 0.2 in the middle, so streaks fade in
      // and out without blunt ends.
      widths.push_back(0.2f + w * std::sin(kPi * t));
    }
    Path p;
    p.Stroke(line, widths);
    FillPath(c, p, Rgb(0xFFFFFF), opacity * random.Range(0.5f, 1.0f));
  }
}

void FlyingLeaves(Canvas& c, Random& random, int count, float y0, float y1, const Color& color) {
  for (int i = 0; i < count; ++i) {
    float lx = random.Range(0, float(c.width())), ly = random.Range(y0, y1);
    float s = random.Range(4, 11), angle = random.Range(-0.6f, 0.6f) - 0.4f;
    Path leaf;
    // The leaf is drawn around the origin, so the later placing turns it about its own centre
    // before moving it to (lx, ly).
    leaf.MoveTo(-s, 0).QuadTo(0, -s * 0.75f, s, 0).QuadTo(0, s * 0.75f, -s, 0);
    Color tint = Mix(color, Rgb(0xFFFFFF), random.Range(0, 0.35f));
    FillPath(c, leaf.Transformed(Affine::Place(lx, ly, 1, angle + random.Range(-1.2f, 1.2f))), tint);
  }
}

// The angle is in radians and turns the whole rotor; the three blades stand a third of a turn
// apart.
void WindTurbine(Canvas& c, float x, float y, float height, float angle, const Color& color) {
  Path tower;
  tower.Polygon({{x - height * 0.022f, y},
                 {x - height * 0.01f, y - height},
                 {x + height * 0.01f, y - height},
                 {x + height * 0.022f, y}});
  FillPath(c, tower, color);
  const float hx = x, hy = y - height;
  Path nacelle;
  nacelle.RoundRect(hx - height * 0.03f, hy - height * 0.025f, height * 0.09f, height * 0.05f, height * 0.02f);
  FillPath(c, nacelle, color);
  for (int k = 0; k < 3; ++k) {
    float a = angle + float(k) * 2 * kPi / 3;
    Path blade;
    float l = height * 0.55f, w = height * 0.035f;
    // The blade lies along the x axis with its root at the origin, so that it turns about the hub.
    // The hub is filled last and covers the three roots.
    blade.MoveTo(0, -w * 0.4f)
        .QuadTo(l * 0.3f, -w, l, -w * 0.1f)
        .LineTo(l, w * 0.1f)
        .QuadTo(l * 0.3f, w * 0.5f, 0, w * 0.4f);
    FillPath(c, blade.Transformed(Affine::Place(hx, hy, 1, a)), color);
  }
  Path hub;
  hub.Circle(hx, hy, height * 0.025f);
  FillPath(c, hub, Mix(color, Rgb(0x808890), 0.3f));
}

// Here (x, y) is the top left corner of the wall, not the foot of the house; the roof rises above
// y by 0.45 of h.
void House(Canvas& c, float x, float y, float w, float h, const Color& wall, const Color& roof, bool lit) {
  Path body;
  body.Rect(x, y, w, h);
  FillPath(c, body, Paint::Linear(0, y, 0, y + h, Ramp(wall, Mix(wall, Rgb(0x404050), 0.25f))));
  // A window with its frame and, lit, a warm glow.
  Path window;
  window.Rect(x + w * 0.2f, y + h * 0.3f, w * 0.3f, h * 0.3f);
  FillPath(c, window, lit ? Rgb(0xFFD58A) : Rgb(0x5D7A8C));
  // The glow is centred on the window (0.2 + 0.3 / 2 = 0.35 of w) and added before bars and roof,
  // which therefore keep their dark colours.
  if (lit) Glow(c, x + w * 0.35f, y + h * 0.45f, w * 0.5f, Rgb(0xFFB050), 0.35f);
  Path bars;
  bars.Rect(x + w * 0.35f - 1, y + h * 0.3f, 2, h * 0.3f).Rect(x + w * 0.2f, y + h * 0.45f - 1, w * 0.3f, 2);
  FillPath(c, bars, Rgb(0x3A3030, 0.8f));
  // The roof overhangs both walls; its tiles are darker lines.
  const float over = w * 0.1f, rh = h * 0.45f;
  Path roof_shape;
  roof_shape.Polygon({{x - over, y + 2}, {x + w * 0.15f, y - rh}, {x + w * 0.85f, y - rh}, {x + w + over, y + 2}});
  FillPath(c, roof_shape, Paint::Linear(0, y - rh, 0, y, Ramp(Mix(roof, Rgb(0xFFFFFF), 0.15f), roof)));
  for (int i = 1; i < 5; ++i) {
    float t = float(i) / 5;
    Path line;
    // Each line's ends slide along the slanting sides of the roof, from the ridge at t = 0 to the
    // eave at t = 1. With w = 100, h = 80 and t = 0.2 the line runs from x + 10 to x + 90 at y -
    // 28.4.
    line.Stroke({{x - over + (w * 0.15f + over) * (1 - t), y + 2 - (rh + 2) * (1 - t)},
                 {x + w + over - (w * 0.15f + over) * (1 - t), y + 2 - (rh + 2) * (1 - t)}},
                1.2f);
    FillPath(c, line, Mix(roof, Rgb(0x101018), 0.4f), 0.6f);
  }
  Path eave;
  eave.Rect(x - over, y, w + 2 * over, 4);
  FillPath(c, eave, Mix(roof, Rgb(0x000000), 0.4f));
}

void Pole(Canvas& c, float x, float y, float height, const Color& color) {
  Path p;
  // Thickness and crossarms are fixed in pixels; height alone moves the top and the arms.
  p.Polygon({{x - 4, y}, {x - 3, y - height}, {x + 3, y - height}, {x + 4, y}});
  p.Rect(x - 22, y - height * 0.9f, 44, 4).Rect(x - 16, y - height * 0.8f, 32, 3);
  FillPath(c, p, color);
}

void Wire(Canvas& c, Point a, Point b, float sag, const Color& color) {
  Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2 + sag};
  // Both inner points work out to mid itself. For ends at y = 100 and a sag of 40 they lie at y =
  // 140, pulling the wire down evenly from both sides.
  std::vector<Point> line = CurvePoints(a, {a.x + (mid.x - a.x), mid.y}, {b.x - (b.x - mid.x), mid.y}, b, 40);
  Path p;
  p.Stroke(line, 1.3f);
  FillPath(c, p, color);
}

void Torii(Canvas& c, float x, float y, float width, float height, const Color& color) {
  const float post = width * 0.07f;
  Path posts;
  // The posts lean inward, from 0.36 of the width at the foot to 0.33 at the top.
  posts.Polygon({{x - width * 0.36f - post, y},
                 {x - width * 0.33f - post * 0.8f, y - height},
                 {x - width * 0.33f + post * 0.8f, y - height},
                 {x - width * 0.36f + post, y}});
  posts.Polygon({{x + width * 0.36f - post, y},
                 {x + width * 0.33f - post * 0.8f, y - height},
                 {x + width * 0.33f + post * 0.8f, y - height},
                 {x + width * 0.36f + post, y}});
  posts.Rect(x - width * 0.42f, y - height * 0.78f, width * 0.84f, height * 0.07f);
  posts.Rect(x - post * 0.5f, y - height * 0.92f, post, height * 0.16f);
  FillPath(
      c, posts,
      Paint::Linear(
          x - width / 2, 0, x + width / 2, 0,
          Gradient{{{0, Mix(color, Rgb(0x000000), 0.25f)}, {0.5f, color}, {1, Mix(color, Rgb(0x000000), 0.35f)}}}));
  Path beam;
  // The pull point lies lower than the ends, so the beam sweeps up at both sides: its top edge is
  // at 1.02 of the height at the ends and 0.96 in the middle.
  beam.MoveTo(x - width * 0.55f, y - height * 1.02f)
      .QuadTo(x, y - height * 0.9f, x + width * 0.55f, y - height * 1.02f)
      .LineTo(x + width * 0.5f, y - height * 0.92f)
      .QuadTo(x, y - height * 0.84f, x - width * 0.5f, y - height * 0.92f);
  FillPath(c, beam, color);
  Path cap;
  cap.MoveTo(x - width * 0.58f, y - height * 1.08f)
      .QuadTo(x, y - height * 0.96f, x + width * 0.58f, y - height * 1.08f)
      .LineTo(x + width * 0.55f, y - height * 1.01f)
      .QuadTo(x, y - height * 0.9f, x - width * 0.55f, y - height * 1.01f);
  // Filled after posts and beam, the cap hides the flat tops of the posts, which end at exactly
  // the full height.
  FillPath(c, cap, Rgb(0x2A2020));
  Path feet;
  feet.Rect(x - width * 0.36f - post * 1.2f, y - height * 0.08f, post * 2.4f, height * 0.08f);
  feet.Rect(x + width * 0.36f - post * 1.2f, y - height * 0.08f, post * 2.4f, height * 0.08f);
  FillPath(c, feet, Rgb(0x2A2020));
}

void StoneLantern(Canvas& c, float x, float y, float height, const Color& stone, bool lit) {
  // One unit is a tenth of the height, so the factors below read as tenths measured up from the
  // foot.
  const float u = height / 10;
  Path p;
  p.Rect(x - u * 1.6f, y - u, u * 3.2f, u);                                        // base
  p.Rect(x - u * 0.6f, y - u * 5, u * 1.2f, u * 4);                                // post
  p.Rect(x - u * 1.4f, y - u * 5.6f, u * 2.8f, u * 0.8f);                          // platform
  p.Polygon({{x - u * 2, y - u * 8}, {x, y - u * 9.6f}, {x + u * 2, y - u * 8}});  // roof
  p.Circle(x, y - u * 9.7f, u * 0.45f);
  FillPath(c, p, Paint::Linear(x - u * 2, 0, x + u * 2, 0, Ramp(Mix(stone, Rgb(0xFFFFFF), 0.2f), stone)));
  Path box;
  box.Rect(x - u * 1.1f, y - u * 8, u * 2.2f, u * 2.4f);
  FillPath(c, box, Mix(stone, Rgb(0x000000), 0.15f));
  Path light;
  light.Rect(x - u * 0.55f, y - u * 7.6f, u * 1.1f, u * 1.6f);
  FillPath(c, light, lit ? Rgb(0xFFD27A) : Rgb(0x2A2A30));
  // The centre at 6.8 units is the middle of the opening, which spans 6 to 7.6. Coming last, the
  // glow also lights the stone around it.
  if (lit) Glow(c, x, y - u * 6.8f, u * 6, Rgb(0xFFB24A), 0.45f);
}

void PaperLantern(Canvas& c, float x, float y, float size, const Color& paper, bool lit) {
  Path string;
  string.Stroke({{x, y}, {x, y + size * 0.25f}}, 1.2f);
  FillPath(c, string, Rgb(0x201818));
  const float cy = y + size * 0.25f + size * 0.6f;
  // Unlike in House, the glow goes under the body, so it lights the surroundings while the paper
  // keeps its own colours.
  if (lit) Glow(c, x, cy, size * 2.4f, Rgb(0xFF9A40), 0.4f);
  Path body;
  body.Ellipse(x, cy, size * 0.45f, size * 0.6f);
  FillPath(c, body,
           Paint::Radial(x - size * 0.1f, cy - size * 0.15f, size * 0.7f,
                         Ramp(lit ? Mix(paper, Rgb(0xFFF2C0), 0.6f) : paper, Mix(paper, Rgb(0x000000), 0.3f))));
  for (int i = -2; i <= 2; ++i) {
    Path rib;
    float ry = cy + float(i) * size * 0.2f;
    // The half width follows from the ellipse of the body, so ribs end on its outline: 0.45 of
    // size in the middle and about 0.34 at i = 2 or -2. The max keeps the root defined if the ribs
    // are ever spaced beyond the body.
    float half = size * 0.45f * std::sqrt(std::max(0.0f, 1 - std::pow(float(i) * 0.2f / 0.6f, 2.0f)));
    rib.Stroke({{x - half, ry}, {x + half, ry}}, 0.8f);
    FillPath(c, rib, Rgb(0x5A2A20, 0.35f));
  }
  Path caps;
  caps.Rect(x - size * 0.22f, cy - size * 0.66f, size * 0.44f, size * 0.1f);
  caps.Rect(x - size * 0.22f, cy + size * 0.56f, size * 0.44f, size * 0.1f);
  FillPath(c, caps, Rgb(0x201818));
}

void Stars(Canvas& c, Random& random, int count, float y0, float y1) {
  for (int i = 0; i < count; ++i) {
    float sx = random.Range(0, float(c.width())), sy = random.Range(y0, y1);
    // About one star in ten is large, and those above 1.2 also get a glow.
    float r = random.Uniform() < 0.1f ? random.Range(1.2f, 2.0f) : random.Range(0.4f, 1.0f);
    Path dot;
    dot.Circle(sx, sy, r);
    // Stars fade towards y1, down to 40 percent of their drawn opacity, as if in haze near the
    // horizon.
    FillPath(c, dot, Rgb(0xFFFFFF), random.Range(0.4f, 1.0f) * (1 - 0.6f * (sy - y0) / std::max(1.0f, y1 - y0)));
    if (r > 1.2f) Glow(c, sx, sy, r * 6, Rgb(0xBFD8FF), 0.3f);
  }
}

void WaterGlints(Canvas& c, Random& random, float x, float y0, float y1, float spread, const Color& color) {
  for (int i = 0; i < 220; ++i) {
    float gy = random.Range(y0, y1);
    float t = (gy - y0) / std::max(1.0f, y1 - y0);
    // The scatter grows from 0.3 to 1.3 times spread between y0 and y1, so the glints form a trail
    // that widens towards the viewer.
    float gx = x + random.Gauss() * spread * (0.3f + t);
    float len = random.Range(6, 30) * (0.4f + t);
    Path p;
    p.Stroke({{gx - len / 2, gy}, {gx + len / 2, gy}}, std::vector<float>{0.6f, 1.2f + t * 1.5f});
    FillPath(c, p, color, random.Range(0.25f, 0.8f));
  }
}

void WindChime(Canvas& c, float x, float y, float size, float sway) {
  Path cord;
  cord.Stroke({{x, y}, {x, y + size * 0.2f}}, 1.2f);
  FillPath(c, cord, Rgb(0x3A3A40));
  const float by = y + size * 0.2f;
  Path bell;
  bell.MoveTo(x - size * 0.32f, by + size * 0.5f)
      .CubicTo(x - size * 0.34f, by + size * 0.05f, x - size * 0.2f, by, x, by)
      .CubicTo(x + size * 0.2f, by, x + size * 0.34f, by + size * 0.05f, x + size * 0.32f, by + size * 0.5f);
  // The glass is partly transparent, so what is already on the canvas shows through; draw the
  // background first.
  FillPath(c, bell,
           Paint::Linear(x - size * 0.3f, 0, x + size * 0.3f, 0,
                         Gradient{{{0, Rgb(0xDFF4F6, 0.85f)}, {0.4f, Rgb(0xFFFFFF, 0.6f)}, {1, Rgb(0xA8D8E0, 0.8f)}}}));
  Path pattern;
  pattern.Circle(x - size * 0.12f, by + size * 0.3f, size * 0.06f)
      .Circle(x + size * 0.1f, by + size * 0.22f, size * 0.05f);
  FillPath(c, pattern, Rgb(0xE0505A, 0.85f));
  Path rim;
  rim.Stroke({{x - size * 0.32f, by + size * 0.5f}, {x + size * 0.32f, by + size * 0.5f}}, 1.2f);
  FillPath(c, rim, Rgb(0x8AB8C0));
  Path strip;
  const float sx = x + sway * size;
  // The thread ends halfway between the bell's axis and the paper's centre. With size 100 and sway
  // 0.1 it ends at x + 5, while the paper's top runs from x + 1 to x + 19. It meets the paper as
  // long as sway stays within about 0.18 either way.
  strip.Stroke({{x, by + size * 0.3f}, {sx * 0.5f + x * 0.5f, by + size * 0.75f}}, 0.9f);
  strip.Polygon({{sx - size * 0.09f, by + size * 0.75f},
                 {sx + size * 0.09f, by + size * 0.75f},
                 {sx + size * 0.09f + sway * 6, by + size * 1.25f},
                 {sx - size * 0.09f + sway * 6, by + size * 1.25f}});
  FillPath(c, strip, Rgb(0xF3E6A8));
}

}  // namespace demogen
