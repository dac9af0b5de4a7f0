// A message box worked by the keys: the buttons of each style, the default button's focus,
// Enter, Escape, Tab and the arrows.
#include "platform/message_box_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/window.h"

namespace {

// Feeds keys to message box models and checks the answers, with no window involved. The style
// flags fix the buttons, the button that starts with the focus and the answer to Escape. Key
// either moves the focus and returns 0, or returns the id of the button that was pressed.
TEST(MessageBoxModel, EachStyleHasItsButtonsFocusAndEscapeAnswer) {
  struct Case {
    uint32_t style;
    std::vector<std::string> labels;
    size_t focus;
    int enter, escape;
  };
  const Case cases[] = {
      {plat::kMbOk, {"OK"}, 0, plat::kIdOk, plat::kIdOk},
      {plat::kMbOk | plat::kMbIconError, {"OK"}, 0, plat::kIdOk, plat::kIdOk},
      {plat::kMbYesNo, {"はい", "いいえ"}, 0, plat::kIdYes, plat::kIdNo},
      {plat::kMbYesNo | plat::kMbIconQuestion | plat::kMbDefButton2, {"はい", "いいえ"}, 1, plat::kIdNo, plat::kIdNo},
      {plat::kMbOkCancel, {"OK", "キャンセル"}, 0, plat::kIdOk, plat::kIdCancel},
      {plat::kMbOkCancel | plat::kMbDefButton2, {"OK", "キャンセル"}, 1, plat::kIdCancel, plat::kIdCancel},
  };
  for (const Case& c : cases) {
    plat::MessageBoxModel box(c.style);
    std::vector<std::string> labels;
    for (const plat::MessageBoxButton& b : box.buttons()) labels.push_back(b.label);
    EXPECT_EQ(labels, c.labels) << std::hex << c.style;
    EXPECT_EQ(box.focus(), c.focus) << std::hex << c.style;
    // Enter answers with the focused button, so Yes/No with kMbDefButton2 gives kIdNo. The answer
    // does not close the model, which still takes the Escape below.
    EXPECT_EQ(box.Key(plat::kVkReturn, false), c.enter) << std::hex << c.style;
    // Escape ignores the focus: plain Yes/No has it on Yes and still answers No. A lone OK button
    // answers OK.
    EXPECT_EQ(box.Key(plat::kVkEscape, false), c.escape) << std::hex << c.style;
    EXPECT_EQ(box.GiveWayAnswer(), c.escape);
  }
}

// The quit question: No has the focus; the keys move it to Yes and back.
TEST(MessageBoxModel, TabAndTheArrowsMoveTheFocusAndEnterPressesIt) {
  struct Step {
    uint16_t vk;
    bool shift;
    size_t focus;
  };
  // The focus starts at 1 and wraps at both ends: Tab goes from 1 to 0, and Left from 0 to 1. A
  // letter leaves it alone.
  const Step steps[] = {
      {plat::kVkTab, false, 0},   {plat::kVkTab, false, 1},   {plat::kVkTab, true, 0},
      {plat::kVkRight, false, 1}, {plat::kVkRight, false, 0}, {plat::kVkLeft, false, 1},
      {plat::kVkUp, false, 0},    {plat::kVkDown, false, 1},  {'A', false, 1},
  };
  plat::MessageBoxModel box(plat::kMbYesNo | plat::kMbIconQuestion | plat::kMbDefButton2);
  for (const Step& s : steps) {
    EXPECT_EQ(box.Key(s.vk, s.shift), 0);
    EXPECT_EQ(box.focus(), s.focus) << s.vk;
  }
  // The steps end with the focus on 1, so Left brings it to Yes at 0 before Enter and Space press
  // it.
  box.Key(plat::kVkLeft, false);
  EXPECT_EQ(box.Key(plat::kVkReturn, false), plat::kIdYes);
  EXPECT_EQ(box.Key(plat::kVkSpace, false), plat::kIdYes);
  box.Focus(1);
  EXPECT_EQ(box.Key(plat::kVkSpace, false), plat::kIdNo);
  box.Focus(5);  // no such button: the focus stays
  EXPECT_EQ(box.focus(), 1u);
}

}  // namespace
