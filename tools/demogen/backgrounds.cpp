// The character backgrounds "H" + gg + "0000": the hill (01), the shop street (02), the
// room at grandmother's house (03), the shrine on a festival evening (04) and the
// riverbank at sunset (05). Each is a whole 800 x 600 scene.
#include "demogen/backgrounds.h"

#include <cmath>

#include "demogen/assets.h"
#include "demogen/lettering.h"
#include "demogen/palette.h"
#include "demogen/picture_files.h"
#include "demogen/scenery.h"

namespace demogen {

namespace {

// The scenes place things by literal coordinates made for this size, so changing these two numbers
// alone would not rescale them.
constexpr int kW = 800, kH = 600;

Gradient Ramp(std::initializer_list<Gradient::Stop> stops) { return Gradient{stops}; }

}  // namespace

// Paints from back to front, each layer covering the last, so the order of the calls is part of
// the picture. The evening flag changes colours, adds a sun and weakens the wind streaks;
// positions and seeds stay the same for both versions.
void PaintHill(Canvas& c, uint32_t seed, bool evening) {
  Random random(seed);
  if (evening) {
    Sky(c, Ramp({{0, Rgb(0x4B4F8F)}, {0.35f, Rgb(0xC77F8A)}, {0.58f, Rgb(0xF7B26E)}, {0.7f, Rgb(0xFDE0A0)}}));
    Sun(c, 250, 372, 26, Rgb(0xFFD9A0));
  } else {
    Sky(c, Ramp({{0, Rgb(0x3C8AD3)}, {0.42f, Rgb(0x7FBCE8)}, {0.66f, Rgb(0xD9EFF6)}}));
  }
  const Color cloud_light = evening ? Rgb(0xFFE3C8) : kCloud;
  const Color cloud_shade = evening ? Rgb(0xC98A9A) : Rgb(0xB9D2E6);
  Cloud(c, random, 150, 150, 230, cloud_light, cloud_shade);
  Cloud(c, random, 560, 110, 300, cloud_light, cloud_shade);
  Cloud(c, random, 380, 260, 150, cloud_light, cloud_shade);
  Cloud(c, random, 760, 250, 130, cloud_light, cloud_shade);
  // Far mountains, the turbines on the nearer ridge, the green hills and the meadow.
  Hill(c, 370, 110, 230, seed + 1, evening ? Rgb(0x7E74A0) : Rgb(0x8FB0D2), evening ? Rgb(0xB69AA8) : Rgb(0xC4DAE8));
  Hill(c, 410, 60, 180, seed + 4, evening ? Rgb(0x8C8AA0) : Rgb(0x9CC0C8), evening ? Rgb(0x9A9AA0) : Rgb(0xB0D0C8));
  const Color turbine = evening ? Rgb(0xE8D8D8) : Rgb(0xF4F8FC);
  const float turbine_x[3] = {90, 170, 250};
  for (int i = 0; i < 3; ++i) {
    // Uses the same 410, 60, 180 and seed + 4 as the second Hill call, so that the foot follows
    // that ridge. Change them together. The extra 2 sinks the foot slightly below the line, since
    // y grows downwards.
    float foot = RidgeY(turbine_x[i], 410, 60, 180, seed + 4) + 2;
    // The steps keep the three from looking alike: 46, 42 and 38 for one argument, 0.4, 1.5 and
    // 2.6 for the next.
    WindTurbine(c, turbine_x[i], foot, 46 - float(i) * 4, 0.4f + float(i) * 1.1f, turbine);
  }
  Hill(c, 452, 48, 200, seed + 2, evening ? Rgb(0x6F8A5A) : Rgb(0x7DBB6A), evening ? Rgb(0x50704A) : Rgb(0x5C9E56));
  Path meadow = Ridge(kW, kH, 505, 36, 420, seed + 3);
  FillPath(
      c, meadow,
      Paint::Linear(0, 470, 0, kH,
                    Ramp({{0, evening ? Rgb(0x88A85C) : Rgb(0x9BD46E)}, {1, evening ? Rgb(0x3E6A3A) : kGrassDark}})));
  Tree(c, random, 680, 500, 92, evening ? Rgb(0x4F7A45) : Rgb(0x4E9A4C), evening ? Rgb(0xC9B66A) : Rgb(0x9ED27A),
       evening ? Rgb(0x26402A) : Rgb(0x2C5E34));
  Grass(c, random, 480, 610, 520, evening ? Rgb(0x4A6E3A) : Rgb(0x4F9A48), evening ? Rgb(0xC9C26E) : Rgb(0xB6E486),
        0.5f);
  Flowers(c, random, 500, 600, 26, evening ? Rgb(0xFFE8D8) : Rgb(0xFFFFFF));
  WindStreaks(c, random, 7, 180, 520, evening ? 0.25f : 0.35f);
  FlyingLeaves(c, random, 9, 150, 520, evening ? Rgb(0x8AB060) : Rgb(0x7CC46A));
}

// The horizon is at y 330, and the road, ground and houses are all measured from it. The shop and
// vending machine come after the houses because they stand in front of them.
void PaintStreet(Canvas& c, Lettering& lettering, uint32_t seed) {
  Random random(seed);
  Sky(c, Ramp({{0, Rgb(0x3F8CD5)}, {0.5f, Rgb(0x9CCBEB)}, {0.7f, Rgb(0xE2F1F6)}}));
  Cloud(c, random, 420, 120, 260, kCloud, Rgb(0xBCD4E6));
  Cloud(c, random, 700, 200, 150, kCloud, Rgb(0xBCD4E6));
  Hill(c, 330, 90, 300, seed + 1, Rgb(0x5E9C6C), Rgb(0x7FB38A));
  // The road runs away to the middle; houses stand on both sides, nearer ones larger.
  Path ground;
  ground.Rect(0, 330, kW, kH - 330);
  FillPath(c, ground, Paint::Linear(0, 330, 0, kH, Ramp({{0, Rgb(0xB7B2A0)}, {1, Rgb(0x8E8A7E)}})));
  Path road;
  // The road is 56 wide at the horizon and 720 at the bottom edge, centred on x 400. The edge
  // formula in the house loop depends on these corners.
  road.Polygon({{372, 330}, {428, 330}, {760, kH}, {40, kH}});
  FillPath(c, road, Paint::Linear(0, 330, 0, kH, Ramp({{0, Rgb(0x8C8F92)}, {1, Rgb(0x5F6266)}})));
  Path line;
  line.Polygon({{398, 330}, {402, 330}, {412, kH}, {388, kH}});
  FillPath(c, line, Rgb(0xF2F0E6, 0.8f));
  // Houses face the road at several depths: farther ones smaller and nearer the vanishing
  // point, each standing on the ground line of its depth, behind a block wall.
  const Color walls[4] = {Rgb(0xE8DCC4), Rgb(0xD9CDB6), Rgb(0xEFE6D2), Rgb(0xCFC2AA)};
  const Color roofs[4] = {Rgb(0x4A5A6A), Rgb(0x5A4A44), Rgb(0x3F5560), Rgb(0x6A4A3A)};
  // Runs from far to near so that nearer houses cover farther ones. The scale s goes 0.18, 0.34,
  // 0.50, 0.66, which moves the ground line from about 338 to 443 and widens the houses from about
  // 101 to 182.
  for (int i = 0; i < 4; ++i) {
    float s = 0.18f + float(i) * 0.16f;
    float ground = 330 + 260 * s * s, w = 70 + 170 * s, h = 48 + 120 * s;
    // Half the road's width at this depth plus a margin of 4: the road's half width grows from 28
    // at y 330 to 360 at y 600, a rise of 332 over 270 rows.
    float edge = 32 + 332 * (ground - 330) / 270;
    // The nearest house is left out on this side: it would stand from about x 20 to 202, where the
    // shop covers 0 to 210.
    if (i < 3) House(c, 400 - edge - 40 * s - w, ground - h, w, h, walls[i], roofs[i], false);
    House(c, 400 + edge + 40 * s, ground - h, w, h, walls[(i + 2) % 4], roofs[(i + 1) % 4], false);
    Path fence;
    // The wall starts 30 * s closer to the road than the house and is painted after it, so it
    // hides the lower 32 percent of the front. Its width of 800 simply runs off the canvas.
    fence.Rect(400 + edge + 10 * s, ground - h * 0.32f, 800, h * 0.32f);
    if (i < 3) fence.Rect(-10, ground - h * 0.32f, 400 - edge - 10 * s + 10, h * 0.32f);
    FillPath(c, fence, Paint::Linear(0, ground - h * 0.32f, 0, ground, Ramp({{0, Rgb(0xB8B8B0)}, {1, Rgb(0x8E8E88)}})));
    // Thirty joints are enough to pass the right edge even at the narrowest spacing: the farthest
    // wall starts near x 444 and steps by about 17.7, ending near 957.
    for (int k = 0; k < 30; ++k) {
      Path joint;
      float jx = 400 + edge + 10 * s + float(k) * 26 * (0.5f + s);
      joint.Stroke({{jx, ground - h * 0.32f}, {jx, ground}}, 1);
      FillPath(c, joint, Rgb(0x707070, 0.5f));
    }
  }
  // The shop on the left: an awning, its sign and a red vending machine.
  Path shop;
  shop.Rect(0, 250, 210, 300);
  FillPath(c, shop, Paint::Linear(0, 250, 0, 550, Ramp({{0, Rgb(0xEADFC8)}, {1, Rgb(0xC8BCA4)}})));
  Path front;
  front.Rect(14, 360, 182, 190);
  FillPath(c, front, Paint::Linear(0, 360, 0, 550, Ramp({{0, Rgb(0x4A5560)}, {1, Rgb(0x2E343A)}})));
  for (int i = 0; i < 4; ++i) {
    Path pane;
    pane.Rect(20 + float(i) * 44, 368, 40, 176);
    FillPath(c, pane, Paint::Linear(0, 368, 0, 544, Ramp({{0, Rgb(0xA8C6D8, 0.7f)}, {1, Rgb(0x6A8A9C, 0.5f)}})));
  }
  Path awning;
  awning.Polygon({{-10, 330}, {230, 330}, {245, 368}, {-10, 368}});
  FillPath(c, awning, Rgb(0x2F8F6F));
  // Each stripe is 18 wide and repeats every 36, leaving equal gaps of awning colour. The last one
  // ends at x 226 at the bottom, inside the awning's slanted right edge.
  for (int i = 0; i < 7; ++i) {
    Path stripe;
    float x0 = -10 + float(i) * 36;
    stripe.Polygon({{x0, 330}, {x0 + 18, 330}, {x0 + 20, 368}, {x0 + 2, 368}});
    FillPath(c, stripe, Rgb(0xF4F1E6));
  }
  Path sign;
  sign.RoundRect(22, 268, 170, 50, 6);
  FillPath(c, sign, Rgb(0x3B2A20));
  Path sign_face;
  sign_face.RoundRect(26, 272, 162, 42, 4);
  FillPath(c, sign_face, Rgb(0xF7EBD0));
  TextStyle sign_style{Face::kMincho, 30, 6, false};
  // The centre x of 107 is the middle of the sign board, 22 + 170 / 2, so it has to move with the
  // board.
  c.Fill(CenteredText(lettering, sign_style, "日向商店", 107, 304, kW, kH), Rgb(0x3B2A20));
  Path machine;
  machine.RoundRect(222, 400, 58, 150, 5);
  FillPath(c, machine, Paint::Linear(222, 0, 280, 0, Ramp({{0, Rgb(0xD8423A)}, {1, Rgb(0x9A2A26)}})));
  Path display;
  display.Rect(228, 410, 46, 60);
  FillPath(c, display, Rgb(0xF4F4F0));
  for (int i = 0; i < 6; ++i) {
    Path can;
    // The integer division picks the row before the conversion to float: can 4 is column 1, row 1,
    // at (245, 442). Colour follows the column, so both rows match.
    can.RoundRect(231 + float(i % 3) * 14, 414 + float(i / 3) * 28, 10, 22, 3);
    const Color cans[3] = {Rgb(0x3A8AD0), Rgb(0xF0A030), Rgb(0x4AB06A)};
    FillPath(c, can, cans[i % 3]);
  }
  // Poles and wires across the sky.
  Pole(c, 700, 560, 380, Rgb(0x7A6A5A));
  Pole(c, 482, 372, 120, Rgb(0x7A6A5A));
  // The wires end 22 either side of the pole at x 700 and 18 either side of the one at 482, so
  // moving a pole means moving these ends too.
  Wire(c, {678, 214}, {464, 264}, 14, Rgb(0x2A2A30, 0.85f));
  Wire(c, {722, 214}, {500, 264}, 14, Rgb(0x2A2A30, 0.85f));
  Wire(c, {0, 150}, {678, 214}, 40, Rgb(0x2A2A30, 0.85f));
  Wire(c, {722, 214}, {800, 205}, 6, Rgb(0x2A2A30, 0.85f));
  // Summer light from the upper right.
  Glow(c, 760, 0, 420, Rgb(0xFFF4D0), 0.25f);
}

void PaintRoom(Canvas& c, uint32_t seed) {
  Random random(seed);
  // The evening sky through the window, then the wall around it.
  Sky(c, Ramp({{0, Rgb(0x6E6AA8)}, {0.3f, Rgb(0xE39A88)}, {0.48f, Rgb(0xFAC88A)}}));
  Hill(c, 300, 40, 200, seed + 1, Rgb(0x5A5A78), Rgb(0x6A6480));
  // The wall gets its own canvas because the sky is already on c: the window is cut out of the
  // wall's shape, and drawing the wall over c leaves the view showing through the hole.
  Canvas wall(kW, kH);
  Path wall_shape;
  wall_shape.Rect(0, 0, kW, kH).Cut(Path().Rect(190, 70, 420, 260));
  FillPath(wall, wall_shape, Paint::Linear(0, 0, 0, kH, Ramp({{0, Rgb(0xD9C6A6)}, {1, Rgb(0xB8A284)}})));
  c.Draw(wall);
  Path frame;
  // The frame is a band 10 wide around the same 190, 70, 420, 260 opening that was cut from the
  // wall; keep the two in step. The upright bar is centred on x 400.
  frame.Rect(180, 60, 440, 280).Cut(Path().Rect(190, 70, 420, 260));
  frame.Rect(396, 70, 8, 260).Rect(190, 196, 420, 6);
  FillPath(c, frame, Rgb(0x7A5236));
  // Beams, a hanging scroll, the tatami floor, a low table and a cushion.
  Path beams;
  beams.Rect(0, 30, kW, 14).Rect(90, 0, 16, 420).Rect(700, 0, 16, 420);
  FillPath(c, beams, Rgb(0x8A6244));
  Path scroll;
  scroll.Rect(640, 90, 44, 200);
  FillPath(c, scroll, Rgb(0xF1EAD8));
  Path scroll_ink;
  scroll_ink.Stroke({{662, 120}, {658, 170}, {665, 230}}, std::vector<float>{6, 3, 1});
  FillPath(c, scroll_ink, Rgb(0x2A2A2A, 0.8f));
  Path floor;
  floor.Rect(0, 420, kW, kH - 420);
  FillPath(c, floor, Paint::Linear(0, 420, 0, kH, Ramp({{0, Rgb(0xC9C08A)}, {1, Rgb(0xA89E64)}})));
  for (int i = 0; i < 5; ++i) {
    Path seam;
    float x = -200 + float(i) * 300;
    // The seams draw together towards x 400 to give depth: one that meets the bottom edge at x
    // 1000 starts at 670 on the back edge, and the middle one stays upright.
    seam.Stroke({{400 + (x - 400) * 0.45f, 420}, {x, kH}}, 2.5f);
    FillPath(c, seam, Rgb(0x6E5A30, 0.6f));
  }
  Path floor_edge;
  floor_edge.Rect(0, 414, kW, 8);
  FillPath(c, floor_edge, Rgb(0x6A4A30));
  Path table;
  table.Polygon({{250, 470}, {560, 470}, {610, 520}, {200, 520}});
  FillPath(c, table, Paint::Linear(0, 470, 0, 520, Ramp({{0, Rgb(0x7A4A2E)}, {1, Rgb(0x5A3420)}})));
  Path legs;
  legs.Rect(215, 520, 16, 50).Rect(578, 520, 16, 50);
  FillPath(c, legs, Rgb(0x4A2A18));
  Path cup;
  cup.RoundRect(440, 470, 22, 24, 5);
  FillPath(c, cup, Rgb(0xE8F0EC));
  // The wind chime in the window, and the warm light of the evening falling into the room.
  WindChime(c, 300, 70, 70, 0.4f);
  // Centred on the window opening and painted last, so its light also falls on the wall, floor and
  // furniture.
  Glow(c, 400, 200, 420, Rgb(0xFFB070), 0.3f);
  (void)random;
}

void PaintShrine(Canvas& c, uint32_t seed) {
  Random random(seed);
  Sky(c, Ramp({{0, Rgb(0x1E2450)}, {0.3f, Rgb(0x4C3F7A)}, {0.5f, Rgb(0xC0708A)}, {0.62f, Rgb(0xF0A878)}}));
  Stars(c, random, 60, 0, 160);
  for (int i = 0; i < 9; ++i)
    Cedar(c, random, -20 + float(i) * 100 + random.Range(-20, 20), 420, random.Range(330, 430), Rgb(0x1C2A2E));
  Hill(c, 420, 10, 300, seed + 1, Rgb(0x2A3436), Rgb(0x202A2C));
  // The stone path and steps up to the gate.
  Path ground;
  // Starts at y 400, above the cedars' base line of 420, and is painted after them, so their feet
  // are hidden.
  ground.Rect(0, 400, kW, kH - 400);
  FillPath(c, ground, Paint::Linear(0, 400, 0, kH, Ramp({{0, Rgb(0x4A4A52)}, {1, Rgb(0x2C2C34)}})));
  Path path;
  path.Polygon({{360, 400}, {440, 400}, {560, kH}, {240, kH}});
  FillPath(c, path, Paint::Linear(0, 400, 0, kH, Ramp({{0, Rgb(0x9A9490)}, {1, Rgb(0x6A6460)}})));
  for (int i = 0; i < 7; ++i) {
    Path joint;
    // The power of 1.5 spreads the lines as they come nearer: the first gap is about 10 pixels,
    // from 410 to 420, and the last about 36, from 525 to 561.
    float y = 410 + std::pow(float(i) / 7, 1.5f) * 190;
    float half = 40 + (y - 400) * 0.8f;
    joint.Stroke({{400 - half, y}, {400 + half, y}}, 1.5f + float(i) * 0.3f);
    FillPath(c, joint, Rgb(0x4A4440, 0.7f));
  }
  Torii(c, 400, 405, 300, 250, kShrineRed);
  // Festival lanterns strung across, lit.
  Wire(c, {0, 150}, {800, 150}, 60, Rgb(0x1A1010, 0.9f));
  for (int i = 0; i < 9; ++i) {
    float x = 40 + float(i) * 90;
    float t = (x - 400) / 400;
    // A parabola with the same height of 150 and sag of 60 as the wire above, raised by 4. The
    // middle lantern hangs at y 206 and the outer ones near 157; change the wire and this line
    // together.
    float y = 150 + 60 * (1 - t * t) - 4;
    PaperLantern(c, x, y, 34, i % 2 ? Rgb(0xF3EEDC) : Rgb(0xD8443A), true);
  }
  StoneLantern(c, 170, 520, 150, Rgb(0x8A8A8E), true);
  StoneLantern(c, 630, 520, 150, Rgb(0x8A8A8E), true);
}

void PaintRiver(Canvas& c, uint32_t seed) {
  Random random(seed);
  Sky(c, Ramp({{0, Rgb(0x46427E)}, {0.3f, Rgb(0xB46C8A)}, {0.5f, Rgb(0xF4A070)}, {0.58f, Rgb(0xFCD596)}}));
  Cloud(c, random, 180, 140, 200, Rgb(0xF8C6A8), Rgb(0x9A5E80));
  Cloud(c, random, 620, 100, 240, Rgb(0xF8C6A8), Rgb(0x9A5E80));
  // The glints and the final glow use the same x of 470, so the three move together. The water is
  // painted later from y 340 and covers what lies below the horizon.
  Sun(c, 470, 330, 30, Rgb(0xFFE0A8));
  Hill(c, 345, 40, 240, seed + 1, Rgb(0x5C4E78), Rgb(0x6E5A80));
  // The river: the sky mirrored darker, with the sun's path of glints.
  Path water;
  water.Rect(0, 340, kW, 150);
  FillPath(c, water,
           Paint::Linear(0, 340, 0, 490, Ramp({{0, Rgb(0xF2B080)}, {0.5f, Rgb(0xB0708A)}, {1, Rgb(0x4A4478)}})));
  WaterGlints(c, random, 470, 345, 485, 40, Rgb(0xFFE6B0));
  // A bridge far off, the near bank with its path and reeds.
  Path bridge;
  bridge.Rect(560, 300, 240, 8);
  // The piers reach y 348, 8 pixels below the water's upper edge at 340, so they stand in the
  // river instead of ending above it.
  for (int i = 0; i < 4; ++i) bridge.Rect(590 + float(i) * 60, 308, 6, 40);
  FillPath(c, bridge, Rgb(0x3A3050));
  Path bank = Ridge(kW, kH, 500, 26, 300, seed + 2);
  FillPath(c, bank, Paint::Linear(0, 470, 0, kH, Ramp({{0, Rgb(0x7A8A50)}, {1, Rgb(0x3A4A30)}})));
  Path walk;
  walk.Polygon({{0, 540}, {800, 520}, {800, 560}, {0, 585}});
  FillPath(c, walk, Rgb(0xB09A7A, 0.9f));
  // This band and the next lie above and below the walk and are painted after it, which leaves the
  // path itself mostly clear.
  Grass(c, random, 470, 540, 260, Rgb(0x4A5A30), Rgb(0xE0B870), 0.3f);
  Grass(c, random, 570, 610, 140, Rgb(0x3A4A28), Rgb(0xC0A060), 0.3f);
  Glow(c, 470, 330, 500, Rgb(0xFFB070), 0.2f);
}

// The fixed seeds let a rebuild ask for the same scenes. They are ten apart and the painters add
// at most 4, so no two scenes share a derived seed. Only the daytime hill is made here.
std::vector<Asset> MakeBackgrounds(Lettering& lettering) {
  std::vector<Asset> out;
  Canvas hill(kW, kH), street(kW, kH), room(kW, kH), shrine(kW, kH), river(kW, kH);
  PaintHill(hill, 11, false);
  PaintStreet(street, lettering, 21);
  PaintRoom(room, 31);
  PaintShrine(shrine, 41);
  PaintRiver(river, 51);
  out.push_back({"H010000.png", EncodePng(hill)});
  out.push_back({"H020000.png", EncodePng(street)});
  out.push_back({"H030000.png", EncodePng(room)});
  out.push_back({"H040000.png", EncodePng(shrine)});
  out.push_back({"H050000.png", EncodePng(river)});
  return out;
}

}  // namespace demogen
