// Shared helpers of the script tests: CP932 fixtures from UTF-8 text, token and node dumps.
#pragma once

#include <string>
#include <string_view>

#include "script/script_state.h"

namespace script_test {

// The CP932 bytes of UTF-8 fixture text.
std::string Sjis(std::string_view utf8);
std::string Sjis(std::u8string_view utf8);

// The tokens of text, one per entry "NAME[(value)]@line", joined by spaces. Values are
// shown as UTF-8, line ends in them as a backslash and n.
std::string LexDump(std::string_view cp932);

// The compiled nodes, one line per node: "type op line page [arg|arg]".
std::string NodeDump(const ScriptStateGroup& group);

}  // namespace script_test
