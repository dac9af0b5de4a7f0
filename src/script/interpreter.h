// The interpreter's globals: the page break last passed and the scene-replay flag.
#pragma once

#include <cstdint>

// The number of the last page break passed; save files store it.
extern int32_t CurrentPage;
// While non-zero, PST and PJP do nothing (0 throughout this game).
extern int32_t SceneReplayMode;
