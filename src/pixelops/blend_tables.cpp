// Temporary: the tables the effects read, until the pixel-operation core's own file lands.
#include "pixelops/blend_tables.h"

WeightEntry WeightTable[256];
uint8_t MulTable[256][256];
uint8_t ClampTable[1792];

void BuildBlendTables() {
  for (int a = 0; a < 256; ++a) {
    uint16_t w = a ? uint16_t(a + 1) : 0;
    WeightTable[a] = {{w, w, w, 0}};
    for (int v = 0; v < 256; ++v) MulTable[a][v] = uint8_t((a * v + 127) / 255);
  }
  for (int i = -768; i < 1024; ++i) ClampTable[i + 768] = uint8_t(i < 0 ? 0 : i > 255 ? 255 : i);
}

namespace {
const int kBuilt = (BuildBlendTables(), 0);
}
