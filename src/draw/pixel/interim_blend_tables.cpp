// Builds the blitter's blend tables once, with the over-weight table in double precision in
// the fixed order of steps that gives its exact entries.
#include "draw/pixel/interim_blend_tables.h"

namespace {

struct Storage {
  uint16_t weight[256][4];
  uint8_t mul[256][256];
  uint8_t over_weight[256][256];
  uint8_t over_alpha[256][256];
  BlitterTables view;

  Storage() {
    for (int a = 0; a < 256; ++a) {
      uint16_t w = a == 0 ? 0 : uint16_t(a + 1);
      weight[a][0] = weight[a][1] = weight[a][2] = w;
      weight[a][3] = 0;
      for (int v = 0; v < 256; ++v) mul[a][v] = uint8_t((a * v + 127) / 255);
    }
    const double k = 1.0 / 255.0;
    for (int s = 0; s < 256; ++s) over_weight[0][s] = 255;
    for (int d = 1; d < 256; ++d) {
      for (int s = 0; s < 256; ++s) {
        double dd = d * k, ss = s * k;
        double q = ss / dd;
        double v = q / ((1.0 - ss) + q);
        double e = 255.0 * v;
        over_weight[d][s] = e >= 255.0 ? 255 : uint8_t(int(e));
      }
    }
    for (int d = 0; d < 256; ++d)
      for (int s = 0; s < 256; ++s) over_alpha[d][s] = uint8_t(d + (s * (255 - d)) / 255);
    view = {weight, mul, over_weight, over_alpha};
  }
};

}  // namespace

const BlitterTables& GetBlitterTables() {
  static const Storage storage;
  return storage.view;
}
