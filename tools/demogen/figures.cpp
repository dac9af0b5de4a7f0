// Midori (long dark jade hair, jade eyes; a white summer dress or an indigo yukata) and
// Chinatsu (a chestnut bob, amber eyes; a T-shirt under a denim apron or a coral yukata).
// Everything is drawn in figure space, centred on x 192 with the head around y 170.
#include "demogen/figures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace demogen {

namespace {

struct Look {
  Color skin, skin_shade, hair, hair_light, hair_shine, iris, iris_dark, blush;
};

Look LookOf(Who who) {
  if (who == Who::kMidori)
    return Look{Rgb(0xFCE6D8), Rgb(0xF0C4B2), Rgb(0x1F3D3A), Rgb(0x3A6760),
                Rgb(0x8CC2B0), Rgb(0x37A07C), Rgb(0x14463A), Rgb(0xF59A9A)};
  return Look{Rgb(0xFCE0CC), Rgb(0xF0BDA2), Rgb(0x9C5230), Rgb(0xC77A4A),
              Rgb(0xF5C08A), Rgb(0xC07A2E), Rgb(0x5A2E12), Rgb(0xF58A80)};
}

Paint Moved(const Paint& p, const Affine& t) {
  Paint out = p;
  Point a = t.Apply({p.x0, p.y0});
  out.x0 = a.x, out.y0 = a.y;
  if (p.kind == Paint::Kind::kLinear) {
    Point b = t.Apply({p.x1, p.y1});
    out.x1 = b.x, out.y1 = b.y;
  } else if (p.kind == Paint::Kind::kRadial) {
    out.radius = p.radius * std::sqrt(t.a * t.a + t.b * t.b);
  }
  return out;
}

struct Pen {
  Canvas& c;
  const Affine& place;
  void Fill(const Path& path, const Paint& paint, float opacity = 1.0f) {
    FillPath(c, path.Transformed(place), Moved(paint, place), opacity);
  }
};

Gradient Ramp(const Color& a, const Color& b) { return Gradient{{{0, a}, {1, b}}}; }
Paint Vertical(float y0, float y1, const Color& a, const Color& b) { return Paint::Linear(0, y0, 0, y1, Ramp(a, b)); }

// A lock of hair: a tapering curve from its root to its tip.
Path Lock(Point root, Point c1, Point c2, Point tip, float width) {
  std::vector<Point> points = CurvePoints(root, c1, c2, tip, 16);
  std::vector<float> widths;
  for (size_t i = 0; i < points.size(); ++i) widths.push_back(width * (1.0f - float(i) / float(points.size())) + 0.6f);
  return Path().Stroke(points, widths);
}

// The outline of the face: round temples narrowing to a soft chin.
Path FaceShape() {
  Path p;
  p.MoveTo(130, 160)
      .CubicTo(128, 205, 150, 240, 192, 254)
      .CubicTo(234, 240, 256, 205, 254, 160)
      .CubicTo(254, 100, 226, 88, 192, 88)
      .CubicTo(158, 88, 130, 100, 130, 160);
  return p;
}

void BackHair(Pen& pen, Who who, const Look& look) {
  Path back;
  if (who == Who::kMidori) {
    back.MoveTo(192, 70)
        .CubicTo(130, 70, 100, 120, 104, 200)
        .CubicTo(106, 300, 90, 380, 84, 470)
        .LineTo(104, 452)
        .LineTo(118, 478)
        .LineTo(138, 456)
        .LineTo(150, 470)
        .LineTo(160, 420)
        .LineTo(224, 420)
        .LineTo(234, 470)
        .LineTo(246, 456)
        .LineTo(266, 478)
        .LineTo(280, 452)
        .LineTo(300, 470)
        .CubicTo(294, 380, 278, 300, 280, 200)
        .CubicTo(284, 120, 254, 70, 192, 70);
    pen.Fill(back, Vertical(80, 470, look.hair_light, look.hair));
  } else {
    back.MoveTo(192, 72)
        .CubicTo(126, 72, 106, 120, 110, 190)
        .CubicTo(112, 235, 118, 262, 132, 282)
        .LineTo(252, 282)
        .CubicTo(266, 262, 272, 235, 274, 190)
        .CubicTo(278, 120, 258, 72, 192, 72);
    pen.Fill(back, Vertical(80, 282, look.hair_light, look.hair));
  }
}

void FrontHair(Pen& pen, Who who, const Look& look) {
  Path bangs;
  if (who == Who::kMidori) {
    // Straight bangs in pointed strands, long locks framing the face.
    bangs.MoveTo(124, 182)
        .CubicTo(118, 110, 150, 74, 192, 74)
        .CubicTo(234, 74, 266, 110, 260, 182)
        .LineTo(250, 150)
        .LineTo(242, 176)
        .LineTo(232, 146)
        .LineTo(218, 172)
        .LineTo(206, 140)
        .LineTo(194, 168)
        .LineTo(182, 140)
        .LineTo(168, 170)
        .LineTo(156, 146)
        .LineTo(146, 174)
        .LineTo(136, 150)
        .Close();
    pen.Fill(bangs, Vertical(74, 180, look.hair_light, look.hair));
    pen.Fill(Lock({132, 160}, {122, 220}, {128, 260}, {118, 318}, 16), look.hair);
    pen.Fill(Lock({252, 160}, {262, 220}, {256, 260}, {266, 318}, 16), look.hair);
  } else {
    // A rounded bob with swept bangs and a tuft at the crown.
    bangs.MoveTo(120, 196)
        .CubicTo(110, 110, 150, 76, 192, 76)
        .CubicTo(236, 76, 272, 110, 264, 196)
        .LineTo(254, 160)
        .LineTo(246, 182)
        .LineTo(236, 150)
        .LineTo(222, 170)
        .LineTo(214, 138)
        .LineTo(200, 160)
        .LineTo(186, 134)
        .LineTo(170, 158)
        .LineTo(160, 140)
        .LineTo(146, 168)
        .LineTo(136, 152)
        .Close();
    pen.Fill(bangs, Vertical(76, 196, look.hair_light, look.hair));
    pen.Fill(Lock({134, 168}, {124, 210}, {126, 240}, {120, 270}, 18), look.hair);
    pen.Fill(Lock({250, 168}, {260, 210}, {258, 240}, {264, 270}, 18), look.hair);
    pen.Fill(Lock({192, 80}, {196, 60}, {210, 54}, {220, 58}, 7), look.hair);
  }
  // The shine: a band of light across the crown whose lower edge runs down the strands.
  std::vector<Point> band;
  auto crown = [](float x) { return 120 - 22 * std::sin(3.1416f * (x - 132) / 120); };
  for (float x = 148; x <= 236; x += 4) band.push_back({x, crown(x)});
  for (float x = 236; x >= 148; x -= 4) {
    float spike = std::fmod(x - 148, 22) < 11 ? std::fmod(x - 148, 22) : 22 - std::fmod(x - 148, 22);
    band.push_back({x, crown(x) + 5 + spike * 0.9f});
  }
  pen.Fill(Path().Polygon(band), WithAlpha(look.hair_shine, 0.42f));
  // Hair ornaments: Midori's jade leaf, Chinatsu's sunflower pin.
  if (who == Who::kMidori) {
    Path leaf;
    leaf.MoveTo(236, 120).QuadTo(254, 100, 272, 112).QuadTo(256, 132, 236, 120);
    pen.Fill(leaf, Paint::Linear(236, 120, 272, 112, Ramp(Rgb(0x2F8F6F), Rgb(0x8FE0B8))));
    Path vein;
    vein.Stroke({{238, 120}, {268, 112}}, 1.2f);
    pen.Fill(vein, Rgb(0x1F5C4E));
  } else {
    Path petals;
    for (int k = 0; k < 8; ++k) {
      float a = float(k) * 0.785f;
      petals.Ellipse(246 + std::cos(a) * 9, 118 + std::sin(a) * 9, 6, 6);
    }
    pen.Fill(petals, Rgb(0xF8CE3A));
    Path heart;
    heart.Circle(246, 118, 6);
    pen.Fill(heart, Rgb(0x8A4A20));
  }
}

void Head(Pen& pen, const Look& look) {
  Path ears;
  ears.Ellipse(131, 196, 9, 15).Ellipse(253, 196, 9, 15);
  pen.Fill(ears, look.skin_shade);
  pen.Fill(FaceShape(), Paint::Linear(0, 120, 0, 254, Ramp(look.skin, Mix(look.skin, look.skin_shade, 0.35f))));
  // The shadow the hair casts on the forehead.
  Path shade;
  shade.MoveTo(132, 168).QuadTo(192, 150, 252, 168).LineTo(252, 184).QuadTo(192, 168, 132, 184).Close();
  pen.Fill(shade, WithAlpha(look.skin_shade, 0.55f));
}

void Neck(Pen& pen, const Look& look) {
  Path neck;
  neck.Rect(174, 232, 36, 64);
  pen.Fill(neck, Vertical(232, 296, look.skin_shade, look.skin));
}

void Arms(Pen& pen, const Look& look, float spread) {
  for (int side = -1; side <= 1; side += 2) {
    float sx = 192 + float(side) * 82;
    std::vector<Point> arm =
        CurvePoints({sx, 310}, {sx + float(side) * (14 + spread), 380}, {sx + float(side) * (12 + spread), 440},
                    {sx + float(side) * (2 + spread), 515}, 12);
    pen.Fill(Path().Stroke(arm, std::vector<float>{28, 27, 25, 23, 21, 20, 19, 18, 17, 16, 15, 15, 15}),
             Paint::Linear(sx - 15, 0, sx + 15, 0, Ramp(look.skin, look.skin_shade)));
    Path hand;
    hand.MoveTo(sx + float(side) * (spread - 6), 510)
        .CubicTo(sx + float(side) * (spread - 10), 530, sx + float(side) * (spread - 4), 546,
                 sx + float(side) * (spread + 4), 544)
        .CubicTo(sx + float(side) * (spread + 12), 540, sx + float(side) * (spread + 12), 522,
                 sx + float(side) * (spread + 9), 508)
        .Close();
    pen.Fill(hand, look.skin);
  }
}

// Midori's white summer dress with a jade collar ribbon and sash.
void SummerDress(Pen& pen) {
  Path dress;
  dress.MoveTo(172, 282)
      .CubicTo(150, 288, 118, 290, 110, 312)
      .CubicTo(108, 350, 128, 380, 134, 420)
      .CubicTo(120, 480, 104, 540, 96, 610)
      .LineTo(288, 610)
      .CubicTo(280, 540, 264, 480, 250, 420)
      .CubicTo(256, 380, 276, 350, 274, 312)
      .CubicTo(266, 290, 234, 288, 212, 282)
      .QuadTo(192, 300, 172, 282);
  pen.Fill(
      dress,
      Paint::Linear(110, 0, 288, 0,
                    Gradient{{{0, Rgb(0xE4ECEC)}, {0.35f, Rgb(0xFCFCF8)}, {0.7f, Rgb(0xF4F6F2)}, {1, Rgb(0xD4DEE0)}}}));
  // Folds of the skirt.
  for (int i = 0; i < 5; ++i) {
    float x = 130 + float(i) * 31;
    Path fold;
    fold.Stroke(CurvePoints({x + 6, 440}, {x + 4, 500}, {x - 2, 550}, {x - 6 + float(i - 2) * 4, 605}, 10),
                std::vector<float>{0.5f, 2.5f, 3});
    pen.Fill(fold, Rgb(0xB8C8CC, 0.6f));
  }
  Path sleeves;
  sleeves.Ellipse(118, 316, 26, 22).Ellipse(266, 316, 26, 22);
  pen.Fill(sleeves, Vertical(296, 338, Rgb(0xFFFFFF), Rgb(0xDCE4E4)));
  Path sash;
  sash.MoveTo(132, 404).QuadTo(192, 416, 252, 404).LineTo(250, 426).QuadTo(192, 438, 134, 426).Close();
  pen.Fill(sash, Vertical(404, 436, Rgb(0x4FB08E), Rgb(0x2F7F66)));
  Path ribbon;
  ribbon.Polygon({{192, 300}, {168, 290}, {166, 312}});
  ribbon.Polygon({{192, 300}, {216, 290}, {218, 312}});
  ribbon.Polygon({{190, 302}, {180, 334}, {188, 332}, {192, 306}, {196, 332}, {204, 334}, {194, 302}});
  pen.Fill(ribbon, Rgb(0x3E9C7E));
  Path knot;
  knot.Circle(192, 301, 5);
  pen.Fill(knot, Rgb(0x2F7F66));
}

// A yukata: crossed collar, wide sleeves, a sash, and a scattered flower pattern.
void Yukata(Pen& pen, const Color& cloth, const Color& cloth_dark, const Color& pattern, const Color& obi,
            const Color& obi_dark) {
  Path body;
  body.MoveTo(174, 282)
      .CubicTo(150, 288, 116, 292, 106, 318)
      .LineTo(92, 470)
      .LineTo(128, 480)
      .LineTo(126, 610)
      .LineTo(258, 610)
      .LineTo(256, 480)
      .LineTo(292, 470)
      .LineTo(278, 318)
      .CubicTo(268, 292, 234, 288, 210, 282)
      .Close();
  pen.Fill(body, Paint::Linear(96, 0, 290, 0, Gradient{{{0, cloth_dark}, {0.45f, cloth}, {1, cloth_dark}}}));
  // Flowers: five round petals each.
  const float fx[9] = {130, 240, 160, 220, 112, 270, 150, 230, 190};
  const float fy[9] = {340, 350, 470, 500, 420, 430, 560, 580, 370};
  for (int i = 0; i < 9; ++i) {
    Path flower;
    for (int k = 0; k < 5; ++k) {
      float a = float(k) * 1.2566f + float(i);
      flower.Circle(fx[i] + std::cos(a) * 7, fy[i] + std::sin(a) * 7, 5.5f);
    }
    pen.Fill(flower, WithAlpha(pattern, 0.9f));
    Path heart;
    heart.Circle(fx[i], fy[i], 3);
    pen.Fill(heart, Rgb(0xF8D860));
  }
  // The collar: the left panel over the right, a white under-collar showing.
  Path under;
  under.Polygon({{176, 282}, {192, 322}, {208, 282}, {200, 280}, {192, 300}, {184, 280}});
  pen.Fill(under, Rgb(0xF8F4EC));
  Path collar;
  collar.Polygon({{168, 282}, {178, 280}, {214, 392}, {200, 396}});
  collar.Polygon({{216, 282}, {206, 280}, {186, 340}, {194, 346}});
  pen.Fill(collar, cloth_dark);
  Path sash;
  sash.Rect(118, 388, 148, 44);
  pen.Fill(sash, Vertical(388, 432, obi, obi_dark));
  Path cord;
  cord.Stroke({{118, 410}, {266, 410}}, 3);
  pen.Fill(cord, Rgb(0xF4E8D0));
}

// Chinatsu's T-shirt under a denim apron with a pocket.
void ShopClothes(Pen& pen) {
  Path shirt;
  shirt.MoveTo(172, 282)
      .CubicTo(150, 288, 114, 290, 104, 318)
      .LineTo(100, 350)
      .LineTo(128, 356)
      .LineTo(132, 610)
      .LineTo(252, 610)
      .LineTo(256, 356)
      .LineTo(284, 350)
      .LineTo(280, 318)
      .CubicTo(270, 290, 234, 288, 212, 282)
      .QuadTo(192, 296, 172, 282);
  pen.Fill(shirt,
           Paint::Linear(100, 0, 284, 0, Gradient{{{0, Rgb(0xE88A3A)}, {0.45f, Rgb(0xF6A950)}, {1, Rgb(0xDC7C32)}}}));
  Path apron;
  apron.MoveTo(150, 330)
      .LineTo(234, 330)
      .LineTo(240, 420)
      .CubicTo(250, 480, 262, 540, 266, 610)
      .LineTo(118, 610)
      .CubicTo(122, 540, 134, 480, 144, 420)
      .Close();
  pen.Fill(apron, Vertical(330, 610, Rgb(0x4C7EB8), Rgb(0x2F568A)));
  Path straps;
  straps.Stroke({{152, 332}, {164, 284}}, 8).Stroke({{232, 332}, {220, 284}}, 8);
  pen.Fill(straps, Rgb(0x3A6AA0));
  Path pocket;
  pocket.RoundRect(164, 440, 56, 44, 6);
  pen.Fill(pocket, Rgb(0x2F568A));
  Path stitch;
  stitch.Stroke({{168, 452}, {216, 452}}, 1.2f);
  pen.Fill(stitch, Rgb(0xF2D89A, 0.8f));
  Path sun;
  sun.Circle(192, 468, 8);
  pen.Fill(sun, Rgb(0xF8CE3A));
}

Path Eye(float cx, float cy, float w, float h) {
  Path p;
  p.MoveTo(cx - w / 2, cy)
      .CubicTo(cx - w / 2, cy - h * 0.62f, cx + w / 2, cy - h * 0.62f, cx + w / 2, cy)
      .CubicTo(cx + w / 2, cy + h * 0.55f, cx - w / 2, cy + h * 0.55f, cx - w / 2, cy);
  return p;
}

// One open eye: white, iris with its gradient, pupil, highlights and the dark upper lid.
void OpenEye(Pen& pen, const Look& look, float cx, float cy, float openness, float iris_scale, int side) {
  const float w = 30, h = 34 * openness;
  Path white = Eye(cx, cy, w, h);
  pen.Fill(white, Rgb(0xFFFFFF));
  Path iris;
  iris.Ellipse(cx, cy + 1, 10 * iris_scale, 14 * iris_scale * std::min(1.0f, openness + 0.2f));
  // The iris, pupil and highlights show only inside the white.
  Mask white_mask = white.Transformed(pen.place).Rasterize(pen.c.width(), pen.c.height());
  auto inside = [&](const Path& p, const Paint& paint) {
    pen.c.Fill(Intersect(p.Transformed(pen.place).Rasterize(pen.c.width(), pen.c.height()), white_mask),
               Moved(paint, pen.place));
  };
  inside(iris, Vertical(cy - 14, cy + 14, look.iris_dark, look.iris));
  Path pupil;
  pupil.Ellipse(cx, cy + 1, 4.5f * iris_scale, 7 * iris_scale);
  inside(pupil, look.iris_dark);
  Path lights;
  lights.Circle(cx - 3, cy - 5, 3.4f).Circle(cx + 4, cy + 6, 1.6f);
  inside(lights, Rgb(0xFFFFFF));
  // The upper lid: a thick line along the top of the eye, with a flick at the outer corner.
  std::vector<Point> lid = CurvePoints({cx - w / 2 - 2, cy + 1}, {cx - w / 2, cy - h * 0.66f},
                                       {cx + w / 2, cy - h * 0.66f}, {cx + w / 2 + 2, cy + 1}, 14);
  // Thickest towards the outer corner (side -1: the eye on the left of the picture).
  std::vector<float> widths;
  for (size_t i = 0; i < lid.size(); ++i) {
    float t = float(i) / float(lid.size() - 1);
    float from_outer = side < 0 ? t : 1 - t;
    widths.push_back((1.0f + 3.4f * (1 - from_outer * from_outer)) * std::min(1.0f, 0.45f + from_outer * 7));
  }
  pen.Fill(Path().Stroke(lid, widths), Rgb(0x2A1E1E));
  Path lash;
  float ox = cx + float(side) * (w / 2 + 1);
  lash.Stroke({{ox, cy - 2}, {ox + float(side) * 5, cy - 7}}, std::vector<float>{2.6f, 0.6f});
  pen.Fill(lash, Rgb(0x2A1E1E));
  Path lower;
  lower.Stroke(CurvePoints({cx - w * 0.3f, cy + h * 0.42f}, {cx - w * 0.1f, cy + h * 0.5f},
                           {cx + w * 0.1f, cy + h * 0.5f}, {cx + w * 0.3f, cy + h * 0.42f}, 8),
               1.0f);
  pen.Fill(lower, Rgb(0x6A4A40, 0.5f));
}

// A closed, smiling eye: an upward arc.
void ClosedEye(Pen& pen, float cx, float cy) {
  std::vector<Point> arc = CurvePoints({cx - 15, cy + 4}, {cx - 8, cy - 8}, {cx + 8, cy - 8}, {cx + 15, cy + 4}, 14);
  std::vector<float> widths;
  for (size_t i = 0; i < arc.size(); ++i)
    widths.push_back(1.2f + 3.0f * std::sin(3.1416f * float(i) / float(arc.size() - 1)));
  pen.Fill(Path().Stroke(arc, widths), Rgb(0x2A1E1E));
}

void Brow(Pen& pen, const Look& look, float cx, float cy, float tilt, int side) {
  // tilt > 0 raises the inner end (troubled), < 0 lowers it; side -1 is the brow on the left.
  Point inner{cx - float(side) * 13, cy - tilt}, outer{cx + float(side) * 14, cy + tilt * 0.3f + 2};
  Point mid{cx, cy - 4};
  std::vector<Point> brow =
      CurvePoints(outer, {mid.x + float(side) * 5, mid.y}, {mid.x - float(side) * 5, mid.y}, inner, 10);
  pen.Fill(Path().Stroke(brow, std::vector<float>{1.2f, 2.2f, 2.8f, 3.0f, 3.0f, 2.8f, 2.6f, 2.4f, 2.2f, 2.0f, 1.8f}),
           Mix(look.hair, Rgb(0x000000), 0.2f));
}

}  // namespace

void DrawBody(Canvas& c, Who who, Outfit outfit, const Affine& place) {
  // Drawn on a layer just around the figure first, so that the whole figure gets one dark
  // outline around it.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (Point corner : {Point{-20, -20}, Point{kFigureWidth + 20, -20}, Point{-20, kFigureHeight + 20},
                       Point{kFigureWidth + 20, kFigureHeight + 20}}) {
    Point p = place.Apply(corner);
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  const int lx = std::max(0, int(x0)), ly = std::max(0, int(y0));
  const int lw = std::min(c.width(), int(x1) + 1) - lx, lh = std::min(c.height(), int(y1) + 1) - ly;
  if (lw <= 0 || lh <= 0) return;
  Canvas layer(lw, lh);
  const Affine local = place.Then(Affine::Translate(-float(lx), -float(ly)));
  Pen pen{layer, local};
  const Look look = LookOf(who);
  BackHair(pen, who, look);
  Arms(pen, look, outfit == Outfit::kYukata ? 4 : 0);
  Neck(pen, look);
  if (outfit == Outfit::kYukata) {
    if (who == Who::kMidori)
      Yukata(pen, Rgb(0x2E3F78), Rgb(0x1E2A58), Rgb(0xE8F4FF), Rgb(0x4FB08E), Rgb(0x2F7F66));
    else
      Yukata(pen, Rgb(0xE86A5C), Rgb(0xC04A40), Rgb(0xFFF4EC), Rgb(0xF8CE3A), Rgb(0xD8A020));
  } else if (who == Who::kMidori) {
    SummerDress(pen);
  } else {
    ShopClothes(pen);
  }
  Head(pen, look);
  FrontHair(pen, who, look);
  Mask silhouette;
  silhouette.x = lx, silhouette.y = ly, silhouette.width = lw, silhouette.height = lh;
  silhouette.cover.resize(size_t(lw) * lh);
  for (int y = 0; y < lh; ++y)
    for (int x = 0; x < lw; ++x) silhouette.cover[size_t(y) * lw + x] = layer.At(x, y)[3];
  const float scale = std::sqrt(place.a * place.a + place.b * place.b);
  c.Fill(Spread(silhouette, scale > 0.6f ? 2 : 1), Mix(look.hair, Rgb(0x000000), 0.45f), 0.85f);
  c.Draw(layer, lx, ly);
}

void DrawHead(Canvas& c, Who who, const Affine& place) {
  Pen pen{c, place};
  const Look look = LookOf(who);
  Head(pen, look);
  FrontHair(pen, who, look);
}

void DrawFace(Canvas& c, Who who, Expression expression, const Affine& place) {
  Pen pen{c, place};
  const Look look = LookOf(who);
  const float ly = 200, lx = 163, rx = 221;
  // Blush first, under everything.
  float blush = expression == Expression::kLaugh ? 0.55f : expression == Expression::kTroubled ? 0.2f : 0.32f;
  for (int side = -1; side <= 1; side += 2) {
    const float cx = 192 + float(side) * 40;
    Path cheek;
    cheek.Ellipse(cx, 222, 20, 10);
    pen.Fill(cheek, Paint::Radial(cx, 222, 20, Gradient{{{0, look.blush}, {1, WithAlpha(look.blush, 0)}}}, 0.5f),
             blush);
  }
  switch (expression) {
    case Expression::kSmile:
      OpenEye(pen, look, lx, ly, 1.0f, 1.0f, -1);
      OpenEye(pen, look, rx, ly, 1.0f, 1.0f, 1);
      Brow(pen, look, lx, 168, 0, -1);
      Brow(pen, look, rx, 168, 0, 1);
      break;
    case Expression::kSurprised:
      OpenEye(pen, look, lx, ly - 1, 1.12f, 0.8f, -1);
      OpenEye(pen, look, rx, ly - 1, 1.12f, 0.8f, 1);
      Brow(pen, look, lx, 162, 2, -1);
      Brow(pen, look, rx, 162, 2, 1);
      break;
    case Expression::kTroubled:
      OpenEye(pen, look, lx, ly + 2, 0.82f, 1.0f, -1);
      OpenEye(pen, look, rx, ly + 2, 0.82f, 1.0f, 1);
      Brow(pen, look, lx, 170, 6, -1);
      Brow(pen, look, rx, 170, 6, 1);
      break;
    case Expression::kLaugh:
      ClosedEye(pen, lx, ly);
      ClosedEye(pen, rx, ly);
      Brow(pen, look, lx, 166, 1, -1);
      Brow(pen, look, rx, 166, 1, 1);
      break;
  }
  // A hint of a nose, then the mouth.
  Path nose;
  nose.Stroke({{193, 218}, {191, 222}}, 1.6f);
  pen.Fill(nose, WithAlpha(look.skin_shade, 0.9f));
  const Color lip = Rgb(0x9A4A44);
  switch (expression) {
    case Expression::kSmile: {
      Path mouth;
      mouth.Stroke(CurvePoints({182, 234}, {187, 239}, {197, 239}, {202, 234}, 8), 2.0f);
      pen.Fill(mouth, lip);
      break;
    }
    case Expression::kSurprised: {
      Path mouth;
      mouth.Ellipse(192, 238, 6, 7);
      pen.Fill(mouth, Rgb(0x8A3A3A));
      Path tongue;
      tongue.Ellipse(192, 242, 4, 2.5f);
      pen.Fill(tongue, Rgb(0xE07A7A));
      break;
    }
    case Expression::kTroubled: {
      Path mouth;
      mouth.Stroke(CurvePoints({184, 238}, {189, 235}, {195, 235}, {200, 238}, 8), 1.8f);
      pen.Fill(mouth, lip);
      break;
    }
    case Expression::kLaugh: {
      Path mouth;
      mouth.MoveTo(178, 231).QuadTo(192, 236, 206, 231).QuadTo(204, 250, 192, 250).QuadTo(180, 250, 178, 231);
      pen.Fill(mouth, Rgb(0x8A3A3A));
      Path tongue;
      tongue.Ellipse(192, 245, 8, 4);
      pen.Fill(tongue, Rgb(0xE98080));
      break;
    }
  }
}

}  // namespace demogen
