// The text buffer the real backend hands Dear ImGui for an edit control: the control's text in
// UTF-8, with room for as much as the control's byte limit lets the player type.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace plat {

// The buffer holds the whole text (never cut) and room up to the limit: a Shift-JIS byte
// becomes at most three UTF-8 bytes. The room stops at a megabyte, whatever the limit.
std::vector<char> EditTextBuffer(std::string_view cp932_text, int32_t limit);

}  // namespace plat
