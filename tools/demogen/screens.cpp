// The screens outside the story: the maker's logo "brand", the title "title/title", the
// ending "title/end", the turn card "turnbg", and the selection screen "select/selbg" with
// its twelve route buttons "select/SEL_*_0" (normal) and "_1" (under the mouse).
#include <cmath>
#include <string>

#include "demogen/assets.h"
#include "demogen/backgrounds.h"
#include "demogen/figures.h"
#include "demogen/lettering.h"
#include "demogen/palette.h"
#include "demogen/picture_files.h"
#include "demogen/scenery.h"

namespace demogen {

namespace {

// Composes the screens on 800 by 600 canvases, from the background forward to the lettering, and
// returns them as named PNG assets. Each function owns its canvas and seeds its own Random with a
// fixed number, so changing one screen leaves the random pieces of the others as they were. The
// selection screen is the exception to working alone: MakeScreens paints its background once, and
// Card cuts each button's backdrop out of that same canvas. Each place's picture is likewise made
// once by Vignette and used for both states of its button.
constexpr int kW = 800, kH = 600;
constexpr float kPi = 3.14159265f;

// Lettering with a dark outline and a soft shadow, legible over any scene.
void Outlined(Canvas& c, const Mask& text, const Color& fill, const Color& edge, int width) {
  Mask shadow = Spread(text, width);
  shadow.x += 3, shadow.y += 4;
  FillSoft(c, shadow, Rgb(0x000000), float(width) * 2, 0.5f);
  c.Fill(Spread(text, width), edge);
  c.Fill(text, fill);
}

// A pinwheel: four curled blades around a pin, on a stick.
void Pinwheel(Canvas& c, float x, float y, float r, float turn, bool stick) {
  if (stick) {
    Path s;
    s.Stroke({{x, y}, {x + r * 0.1f, y + r * 1.9f}}, r * 0.09f);
    FillPath(c, s, Rgb(0x8A5A3C));
  }
  const uint32_t colours[4] = {0x3E9C7E, 0xF08A6A, 0xF6C54A, 0x5AA8DA};
  for (int k = 0; k < 4; ++k) {
    Path blade;
    // The blade is shaped around the origin, which becomes the pin, and each pass turns it a
    // further quarter. The fold uses the same transform so that it stays on its blade.
    blade.MoveTo(0, 0).LineTo(r, 0).QuadTo(r * 0.95f, r * 0.7f, r * 0.1f, r * 0.95f).QuadTo(r * 0.35f, r * 0.4f, 0, 0);
    Affine t = Affine::Place(x, y, 1, turn + float(k) * kPi / 2);
    FillPath(c, blade.Transformed(t),
             Paint::Linear(x, y, x + r, y,
                           Gradient{{{0, Rgb(colours[k])}, {1, Mix(Rgb(colours[k]), Rgb(0xFFFFFF), 0.35f)}}}));
    Path fold;
    fold.MoveTo(0, 0).LineTo(r, 0).QuadTo(r * 0.6f, r * 0.25f, 0, 0);
    FillPath(c, fold.Transformed(t), Rgb(0xFFFFFF, 0.3f));
  }
  // The pin goes on last to cover the point where the four blades meet.
  Path pin;
  pin.Circle(x, y, r * 0.08f);
  FillPath(c, pin, Rgb(0xF4F1E6));
}

Asset Brand(Lettering& lettering) {
  Canvas c(kW, kH);
  c.FillAll(Paint::Radial(400, 260, 560, Gradient{{{0, Rgb(0xFFFFFF)}, {1, Rgb(0xE4F2EC)}}}));
  Random random(5);
  WindStreaks(c, random, 5, 140, 420, 0.0f);
  Pinwheel(c, 400, 230, 86, 0.35f, true);
  TextStyle name{Face::kGothic, 40, 9, false};
  c.Fill(CenteredText(lettering, name, "KAZAGURUMA WORKS", 400, 470, kW, kH), kInk);
  TextStyle kana{Face::kMincho, 22, 6, false};
  c.Fill(CenteredText(lettering, kana, "かざぐるま工房", 400, 512, kW, kH), Rgb(0x3E9C7E));
  return Asset{"brand.png", EncodePng(c)};
}

Asset Title(Lettering& lettering) {
  Canvas c(kW, kH);
  PaintHill(c, 61, false);
  Random random(62);
  WindStreaks(c, random, 9, 60, 460, 0.5f);
  // The two heroines on the hill, small, by the tree.
  DrawBody(c, Who::kChinatsu, Outfit::kEveryday, Affine::Place(470, 300, 0.45f));
  // Body and face need the same placement, and the face must follow the body or it would be
  // covered.
  DrawFace(c, Who::kChinatsu, Expression::kSmile, Affine::Place(470, 300, 0.45f));
  DrawBody(c, Who::kMidori, Outfit::kEveryday, Affine::Place(560, 292, 0.46f));
  DrawFace(c, Who::kMidori, Expression::kSmile, Affine::Place(560, 292, 0.46f));
  // Leaves drawn after the figures can pass in front of them, but stay behind the title.
  FlyingLeaves(c, random, 26, 40, 560, Rgb(0x6FC46A));
  // The title in large Mincho, white with a jade edge, and its reading under it.
  TextStyle title{Face::kMincho, 104, 14, false};
  Glow(c, 300, 175, 300, Rgb(0xFFFFFF), 0.25f);
  Mask title_text = CenteredText(lettering, title, "翠風物語", 300, 215, kW, kH);
  Outlined(c, title_text, Rgb(0xFFFFFF), kJadeDark, 3);
  // The same mask is filled a second time, replacing the plain white inside the edge with a ramp;
  // the outline and shadow from Outlined remain.
  c.Fill(title_text, Paint::Linear(0, 120, 0, 220, Gradient{{{0, Rgb(0xFFFFFF)}, {1, Rgb(0xC8F0DC)}}}));
  TextStyle reading{Face::kMincho, 22, 7, false};
  Outlined(c, CenteredText(lettering, reading, "SUIFU MONOGATARI", 300, 262, kW, kH), Rgb(0xFFFFFF), kJadeDark, 2);
  TextStyle prompt{Face::kMincho, 22, 4, false};
  Outlined(c, CenteredText(lettering, prompt, "― クリックしてはじめる ―", 240, 560, kW, kH), Rgb(0xFFFFFF), kJadeDark,
           2);
  return Asset{"title/title.png", EncodePng(c)};
}

Asset Ending(Lettering& lettering) {
  Canvas c(kW, kH);
  PaintHill(c, 71, true);
  Canvas dusk(kW, kH);
  // Darkens the top and bottom and leaves the picture clear at 0.6 of the height, y = 360. It is
  // laid on before the pinwheel and lettering so that they keep their full brightness.
  dusk.FillAll(Paint::Linear(
      0, 0, 0, kH, Gradient{{{0, Rgb(0x1A1840, 0.35f)}, {0.6f, Rgb(0x1A1840, 0)}, {1, Rgb(0x1A1840, 0.5f)}}}));
  c.Draw(dusk);
  Pinwheel(c, 720, 470, 36, 1.1f, true);
  TextStyle title{Face::kMincho, 64, 10, false};
  Outlined(c, CenteredText(lettering, title, "翠風物語", 400, 250, kW, kH), Rgb(0xFFFFFF), Rgb(0x5A3A5A), 3);
  TextStyle end{Face::kMincho, 34, 12, false};
  Outlined(c, CenteredText(lettering, end, "― 完 ―", 400, 320, kW, kH), Rgb(0xFFF0D8), Rgb(0x5A3A5A), 2);
  TextStyle thanks{Face::kMincho, 22, 3, false};
  Outlined(c, CenteredText(lettering, thanks, "Thank you for playing", 400, 540, kW, kH), Rgb(0xFFFFFF), Rgb(0x5A3A5A),
           2);
  return Asset{"title/end.png", EncodePng(c)};
}

// The turn card: a night-blue field with a calm band where the game writes "ターン n".
Asset TurnCard() {
  Canvas c(kW, kH);
  c.FillAll(Paint::Radial(400, 300, 520, Gradient{{{0, Rgb(0x24406A)}, {1, Rgb(0x0C1630)}}}));
  Random random(81);
  Stars(c, random, 90, 0, 600);
  // The wheel gets a canvas of its own so that the opacity of 0.12 applies to it as a whole. Faint
  // blades drawn directly would show through one another where they overlap.
  Canvas wheel(kW, kH);
  Pinwheel(wheel, 400, 300, 230, 0.2f, false);
  c.Draw(wheel, 0, 0, 0.12f);
  Path band;
  // The band spans y 268 to 332, centred on the middle of the screen at 300. It holds an even tone
  // from x = 240 to 560 and fades out towards both sides; the two lines follow its edges, so move
  // them together.
  band.Rect(0, 268, kW, 64);
  FillPath(c, band,
           Paint::Linear(0, 0, kW, 0,
                         Gradient{{{0, Rgb(0x000000, 0)},
                                   {0.3f, Rgb(0x06101E, 0.7f)},
                                   {0.7f, Rgb(0x06101E, 0.7f)},
                                   {1, Rgb(0x000000, 0)}}}));
  for (int edge = 0; edge < 2; ++edge) {
    Path line;
    float y = edge ? 333 : 267;
    line.Rect(120, y, 560, 1.5f);
    FillPath(
        c, line,
        Paint::Linear(120, 0, 680, 0, Gradient{{{0, WithAlpha(kMint, 0)}, {0.5f, kMint}, {1, WithAlpha(kMint, 0)}}}));
  }
  FlyingLeaves(c, random, 14, 60, 560, Rgb(0x4F9A7A));
  return Asset{"turnbg.png", EncodePng(c)};
}

// The code does double duty: Vignette picks the scene by it, and MakeScreens builds the file name
// from it.
struct Place {
  const char* code;  // A, B, C, D, AB or CD
  int x, width;      // position and width on the screen; all are 300 high at y 197
  const char* name;  // the place
  const char* hint;  // who may be there
};

// A merged card covers exactly the two cards it stands for, including the gap of 16 between them:
// AB runs from 36 to 392, where B ends (222 + 170), and CD from 408 to 764, where D ends.
constexpr Place kPlaces[6] = {
    {"A", 36, 170, "風の丘", "翠がいるかも"},        {"B", 222, 170, "鎮守の森", "翠がいるかも"},
    {"C", 408, 170, "川辺", "千夏がいるかも"},       {"D", 594, 170, "日向商店", "千夏がいるかも"},
    {"AB", 36, 356, "翠のもとへ", "丘と森をめぐる"}, {"CD", 408, 356, "千夏のもとへ", "川辺と商店をめぐる"},
};

// The picture on a card: the place itself, or the heroine there for the merged cards.
Canvas Vignette(Lettering& lettering, const Place& place, int width, int height) {
  Canvas scene(kW, kH);
  std::string code = place.code;
  if (code == "A" || code == "AB") PaintHill(scene, 91, false);
  if (code == "B") PaintShrine(scene, 92);
  if (code == "C" || code == "CD") PaintRiver(scene, 93);
  if (code == "D") PaintStreet(scene, lettering, 94);
  if (code == "AB") {
    DrawBody(scene, Who::kMidori, Outfit::kEveryday, Affine::Place(200, 60, 1.0f));
    DrawFace(scene, Who::kMidori, Expression::kSmile, Affine::Place(200, 60, 1.0f));
  }
  if (code == "CD") {
    DrawBody(scene, Who::kChinatsu, Outfit::kEveryday, Affine::Place(220, 60, 1.0f));
    DrawFace(scene, Who::kChinatsu, Expression::kLaugh, Affine::Place(220, 60, 1.0f));
  }
  // The middle of the scene at the card's proportions.
  int crop_h = code.size() == 2 ? 560 : 600;
  // Multiplying before dividing keeps the whole-number result useful. A card picture of 146 by 190
  // gives 600 * 146 / 190 = 461, cut from x = 169. The limit keeps the cut inside the scene.
  int crop_w = std::min(kW, crop_h * width / height);
  int crop_x = (kW - crop_w) / 2;
  if (code == "D") crop_x = 0;  // the shop is on the left
  return scene.Crop(crop_x, 0, crop_w, crop_h).Scaled(width, height);
}

// One card drawn over its part of the selection background; hovered cards glow and lift.
Canvas Card(Lettering& lettering, const Canvas& background, const Place& place, const Canvas& picture, bool hovered) {
  const int w = place.width, h = 300;
  Canvas c = background.Crop(place.x, 197, w, h);
  const float lift = hovered ? -4 : 0;
  Canvas shadow(w, h);
  FillPath(shadow, Path().RoundRect(8, 10, float(w) - 16, float(h) - 14, 14), Rgb(0x000000, 0.45f));
  shadow.Blur(5);
  c.Draw(shadow);
  if (hovered) {
    Canvas glow(w, h);
    FillPath(glow, Path().RoundRect(3, 3 + lift, float(w) - 6, float(h) - 8, 16), kMint);
    glow.Blur(4);
    c.Draw(glow, 0, 0, 0.9f);
  }
  FillPath(c, Path().RoundRect(6, 6 + lift, float(w) - 12, float(h) - 14, 14), Rgb(0xFBF8F0));
  Canvas framed(w, h);
  framed.Draw(picture, 12, 18 + int(lift));
  // The picture is clipped on a separate canvas, since clipping the card itself would cut away the
  // panel around it. The 12 pixel margins and the height of 190 must agree with the size
  // MakeScreens asks of Vignette.
  framed.ClipTo(Path().RoundRect(12, 18 + lift, float(w) - 24, 190, 9).Rasterize(w, h));
  c.Draw(framed);
  if (!hovered) {
    // A thin white veil mutes the picture of a card that is not under the mouse; its position
    // needs no lift because that is 0 here.
    Canvas veil(w, h);
    FillPath(veil, Path().RoundRect(12, 18, float(w) - 24, 190, 9), Rgb(0xFFFFFF, 0.18f));
    c.Draw(veil);
  }
  TextStyle name{Face::kMincho, place.width > 200 ? 30 : 26, 2, false};
  c.Fill(CenteredText(lettering, name, place.name, float(w) / 2, 246 + lift, w, h), hovered ? kJadeDark : kInk);
  TextStyle hint{Face::kGothic, 14, 1, false};
  c.Fill(CenteredText(lettering, hint, place.hint, float(w) / 2, 272 + lift, w, h), Rgb(0x6A7A74));
  Path edge;
  // Cutting out a second shape 2 pixels further in leaves a ring 2 pixels wide, and the radii of
  // 14 and 12 keep it even around the corners.
  edge.RoundRect(6, 6 + lift, float(w) - 12, float(h) - 14, 14)
      .Cut(Path().RoundRect(8, 8 + lift, float(w) - 16, float(h) - 18, 12));
  FillPath(c, edge, hovered ? kJade : Rgb(0xB8C8C0));
  return c;
}

Canvas SelectionBackground(Lettering& lettering) {
  Canvas c(kW, kH);
  PaintHill(c, 95, false);
  // The blur comes before the veil and the leaves, so the hill recedes while the leaves stay
  // sharp. The two lines of text keep clear of the cards, which fill y 197 to 497.
  c.Blur(10);
  Canvas veil(kW, kH);
  veil.FillAll(Paint::Linear(
      0, 0, 0, kH, Gradient{{{0, Rgb(0x10302C, 0.55f)}, {0.5f, Rgb(0x10302C, 0.25f)}, {1, Rgb(0x10302C, 0.6f)}}}));
  c.Draw(veil);
  Random random(96);
  FlyingLeaves(c, random, 18, 20, 580, Rgb(0x8FD48A));
  TextStyle heading{Face::kMincho, 40, 6, false};
  Outlined(c, CenteredText(lettering, heading, "今日はどこへ行こう？", 400, 120, kW, kH), Rgb(0xFFFFFF), kJadeDark, 3);
  TextStyle hint{Face::kGothic, 18, 2, false};
  Outlined(c, CenteredText(lettering, hint, "行き先をクリックしてください", 400, 560, kW, kH), Rgb(0xE8F6EE), kJadeDark,
           2);
  return c;
}

}  // namespace

std::vector<Asset> MakeScreens(Lettering& lettering) {
  std::vector<Asset> out;
  out.push_back(Brand(lettering));
  out.push_back(Title(lettering));
  out.push_back(Ending(lettering));
  out.push_back(TurnCard());
  // Kept for the loop below, where the cards are cut from the very canvas saved as the background.
  Canvas background = SelectionBackground(lettering);
  out.push_back(Asset{"select/selbg.png", EncodePng(background)});
  for (const Place& place : kPlaces) {
    Canvas picture = Vignette(lettering, place, place.width - 24, 190);
    // Two states for each of six places give twelve buttons, named with 0 for normal and 1 for
    // hovered. Overlapping codes such as A and AB get separate files, as in "SEL_A_0" and
    // "SEL_AB_0".
    for (int hovered = 0; hovered < 2; ++hovered) {
      std::string name = std::string("select/SEL_") + place.code + "_" + std::to_string(hovered) + ".png";
      out.push_back(Asset{name, EncodePng(Card(lettering, background, place, picture, hovered != 0))});
    }
  }
  return out;
}

}  // namespace demogen
