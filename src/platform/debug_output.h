// Debug output: the engine's diagnostic lines (to stderr when QUORAL_DEBUG is set).
#pragma once

#include <string_view>

namespace plat {

// Writes text as given (the engine's lines carry their own "\n"). Safe from any thread.
// Headless: always captured for tests (see headless.h); also echoed when QUORAL_DEBUG is set.
void DebugOutput(std::string_view text);

}  // namespace plat
