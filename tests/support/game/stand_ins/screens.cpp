// Stand-in for the brand, title and ending screens until they are built: the title starts a
// new game at once.
#include "game/screens.h"

void BrandScreen() {}
int32_t TitleScreen() { return 1; }
void EndingScreen() {}
