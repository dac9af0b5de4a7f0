// The real backend's edit buffer: the whole text, and room for the whole limit.
#include "platform/sdl/edit_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sjis.h"

namespace {

TEST(EditText, TheBufferHoldsTheWholeTextAndRoomUpToTheLimit) {
  std::string kana;
  for (int i = 0; i < 600; ++i) kana += SJIS(u8"あ");  // 1200 bytes here, 1800 in UTF-8
  struct Case {
    const char* what;
    std::string text;
    int32_t limit;
    size_t room;  // bytes the player may type into, the terminating NUL not counted
  } cases[] = {
      {"the default limit", std::string(3000, 'a'), 30000, 90000},
      {"a long Japanese name", kana, 1200, 3600},
      {"a text longer than its limit", std::string(40, 'b'), 10, 40},
      {"no limit to speak of", "c", 0x7FFFFFFE, size_t(1) << 20},
      {"an empty edit", "", 5, 15},
  };
  for (const Case& c : cases) {
    std::vector<char> buffer = plat::EditTextBuffer(c.text, c.limit);
    ASSERT_EQ(buffer.size(), c.room + 1) << c.what;
    EXPECT_EQ(std::string(buffer.data()), plat::Cp932ToUtf8(c.text)) << c.what;
  }
}

}  // namespace
