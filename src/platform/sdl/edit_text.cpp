// The edit control's ImGui buffer.
#include "platform/sdl/edit_text.h"

#include <algorithm>
#include <string>

#include "platform/sjis.h"

namespace plat {

std::vector<char> EditTextBuffer(std::string_view cp932_text, int32_t limit) {
  constexpr size_t kMaxRoom = size_t(1) << 20;
  const std::string utf8 = Cp932ToUtf8(cp932_text);
  // A limit of 20 gives 60 bytes of room plus the terminator. A negative limit counts as 0, and a
  // text longer than the room still fits whole.
  const size_t room = std::min(3 * size_t(std::max(limit, 0)), kMaxRoom);
  std::vector<char> buffer(std::max(utf8.size(), room) + 1, '\0');
  std::copy(utf8.begin(), utf8.end(), buffer.begin());
  return buffer;
}

}  // namespace plat
