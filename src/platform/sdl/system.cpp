// The SDL backend's clock, frame pacing, debug output and message boxes (drawn by the
// backend's own GUI, message_box.h).
#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/message_box.h"
#include "platform/sdl/message_box.h"
#include "platform/sjis.h"
#include "platform/system_ops.h"

namespace plat {
namespace {

uint32_t SdlNowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

void SdlSleepMs(uint32_t ms) {
  timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

// At most 60 paced frames a second, measured from the end of the previous wait.
void SdlPaceFrame() {
  static uint64_t next_ns = 0;
  constexpr uint64_t kFrameNs = 1000000000ull / 60;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t now = uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
  if (next_ns > now && next_ns - now <= kFrameNs) {
    uint64_t wait = next_ns - now;
    timespec w{time_t(wait / 1000000000ull), long(wait % 1000000000ull)};
    while (nanosleep(&w, &w) != 0) {
    }
    now = next_ns;
  }
  next_ns = now + kFrameNs;
}

void SdlDebugOutput(std::string_view text) {
  if (DebugEchoEnabled()) EchoDebugToStderr(text);
}

int SdlMessageBox(Window* owner, std::string_view text, std::string_view caption, uint32_t style) {
  std::string utf8_text = Cp932ToUtf8(text), utf8_caption = Cp932ToUtf8(caption);
  int fallback = DefaultMessageBoxAnswer(style);
  if (const char* env = std::getenv("QUORAL_AUTO_ANSWER"); env && *env && *env != '0') {
    // "yes": a question is answered Yes (an unattended run can confirm the close).
    int answer = std::string_view(env) == "yes" && (style & kMbButtonMask) == kMbYesNo ? kIdYes : fallback;
    std::fprintf(stderr, "[message box] %s: %s -> %d\n", utf8_caption.c_str(), utf8_text.c_str(), answer);
    return answer;
  }

  int answer = sdl::RunMessageBox(owner, text, caption, style);
  if (answer < 0) {
    // No display to show it on: say it on stderr and take the default.
    std::fprintf(stderr, "%s: %s\n", utf8_caption.c_str(), utf8_text.c_str());
    return fallback;
  }
  return answer;
}

}  // namespace

const SystemOps kSdlSystemOps = {SdlNowMs, SdlSleepMs, SdlPaceFrame, SdlDebugOutput, SdlMessageBox};

}  // namespace plat
