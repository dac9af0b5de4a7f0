// The event pictures, by the game's seven-character codes: a base BBB + "0000" and overlays
// with one selector set ("EV11000" is overlay 1 in the first position). EV1: Midori in the
// wind on the hill; EV2: Chinatsu at the festival; EV3: Midori's ending at sunset; EV4:
// Chinatsu's ending among the fireflies. Each family also has its save thumbnail.
#include <cmath>

#include "demogen/assets.h"
#include "demogen/backgrounds.h"
#include "demogen/figures.h"
#include "demogen/palette.h"
#include "demogen/picture_files.h"
#include "demogen/scenery.h"

namespace demogen {

namespace {

constexpr int kW = 800, kH = 600;
constexpr float kPi = 3.14159265f;

// Hair lifted by the wind: long locks streaming to the right behind the figure.
void StreamingHair(Canvas& c, const Affine& place, const Color& hair) {
  for (int i = 0; i < 4; ++i) {
    float y = 190 + float(i) * 44;
    float reach = 330 + float(i % 2) * 40 + float(i) * 10;
    std::vector<Point> lock = CurvePoints({262, y}, {300, y - 24}, {320, y + 26}, {reach, y - 4 + float(i) * 6}, 20);
    std::vector<float> widths;
    for (size_t k = 0; k < lock.size(); ++k) widths.push_back(15 * (1 - float(k) / float(lock.size())) + 0.8f);
    Path p;
    p.Stroke(lock, widths);
    FillPath(c, p.Transformed(place), Mix(hair, Rgb(0x3A6760), 0.2f + float(i % 2) * 0.3f));
  }
}

void Fireworks(Canvas& c, Random& random) {
  const struct {
    float x, y, r;
    uint32_t color;
  } bursts[3] = {{130, 110, 80, 0xFFC860}, {300, 66, 62, 0x8FE0FF}, {440, 140, 56, 0xFF7A9A}};
  for (const auto& b : bursts) {
    Glow(c, b.x, b.y, b.r * 1.6f, Rgb(b.color), 0.35f);
    for (int k = 0; k < 36; ++k) {
      float a = float(k) * 2 * kPi / 36 + random.Range(-0.05f, 0.05f);
      float r0 = b.r * 0.2f, r1 = b.r * random.Range(0.8f, 1.05f);
      Path spark;
      spark.Stroke(
          {{b.x + std::cos(a) * r0, b.y + std::sin(a) * r0}, {b.x + std::cos(a) * r1, b.y + std::sin(a) * r1 + 6}},
          std::vector<float>{0.5f, 2.6f});
      FillPath(c, spark, Rgb(b.color), 0.9f, Blend::kAdd);
      Path tip;
      tip.Circle(b.x + std::cos(a) * r1, b.y + std::sin(a) * r1 + 6, 2.2f);
      FillPath(c, tip, Rgb(0xFFFFFF), 0.9f, Blend::kAdd);
    }
  }
}

void Fireflies(Canvas& c, Random& random) {
  for (int i = 0; i < 46; ++i) {
    float x = random.Range(0, kW), y = random.Range(250, 590), r = random.Range(1.5f, 3.2f);
    if (x > 320 && x < 540 && y < 380) continue;  // not over her face
    Glow(c, x, y, r * 7, Rgb(0xD8FF70), 0.55f);
    Path dot;
    dot.Circle(x, y, r);
    FillPath(c, dot, Rgb(0xF4FFC0), 1, Blend::kAdd);
  }
}

void SunRays(Canvas& c) {
  // Each ray three times, narrower and brighter towards its middle, for soft edges.
  for (int i = 0; i < 7; ++i) {
    float a = -0.9f + float(i) * 0.28f;
    for (int k = 1; k <= 3; ++k) {
      float spread = 0.02f * float(k);
      Path ray;
      ray.Polygon({{250, 372},
                   {250 + std::cos(a - spread) * 900, 372 + std::sin(a - spread) * 900},
                   {250 + std::cos(a + spread) * 900, 372 + std::sin(a + spread) * 900}});
      FillPath(c, ray, Paint::Radial(250, 372, 700, Gradient{{{0, Rgb(0xFFE8B0, 0.2f)}, {1, Rgb(0xFFE8B0, 0)}}}), 1,
               Blend::kAdd);
    }
  }
  Random random(77);
  for (int i = 0; i < 24; ++i) {
    float x = random.Range(0, kW), y = random.Range(60, 520);
    Glow(c, x, y, random.Range(6, 16), Rgb(0xFFF0C0), 0.5f);
  }
}

// A figure in the light of its scene.
void LitFigure(Canvas& c, Who who, Outfit outfit, Expression face, const Affine& place, const Color& light) {
  Canvas figure(kW, kH);
  DrawBody(figure, who, outfit, place);
  DrawFace(figure, who, face, place);
  figure.Tint(light);
  c.Draw(figure);
}

Asset Png(const std::string& name, const Canvas& c) { return Asset{name + ".png", EncodePng(c)}; }

// The thumbnail a save shows for the family: its base and first overlay, scaled down.
Asset Thumbnail(const std::string& family, const Canvas& base, const Canvas& overlay) {
  Canvas full = base;
  full.Draw(overlay);
  return Asset{"thumb/G" + family + "_1.tif", EncodeTiff(full.Scaled(180, 135))};
}

}  // namespace

std::vector<Asset> MakeEvents() {
  std::vector<Asset> out;
  {  // EV1: the meeting on the hill.
    Canvas base(kW, kH);
    PaintHill(base, 12, false);
    Random random(13);
    WindStreaks(base, random, 10, 120, 560, 0.45f);
    const Affine place = Affine::Place(150, 30, 1.3f);
    StreamingHair(base, place, Rgb(0x1F3D3A));
    DrawBody(base, Who::kMidori, Outfit::kEveryday, place);
    DrawFace(base, Who::kMidori, Expression::kSmile, place);
    Canvas leaves(kW, kH);
    FlyingLeaves(leaves, random, 40, 0, 600, Rgb(0x6FC46A));
    WindStreaks(leaves, random, 6, 60, 560, 0.6f);
    Canvas laugh(kW, kH);
    DrawHead(laugh, Who::kMidori, place);
    DrawFace(laugh, Who::kMidori, Expression::kLaugh, place);
    out.push_back(Png("EV10000", base));
    out.push_back(Png("EV11000", leaves));
    out.push_back(Png("EV10100", laugh));
    out.push_back(Thumbnail("EV1", base, leaves));
  }
  {  // EV2: the festival night with Chinatsu.
    Canvas base(kW, kH);
    PaintShrine(base, 42);
    const Affine place = Affine::Place(380, 40, 1.25f);
    LitFigure(base, Who::kChinatsu, Outfit::kYukata, Expression::kLaugh, place, Rgb(0xFFE2CC));
    Canvas fireworks(kW, kH);
    Random random(43);
    Fireworks(fireworks, random);
    Glow(fireworks, 620, 260, 160, Rgb(0xFFB080), 0.25f);
    out.push_back(Png("EV20000", base));
    out.push_back(Png("EV21000", fireworks));
    out.push_back(Thumbnail("EV2", base, fireworks));
  }
  {  // EV3: Midori's ending, the hill at sunset.
    Canvas base(kW, kH);
    PaintHill(base, 14, true);
    const Affine place = Affine::Place(420, 60, 0.95f);
    LitFigure(base, Who::kMidori, Outfit::kEveryday, Expression::kSmile, place, Rgb(0xFFD6BC));
    Canvas rays(kW, kH);
    SunRays(rays);
    out.push_back(Png("EV30000", base));
    out.push_back(Png("EV31000", rays));
    out.push_back(Thumbnail("EV3", base, rays));
  }
  {  // EV4: Chinatsu's ending by the river.
    Canvas base(kW, kH);
    PaintRiver(base, 52);
    const Affine place = Affine::Place(220, 50, 1.1f);
    LitFigure(base, Who::kChinatsu, Outfit::kEveryday, Expression::kSmile, place, Rgb(0xF2CCC4));
    Canvas flies(kW, kH);
    Random random(53);
    Fireflies(flies, random);
    out.push_back(Png("EV40000", base));
    out.push_back(Png("EV41000", flies));
    out.push_back(Thumbnail("EV4", base, flies));
  }
  return out;
}

}  // namespace demogen
