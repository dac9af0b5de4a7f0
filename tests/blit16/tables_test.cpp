// The lookup tables against their integer formulas and spot values, the dispatch tables and
// the MMX switch.
#include <gtest/gtest.h>

#include "blit16/blit_routines.h"
#include "blit16/blit_tables.h"
#include "platform/cpu.h"

namespace {

// Rounds toward minus infinity, where plain division truncates toward zero: -1 gives -((1 + 31) /
// 32) = -1, not 0.
int FloorDiv32(int x) { return x >= 0 ? x / 32 : -((-x + 31) / 32); }

class Blit16Tables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBlitTables(); }
  // The override goes first, so that the rebuild sets the MMX flags from the real processor again
  // for the next test.
  void TearDown() override {
    plat::ClearCpuFeatureOverride();
    InitBlitTables();
  }
};

TEST_F(Blit16Tables, LevelTablesMatchTheirFormulas) {
  for (int L = 0; L <= 64; ++L) {
    for (int s = 0; s < 32; ++s) {
      for (int d = 0; d < 32; ++d) {
        int i = s * 32 + d;
        // Above level 32 the destination drops out and the source fades to full: L 48 with s 0
        // gives 31 * 16 / 32 = 15 for every d.
        int add = L <= 32 ? std::min(31, FloorDiv32(32 * d + s * L)) : FloorDiv32(s * (64 - L) + 31 * (L - 32));
        ASSERT_EQ(AddTable[L][i], add) << L << " " << s << " " << d;
        if (L > 32) continue;
        ASSERT_EQ(SubTable[L][i], std::max(0, FloorDiv32(32 * d - s * L))) << L << " " << s << " " << d;
        ASSERT_EQ(BlendTable[L][i], FloorDiv32(s * L + d * (32 - L))) << L << " " << s << " " << d;
      }
    }
  }
  for (uint32_t v = 0; v < 32768; ++v) {
    // Red moves up by ten bits and green by five, which leaves five clear bits above blue and
    // above green: 0x4210, 16 in each channel, becomes 0x01004010.
    uint32_t r = v >> 10 & 31, g = v >> 5 & 31, b = v & 31;
    ASSERT_EQ(SpreadTable[v], r << 20 | g << 10 | b) << v;
  }
}

TEST_F(Blit16Tables, SpotValues) {
  auto at = [](auto& table, int L, int s, int d) { return int(table[L][s * 32 + d]); };
  EXPECT_EQ(at(BlendTable, 16, 31, 0), 15);
  EXPECT_EQ(at(AddTable, 16, 31, 0), 15);
  EXPECT_EQ(at(AddTable, 32, 31, 31), 31);
  EXPECT_EQ(at(SubTable, 16, 31, 31), 15);
  EXPECT_EQ(at(SubTable, 32, 31, 31), 0);
  // 32 * 0 - 1 * 16 is negative, so the clamp at 0 decides.
  EXPECT_EQ(at(SubTable, 16, 1, 0), 0);
  for (int s = 0; s < 32; ++s) {
    for (int d = 0; d < 32; ++d) {
      EXPECT_EQ(at(BlendTable, 32, s, d), s);
      EXPECT_EQ(at(BlendTable, 0, s, d), d);
      EXPECT_EQ(at(AddTable, 64, s, d), 31);
    }
  }
  for (int d = 0; d < 32; ++d) {
    EXPECT_EQ(at(AddTable, 33, 0, d), 0);
    EXPECT_EQ(at(AddTable, 33, 31, d), 31);
    EXPECT_EQ(at(AddTable, 48, 0, d), 15);
  }
  EXPECT_EQ(SpreadTable[0x7FFF], 0x01F07C1Fu);
  EXPECT_EQ(SpreadTable[0x4210], 0x01004010u);
  EXPECT_EQ(SpreadTable[0x7C00], 0x01F00000u);
}

TEST_F(Blit16Tables, DispatchTablesHoldEachVariantsRoutinesByIndex) {
  EXPECT_EQ(g_blitRoutines[0], &Blit16_Copy_MarkSrc);
  EXPECT_EQ(g_blitRoutinesMmx[61], &Blit16Mmx_AndColour_MarkInvert);
  // The index is a row of sixteen times 16 plus a column; 61 above is row 3, column 13, the last
  // filled slot.
  EXPECT_EQ(g_blitRoutines[1 * 16 + 5], &Blit16_MaskFade_MarkClear);
  EXPECT_EQ(g_blitRoutinesMmx[2 * 16 + 12], &Blit16Mmx_BlendOntoColour_MarkSet);
  EXPECT_EQ(g_blitRoutinesMmx[3 * 16 + 1], &Blit16Mmx_Brightness_MarkInvert);
  for (int i = 0; i < 64; ++i) {
    bool none = i % 16 >= 14;
    EXPECT_EQ(g_blitRoutines[i] == nullptr, none) << i;
    EXPECT_EQ(g_blitRoutinesMmx[i] == nullptr, none) << i;
    if (none) continue;
    EXPECT_NE(g_blitRoutines[i], g_blitRoutinesMmx[i]) << i;
    // An empty slot among the earlier ones does no harm here, since entry i is known not to be
    // null.
    for (int j = 0; j < i; ++j) {
      EXPECT_NE(g_blitRoutines[i], g_blitRoutines[j]) << i << " " << j;
    }
  }
}

TEST_F(Blit16Tables, MmxFollowsTheProcessorAndTheSwitch) {
  InitBlitTablesEntry();
  EXPECT_EQ(DetectMmx(), plat::GetCpuFeatures().mmx ? 1 : 0);
  EXPECT_EQ(g_mmxPresent, DetectMmx());
  EXPECT_EQ(g_useMmx, DetectMmx());

  plat::SetCpuFeatureOverride({.mmx = true, .sse2 = true});
  InitBlitTables();
  EXPECT_EQ(g_mmxPresent, 1);
  EXPECT_EQ(g_useMmx, 1);
  SetUseMmx(0);  // the M option
  EXPECT_EQ(g_useMmx, 0);
  SetUseMmx(1);
  EXPECT_EQ(g_useMmx, 1);

  // An empty override is not a cleared one: it stands for a processor without MMX, whatever the
  // real one has.
  plat::SetCpuFeatureOverride({});
  InitBlitTables();
  EXPECT_EQ(DetectMmx(), 0);
  EXPECT_EQ(g_mmxPresent, 0);
  EXPECT_EQ(g_useMmx, 0);
  // Asking for MMX on a processor without it must leave the switch off.
  SetUseMmx(1);
  EXPECT_EQ(g_useMmx, 0);
}

}  // namespace
