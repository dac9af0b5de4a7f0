// The system picture "SYSTEM": every interface piece the game cuts from it, each in the
// rectangle it is cut from. Rows 16-32 hold the wait cursors, 40-240 the message frame,
// from 240 down the choice panels, the backlog track and thumb, the window buttons and the
// page icon.
#include <cmath>

#include "demogen/assets.h"
#include "demogen/canvas.h"
#include "demogen/lettering.h"
#include "demogen/palette.h"
#include "demogen/path.h"
#include "demogen/picture_files.h"

namespace demogen {

namespace {

constexpr int kWidth = 800, kHeight = 808;

// A soft dark halo under white interface marks, so they read over light scenes too.
void Halo(Canvas& c, const Path& shape, float radius, float strength) {
  FillSoft(c, shape.Rasterize(c.width(), c.height()), Rgb(0x0B1E1C), radius, strength);
}

// Wait cursors: cursor 0 a leaf-green triangle that bobs, cursor 1 a dot that breathes.
void WaitCursors(Canvas& c) {
  // Each frame keeps its halo inside its own 16 x 16 cell.
  const float bob[4] = {0, 1, 2, 1};
  for (int f = 0; f < 4; ++f) {
    float x = float(f * 16), y = 16 + bob[f];
    Path tri;
    tri.Polygon({{x + 3.5f, y + 3}, {x + 12.5f, y + 3}, {x + 8, y + 9}});
    Halo(c, tri, 1.5f, 0.7f);
    FillPath(c, tri, Paint::Linear(0, y + 3, 0, y + 9, {{{0, Rgb(0xFFFFFF)}, {1, kLeafLight}}}));
  }
  const float radius[4] = {2, 3, 4, 3}, glow[4] = {0.5f, 0.75f, 1, 0.75f};
  for (int f = 0; f < 4; ++f) {
    float cx = float(64 + f * 16) + 8, cy = 24;
    Path dot;
    dot.Circle(cx, cy, radius[f]);
    Halo(c, dot, 1.5f, 0.6f);
    FillPath(c, dot, Paint::Radial(cx - 1, cy - 1, radius[f] + 1, {{{0, Rgb(0xFFFFFF)}, {1, kLeafLight}}}), glow[f]);
  }
}

// The message frame: white, shaped only by its alpha, because the game keeps just the bits
// of the player's base colour from it and lays it over the scene at that colour's opacity.
void MessageFrame(Canvas& c) {
  const float x = 6, y = 46, w = 788, h = 188, r = 18;
  Canvas layer(kWidth, kHeight);
  // A faint halo outside the edge, then the body, a bright border and an inner hairline;
  // no name plate, nothing else.
  Path outer;
  outer.RoundRect(x - 3, y - 3, w + 6, h + 6, r + 3);
  FillPath(layer, outer, Rgb(0xFFFFFF, 0.22f));
  Path body;
  body.RoundRect(x, y, w, h, r);
  FillPath(layer, body, Paint::Linear(0, y, 0, y + h, {{{0, Rgb(0xFFFFFF, 0.9f)}, {1, Rgb(0xFFFFFF, 0.74f)}}}));
  Path ring;
  ring.RoundRect(x, y, w, h, r).Cut(Path().RoundRect(x + 2.5f, y + 2.5f, w - 5, h - 5, r - 2.5f));
  FillPath(layer, ring, Rgb(0xFFFFFF, 1));
  Path hairline;
  hairline.RoundRect(x + 7, y + 7, w - 14, h - 14, r - 6)
      .Cut(Path().RoundRect(x + 8.2f, y + 8.2f, w - 16.4f, h - 16.4f, r - 7));
  FillPath(layer, hairline, Rgb(0xFFFFFF, 1), 0.55f);
  c.Draw(layer);
}

// The choice panels: one pill per choice, 40 high with 2-pixel gaps, so the cuts for one,
// two and three choices each end on a whole pill.
void ChoicePanels(Canvas& c) {
  for (int i = 0; i < 3; ++i) {
    float y = float(240 + i * 42);
    Path pill;
    pill.RoundRect(74, y + 1, 580, 38, 19);
    FillPath(c, pill,
             Paint::Linear(0, y, 0, y + 40, {{{0, Rgb(0x2D5B57)}, {0.5f, Rgb(0x173A3A)}, {1, Rgb(0x112C30)}}}));
    Path edge;
    edge.RoundRect(74, y + 1, 580, 38, 19).Cut(Path().RoundRect(75.5f, y + 2.5f, 577, 35, 17.5f));
    FillPath(c, edge, kMint);
    Path shine;
    shine.RoundRect(96, y + 4, 536, 10, 5);
    FillPath(c, shine, Paint::Linear(0, y + 4, 0, y + 14, {{{0, Rgb(0xFFFFFF, 0.22f)}, {1, Rgb(0xFFFFFF, 0)}}}));
  }
}

// The backlog's scroll track (arrows in its top and bottom 20 pixels) and its thumb.
void Backlog(Canvas& c) {
  Path groove;
  groove.RoundRect(12, 262, 8, 524, 4);
  FillPath(c, groove, Rgb(0xFFFFFF, 0.28f));
  Path groove_edge;
  groove_edge.RoundRect(11, 261, 10, 526, 5).Cut(Path().RoundRect(12, 262, 8, 524, 4));
  FillPath(c, groove_edge, Rgb(0xFFFFFF, 0.55f));
  for (int down = 0; down < 2; ++down) {
    float cy = down ? 798 : 250;
    Path disc;
    disc.Circle(16, cy, 9);
    FillPath(c, disc, Rgb(0x173A3A, 0.85f));
    Path ring;
    ring.Ring(16, cy, 9, 7.8f);
    FillPath(c, ring, kMint);
    Path arrow;
    if (down)
      arrow.Polygon({{11, cy - 2.5f}, {21, cy - 2.5f}, {16, cy + 3.5f}});
    else
      arrow.Polygon({{11, cy + 2.5f}, {21, cy + 2.5f}, {16, cy - 3.5f}});
    FillPath(c, arrow, Rgb(0xFFFFFF));
  }
  Path thumb;
  thumb.RoundRect(35, 242, 18, 28, 7);
  FillPath(c, thumb, Paint::Linear(0, 242, 0, 270, {{{0, Rgb(0xF4FFF9)}, {1, kMint}}}));
  for (int i = 0; i < 3; ++i) {
    Path grip;
    grip.Stroke({{39, 251.5f + float(i) * 4.5f}, {49, 251.5f + float(i) * 4.5f}}, 1.3f);
    FillPath(c, grip, Rgb(0x2D5B57, 0.8f));
  }
}

// The five window buttons, 48 x 24 each, from (752, 288) down.
void WindowButtons(Canvas& c, Lettering& lettering) {
  const char* labels[5] = {"LOG", "SKIP", "AUTO", "Q.SAVE", "Q.LOAD"};
  for (int i = 0; i < 5; ++i) {
    float y = float(288 + i * 24);
    Path pill;
    pill.RoundRect(754, y + 2, 44, 20, 10);
    FillPath(c, pill, Paint::Linear(0, y + 2, 0, y + 22, {{{0, Rgb(0xFFFFFF)}, {1, Rgb(0xCFEBDD)}}}));
    Path edge;
    edge.RoundRect(754, y + 2, 44, 20, 10).Cut(Path().RoundRect(755, y + 3, 42, 18, 9));
    FillPath(c, edge, Rgb(0x2D5B57, 0.9f));
    TextStyle style{Face::kGothic, 11, i >= 3 ? -0.3f : 0.6f, false};
    Mask text = CenteredText(lettering, style, labels[i], 776, y + 16, kWidth, kHeight);
    c.Fill(text, Rgb(0x143532));
    text.x += 1;  // a second, lighter pass one pixel over makes the small letters bolder
    c.Fill(text, Rgb(0x143532), 0.5f);
  }
}

// The page icon: a white leaf with a dark halo, drawn at the message window's corner.
void PageIcon(Canvas& c) {
  Path leaf;
  leaf.MoveTo(755, 428).CubicTo(754, 418, 760, 410, 773, 410).CubicTo(774, 421, 767, 428, 755, 428);
  Halo(c, leaf, 2.5f, 0.8f);
  FillPath(c, leaf, Paint::Linear(755, 428, 773, 410, {{{0, kLeafLight}, {1, Rgb(0xFFFFFF)}}}));
  Path vein;
  vein.Stroke({{757, 426}, {764, 419}, {770, 413}}, 1.1f);
  FillPath(c, vein, Rgb(0x2D7A5A, 0.9f));
}

}  // namespace

Asset MakeSystemPicture(Lettering& lettering) {
  Canvas c(kWidth, kHeight);
  WaitCursors(c);
  MessageFrame(c);
  ChoicePanels(c);
  Backlog(c);
  WindowButtons(c, lettering);
  PageIcon(c);
  return Asset{"SYSTEM.png", EncodePng(c)};
}

}  // namespace demogen
