// Building the lookup tables and detecting MMX.
#include "blit16/blit_tables.h"

#include "platform/cpu.h"

// Fills the level tables and the colour-spreading table that the blit rules index, and holds the
// MMX switch. Everything is zero until InitBlitTables runs, so it must precede any blit, MMX ones
// included, whose row tails use the tables.
uint8_t SubTable[33][1024];
uint8_t AddTable[65][1024];
uint8_t BlendTable[33][1024];
uint32_t SpreadTable[32768];

int g_mmxPresent = 0;
int g_useMmx = 0;

namespace {

// Every product and sum below is exact in double, so truncation gives the integer formulas.
uint8_t Clamp31(double v) {
  int i = int(v);  // truncation towards zero
  if (i < 0) return 0;
  if (i > 31) return 31;
  return uint8_t(i);
}

}  // namespace

void InitBlitTables() {
  for (int L = 0; L <= 32; ++L) {
    for (int s = 0; s < 32; ++s) {
      for (int d = 0; d < 32; ++d) BlendTable[L][s * 32 + d] = Clamp31(d * (1.0 - L / 32.0) + s * (L / 32.0));
    }
  }
  for (int L = 0; L <= 64; ++L) {
    double b = (L - 32) / 32.0;
    for (int s = 0; s < 32; ++s) {
      for (int d = 0; d < 32; ++d) {
        // Above 32 the destination drops out: L = 48, s = 10 gives 5 + 15.5, stored as 20 for
        // every d, so brightness lookups can pass d = 0.
        AddTable[L][s * 32 + d] = L <= 32 ? Clamp31(d + s * (L / 32.0)) : Clamp31(s * (1.0 - b) + 31 * b);
      }
    }
  }
  for (int L = 0; L <= 32; ++L) {
    for (int s = 0; s < 32; ++s) {
      for (int d = 0; d < 32; ++d) SubTable[L][s * 32 + d] = Clamp31(d - s * (L / 32.0));
    }
  }
  // Five free bits above each field let Pair shift the source up by 5 without overlap.
  for (uint32_t v = 0; v < 32768; ++v) SpreadTable[v] = ((v & 0x7C00) << 10) | ((v & 0x03E0) << 5) | (v & 0x001F);
  g_mmxPresent = g_useMmx = DetectMmx();
}

void InitBlitTablesEntry() { InitBlitTables(); }

int DetectMmx() { return plat::GetCpuFeatures().mmx ? 1 : 0; }

// Ignored before InitBlitTables, which also overwrites any earlier choice.
void SetUseMmx(int on) {
  if (g_mmxPresent) g_useMmx = on;
}
