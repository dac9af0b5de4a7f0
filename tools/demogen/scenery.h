// Pieces of landscape and town that the backgrounds, event pictures and screens are built
// from: skies, clouds, hills, trees, grass, wind, buildings and lights.
#pragma once

#include <vector>

#include "demogen/canvas.h"
#include "demogen/noise.h"
#include "demogen/path.h"

namespace demogen {

// A sky from top to bottom of the canvas.
void Sky(Canvas& c, const Gradient& ramp);
// A soft glow of light (added), as from the sun, a lamp or a lantern.
void Glow(Canvas& c, float x, float y, float radius, const Color& color, float strength = 1.0f);
// The sun's disc with its glow.
void Sun(Canvas& c, float x, float y, float radius, const Color& color);
// A heap cloud centred at (x, y), w wide; shade colours its underside.
void Cloud(Canvas& c, Random& random, float x, float y, float w, const Color& light, const Color& shade);
// A ridge from the left edge to the right whose top follows smooth noise around base.
// The height of such a ridge at x.
float RidgeY(float x, float base, float amplitude, float wavelength, uint32_t seed);
Path Ridge(float width, float height, float base, float amplitude, float wavelength, uint32_t seed);
void Hill(Canvas& c, float base, float amplitude, float wavelength, uint32_t seed, const Color& top,
          const Color& bottom);
// A leafy tree with its trunk's foot at (x, y); size is about the crown's radius.
void Tree(Canvas& c, Random& random, float x, float y, float size, const Color& leaf, const Color& light,
          const Color& dark);
// A tall dark cedar (shrine woods).
void Cedar(Canvas& c, Random& random, float x, float y, float height, const Color& color);
// Grass blades leaning with the wind across the band from y0 to y1.
void Grass(Canvas& c, Random& random, float y0, float y1, int count, const Color& base, const Color& tip, float lean);
// Small flowers in a band.
void Flowers(Canvas& c, Random& random, float y0, float y1, int count, const Color& petal);
// Pale curved streaks of wind.
void WindStreaks(Canvas& c, Random& random, int count, float y0, float y1, float opacity);
// Leaves blown along the wind.
void FlyingLeaves(Canvas& c, Random& random, int count, float y0, float y1, const Color& color);
// A wind turbine with its foot at (x, y).
void WindTurbine(Canvas& c, float x, float y, float height, float angle, const Color& color);
// A house front: wall rectangle and a tiled roof; window lit or not.
void House(Canvas& c, float x, float y, float w, float h, const Color& wall, const Color& roof, bool lit);
// A wooden utility pole with its foot at (x, y).
void Pole(Canvas& c, float x, float y, float height, const Color& color);
// A sagging wire between two points.
void Wire(Canvas& c, Point a, Point b, float sag, const Color& color);
// A shrine gate whose posts stand on y, centred on x.
void Torii(Canvas& c, float x, float y, float width, float height, const Color& color);
void StoneLantern(Canvas& c, float x, float y, float height, const Color& stone, bool lit);
// A paper lantern hanging from (x, y).
void PaperLantern(Canvas& c, float x, float y, float size, const Color& paper, bool lit);
// Twinkling stars over the band from y0 to y1.
void Stars(Canvas& c, Random& random, int count, float y0, float y1);
// Horizontal glints on water in the band from y0 to y1 around x.
void WaterGlints(Canvas& c, Random& random, float x, float y0, float y1, float spread, const Color& color);
// A glass wind chime hanging from (x, y).
void WindChime(Canvas& c, float x, float y, float size, float sway);

}  // namespace demogen
