// The four blend tables the generated blitter reads (weights, multiplication, and the two
// tables of composing over destination alpha), built here from their formulas until the
// pixel operations' shared tables are available to this library.
#pragma once

#include <cstdint>

struct BlitterTables {
  const uint16_t (*weight)[4];        // 256 entries: B, G, R = 0 for a = 0, else a + 1; A = 0
  const uint8_t (*mul)[256];          // mul[a][v] = (a * v + 127) / 255
  const uint8_t (*over_weight)[256];  // [destination alpha][source alpha]
  const uint8_t (*over_alpha)[256];   // [destination alpha][source alpha]
};

// Built on the first call; read-only afterwards.
const BlitterTables& GetBlitterTables();
