// Inside the platform layer: the table each backend fills for time, debug output and boxes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/backend.h"

namespace plat {

struct Window;

struct SystemOps {
  uint32_t (*now_ms)();
  void (*sleep_ms)(uint32_t ms);
  void (*pace_frame)();
  void (*debug_output)(std::string_view text);
  int (*message_box)(Window* owner, std::string_view text, std::string_view caption, uint32_t style);
};

extern const SystemOps kSdlSystemOps;
extern const SystemOps kHeadlessSystemOps;

inline const SystemOps& SystemBackend() { return IsHeadless() ? kHeadlessSystemOps : kSdlSystemOps; }

// Both backends echo debug output to stderr when QUORAL_DEBUG is set.
bool DebugEchoEnabled();
void EchoDebugToStderr(std::string_view cp932_text);

}  // namespace plat
