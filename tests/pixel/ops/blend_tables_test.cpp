// The shared blend tables against their closed forms, and the over-weight entries that the
// double-precision order of steps leaves one below the exact quotient.
#include "pixel/ops/blend_tables.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "pixel/ops/pixel_ops.h"
#include "pixel_fixtures.h"

namespace {

using namespace pixtest;

// The tables as every program has them once the library is set up.
class BlendTables : public ::testing::Test {
 protected:
  void SetUp() override { SetUpPixelLibrary(); }
};

TEST_F(BlendTables, EveryTableMatchesItsClosedForm) {
  for (uint32_t k = 0; k < 256; ++k) EXPECT_EQ(ByteReplicateTable[k], k * 0x01010101u);
  // The 1792 values tried match ClampTable's indices 0 to 1791, with -768 at the low end and 1023
  // at the high.
  for (int i = -768; i < 1024; ++i) ASSERT_EQ(ClampByte(i), i < 0 ? 0 : i > 255 ? 255 : i) << i;
  EXPECT_EQ(ClampTable[0], 0);
  EXPECT_EQ(ClampTable[1791], 255);
  for (uint32_t a = 0; a < 256; ++a) {
    for (int lane = 0; lane < 3; ++lane) {
      EXPECT_EQ(WeightTable[a].lane[lane], RefWeight(a));
      EXPECT_EQ(DeadZoneWeightTable[a].lane[lane], a < 3 ? 0u : a + 1);
    }
    // With 0 in lane 3, a four-lane multiply by an entry gives 0 there.
    EXPECT_EQ(WeightTable[a].lane[3], 0);
    EXPECT_EQ(DeadZoneWeightTable[a].lane[3], 0);
    for (uint32_t v = 0; v < 256; ++v) {
      ASSERT_EQ(MulTable[a][v], RefMul(a, v));
      ASSERT_EQ(OverAlphaTable[a][v], a + v * (255 - a) / 255);
    }
  }
}

TEST_F(BlendTables, KnownEntries) {
  EXPECT_EQ(MulTable[128][128], 64);
  // The product over 255 goes to the nearest value: 128 / 255 is just over a half and gives 1, 127
  // / 255 just under and gives 0.
  EXPECT_EQ(MulTable[1][128], 1);
  EXPECT_EQ(MulTable[1][127], 0);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(MulTable[255][v], v);
  EXPECT_EQ(WeightTable[1].lane[0], 2);
  EXPECT_EQ(WeightTable[255].lane[0], 256);
  EXPECT_EQ(DeadZoneWeightTable[2].lane[0], 0);
  EXPECT_EQ(DeadZoneWeightTable[3].lane[0], 4);
  EXPECT_EQ(OverWeightTable[128][128], 170);
  // 64 * 255 / (64 + 64 - 64 * 64 / 255) is about 145.8, and the entry is cut down, not rounded.
  EXPECT_EQ(OverWeightTable[64][64], 145);
  EXPECT_EQ(OverWeightTable[1][1], 127);
  EXPECT_EQ(OverAlphaTable[128][64], 159);
  for (int s = 0; s < 256; ++s) {
    EXPECT_EQ(OverWeightTable[0][s], 255);
    EXPECT_EQ(OverAlphaTable[0][s], s);
    EXPECT_EQ(OverAlphaTable[255][s], 255);
  }
  // Row 0 is left out because an empty destination has weight 255 even at source alpha 0, where
  // the quotient would be 0 over 0.
  for (int d = 1; d < 256; ++d) {
    EXPECT_EQ(OverWeightTable[d][0], 0);
    EXPECT_EQ(OverWeightTable[d][255], 255);
  }
}

// The double steps leave exactly 29 entries one below the exact quotient; stored pictures
// depend on them.
TEST_F(BlendTables, OverWeightKeepsItsEntriesOneBelowTheQuotient) {
  std::vector<std::pair<int, int>> low;
  for (int d = 0; d < 256; ++d) {
    for (int s = 0; s < 256; ++s) {
      uint32_t exact = ExactOverWeight(d, s);
      uint32_t got = OverWeightTable[d][s];
      // Written as got + 1 so that an exact value of 0 cannot wrap round as exact - 1 would.
      ASSERT_TRUE(got == exact || got + 1 == exact) << d << " " << s;
      if (got != exact) low.emplace_back(d, s);
    }
  }
  EXPECT_EQ(low.size(), 29u);
  // Over an opaque destination the quotient is 33 * 255 / 255 = 33, but the table has 32. For (51,
  // 30) the union is 51 + 30 - 6 = 75, and 30 * 255 / 75 = 102 becomes 101.
  EXPECT_EQ(OverWeightTable[255][33], 32);
  EXPECT_EQ(OverWeightTable[51][30], 101);
  EXPECT_NE(std::find(low.begin(), low.end(), std::pair(255, 33)), low.end());
  EXPECT_NE(std::find(low.begin(), low.end(), std::pair(51, 30)), low.end());
}

TEST_F(BlendTables, BuildingAgainChangesNothing) {
  std::vector<uint8_t> before(&OverWeightTable[0][0], &OverWeightTable[0][0] + 65536);
  BuildBlendTables();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), &OverWeightTable[0][0]));
}

}  // namespace
