// The shared run state: the read-page bits (most significant bit first, nothing outside the
// 16384 pages) and when transitions are instant.
#include "game/game_state.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/settings.h"

namespace {

TEST(ReadPageBits, EachPageIsOneBitMostSignificantFirst) {
  // The byte is page / 8 and the bit is 0x80 >> (page % 8): page 8 gives byte 1, bit 0x80, and the
  // last page, 16383, gives byte 2047, bit 0x01.
  struct Case {
    int32_t page;
    size_t byte;
    uint8_t bit;
  } cases[] = {{0, 0, 0x80}, {1, 0, 0x40}, {7, 0, 0x01}, {8, 1, 0x80}, {16383, 2047, 0x01}};
  for (const Case& c : cases) {
    // Bits left by the previous case would break the exact byte match and the zero count below.
    ResetSystemData();
    EXPECT_EQ(IsPageRead(c.page), 0);
    SetPageRead(c.page);
    EXPECT_EQ(IsPageRead(c.page), 1);
    EXPECT_EQ(g_global_save.ReadPageBits[c.byte], c.bit) << c.page;
    // With 2047 of the 2048 bytes still zero, no other byte was touched.
    EXPECT_EQ(std::count(std::begin(g_global_save.ReadPageBits), std::end(g_global_save.ReadPageBits), 0), 2047);
  }
}

TEST(ReadPageBits, PagesOutsideTheBitsAreNeitherMarkedNorRead) {
  ResetSystemData();
  // With every bit set, a lookup that wrongly landed inside the array would return 1.
  std::fill(std::begin(g_global_save.ReadPageBits), std::end(g_global_save.ReadPageBits), uint8_t(0xFF));
  const GlobalSave before = g_global_save;
  // -1 / 8 truncates to 0 in C++, so without a range check -1 would reach byte 0; 16384 is the
  // first page past the end.
  for (int32_t page : {-1, -8, 16384, 16391, INT32_MAX, INT32_MIN}) {
    SetPageRead(page);
    EXPECT_EQ(IsPageRead(page), 0) << page;
  }
  EXPECT_TRUE(std::equal(std::begin(before.ReadPageBits), std::end(before.ReadPageBits),
                         std::begin(g_global_save.ReadPageBits)));
  // The bits are global, so the filled array must not reach later tests.
  ResetSystemData();
}

TEST(Transitions, AreInstantUnderTheFastDisplaySpeedOrWhileSkipping) {
  // Either condition is enough alone, and speed 2 shows that only the value 1 counts as fast.
  struct Case {
    uint8_t display_speed;
    int32_t skip_mode;
    bool instant;
  } cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {0, 2, true}, {2, 0, false}};
  for (const Case& c : cases) {
    g_game_settings.DisplaySpeed = c.display_speed;
    SkipMode = c.skip_mode;
    EXPECT_EQ(TransitionsInstant(), c.instant) << int(c.display_speed) << " " << c.skip_mode;
  }
  // Both globals outlive the test, so they go back to their defaults.
  g_game_settings = GameSettings{};
  SkipMode = 0;
}

}  // namespace
