// One log of platform calls, shared by every headless piece, that tests assert on.
// Each entry is "piece: detail", e.g. "msgbox: Yes/No 'Quit?' -> Yes".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Records one call (headless backend only; the SDL backend records nothing).
void LogCall(std::string_view piece, std::string_view detail);

// The entries recorded so far, oldest first; Take also empties the log.
std::vector<std::string> PeekCallLog();
std::vector<std::string> TakeCallLog();

}  // namespace plat
