// The scenes behind the characters, also painted under the event pictures and the screens.
#pragma once

#include <cstdint>

#include "demogen/canvas.h"

namespace demogen {

class Lettering;

// Each paints a whole 800 x 600 canvas.
void PaintHill(Canvas& c, uint32_t seed, bool evening);
void PaintStreet(Canvas& c, Lettering& lettering, uint32_t seed);
void PaintRoom(Canvas& c, uint32_t seed);
void PaintShrine(Canvas& c, uint32_t seed);
void PaintRiver(Canvas& c, uint32_t seed);

}  // namespace demogen
