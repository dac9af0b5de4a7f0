// Filling the shared blend tables. The over-weight table is computed in double in a fixed order
// of steps (no contraction), which leaves some entries one below the exact quotient; stored
// pictures were composed with those values, so they are kept.
#include "pixel/ops/blend_tables.h"

WeightEntry WeightTable[256];
WeightEntry DeadZoneWeightTable[256];
uint8_t MulTable[256][256];
uint8_t OverWeightTable[256][256];
uint8_t OverAlphaTable[256][256];
uint8_t ClampTable[1792];
uint32_t ByteReplicateTable[256];

namespace {

// Each step is one separately rounded double operation (the build never contracts them).
int OverWeight(int d, int s) {
  const double k = 1.0 / 255.0;
  const double dd = double(d) * k;
  const double ss = double(s) * k;
  const double q = ss / dd;
  const double one_minus = 1.0 - ss;
  const double denom = one_minus + q;
  const double v = q / denom;
  const double scaled = 255.0 * v;
  int entry = int(scaled);  // truncation toward zero
  return entry >= 255 ? 255 : entry;
}

}  // namespace

void BuildBlendTables() {
  for (uint32_t k = 0; k < 256; ++k) ByteReplicateTable[k] = k * 0x01010101u;
  for (int i = -768; i < 1024; ++i) ClampTable[i + kClampTableOffset] = uint8_t(i < 0 ? 0 : i > 255 ? 255 : i);
  for (int a = 0; a < 256; ++a) {
    uint16_t w = uint16_t(a == 0 ? 0 : a + 1);
    WeightTable[a] = {{w, w, w, 0}};
    uint16_t dz = uint16_t(a < 3 ? 0 : a + 1);
    DeadZoneWeightTable[a] = {{dz, dz, dz, 0}};
  }
  for (int a = 0; a < 256; ++a)
    for (int v = 0; v < 256; ++v) MulTable[a][v] = uint8_t((a * v + 127) / 255);
  for (int s = 0; s < 256; ++s) OverWeightTable[0][s] = 255;
  for (int d = 1; d < 256; ++d)
    for (int s = 0; s < 256; ++s) OverWeightTable[d][s] = uint8_t(OverWeight(d, s));
  for (int d = 0; d < 256; ++d)
    for (int s = 0; s < 256; ++s) OverAlphaTable[d][s] = uint8_t(d + (s * (255 - d)) / 255);
}
