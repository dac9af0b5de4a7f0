// The three screens outside the story: the brand logo at start, the title screen of every run
// that does not load, and the ending picture.
#pragma once

#include <cstdint>

void BrandScreen();
// 1 a new game, -1 the title again, 2 + slot load that slot.
int32_t TitleScreen();
void EndingScreen();
