// The demo's shared colours: jade and mint greens, summer sky blues, warm evening tones, so
// that the interface, the scenes and the characters belong to one picture book.
#pragma once

#include "demogen/canvas.h"

namespace demogen {

inline const Color kMint = Rgb(0xBFE8D6);
inline const Color kLeafLight = Rgb(0xCFF2DF);
inline const Color kJade = Rgb(0x3E9C7E);
inline const Color kJadeDark = Rgb(0x1F5C4E);
inline const Color kInk = Rgb(0x173A3A);
inline const Color kSkyTop = Rgb(0x4F9EDB);
inline const Color kSkyHorizon = Rgb(0xCFEAF4);
inline const Color kCloud = Rgb(0xFFFFFF);
inline const Color kSunset = Rgb(0xF6A56B);
inline const Color kDusk = Rgb(0x5B4C86);
inline const Color kNight = Rgb(0x14203F);
inline const Color kGrass = Rgb(0x6DB35C);
inline const Color kGrassDark = Rgb(0x3E7F45);
inline const Color kWood = Rgb(0x8A5A3C);
inline const Color kShrineRed = Rgb(0xC8412E);

}  // namespace demogen
