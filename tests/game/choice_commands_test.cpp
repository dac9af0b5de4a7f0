// The choices and the turn screen: where choices stand and where the mouse picks them, the
// turn card's label.
#include "game/choice_commands.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "platform/sjis.h"

namespace {

TEST(ChoiceLayout, TextPlaceAndHitRectangleFollowTheTextWidth) {
  struct Case {
    size_t bytes;
    int32_t index;
    ChoiceRow expected;
  };
  const Case cases[] = {
      // Short texts are picked over the fixed band, whatever their width.
      {0, 0, {360, 0, 0, {192, 148, 608, 188}}},
      {2, 0, {344, 0, 32, {192, 148, 608, 188}}},
      {25, 1, {160, 42, 400, {192, 190, 608, 230}}},
      // From 416 pixels on, over the text itself.
      {26, 2, {152, 84, 416, {192, 232, 608, 272}}},
      {27, 0, {144, 0, 432, {184, 148, 616, 188}}},
      {40, 1, {40, 42, 640, {80, 190, 720, 230}}},
      {45, 2, {0, 84, 720, {40, 232, 760, 272}}},
      // Wider than the panel: centred and cut off, picked up to the screen's edges only.
      {47, 0, {-16, 0, 752, {24, 148, 776, 188}}},
      {50, 0, {-40, 0, 800, {0, 148, 800, 188}}},
      {60, 1, {-120, 42, 960, {0, 190, 800, 230}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes, choice " << c.index);
    const ChoiceRow row = LayoutChoice(c.bytes, c.index);
    EXPECT_EQ(row.x, c.expected.x);
    EXPECT_EQ(row.y, c.expected.y);
    EXPECT_EQ(row.width, c.expected.width);
    EXPECT_EQ(row.hit, c.expected.hit);
  }
}

TEST(ChoiceLayout, AnyTextLengthStaysInRange) {
  for (size_t bytes : {size_t(INT32_MAX), size_t(INT32_MAX) * 4, SIZE_MAX}) {
    const ChoiceRow row = LayoutChoice(bytes, 2);
    EXPECT_GT(row.width, 0);
    EXPECT_LT(row.x, 0);
    EXPECT_EQ(row.hit, (Rect{0, 232, 800, 272}));
  }
}

TEST(TurnLabel, NextTurnRightAlignedInTwoPlacesForAnyValue) {
  struct Case {
    int32_t turn;
    const char8_t* expected;
  };
  const Case cases[] = {
      {2, u8"ターン 3"},
      {0, u8"ターン 1"},
      {8, u8"ターン 9"},
      {9, u8"ターン10"},
      {99, u8"ターン100"},
      {-1, u8"ターン 0"},
      {-2, u8"ターン-1"},
      {INT32_MAX, u8"ターン2147483648"},
      {INT32_MIN, u8"ターン-2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    EXPECT_EQ(TurnLabel(c.turn), plat::Utf8ToCp932(c.expected));
  }
}

}  // namespace
