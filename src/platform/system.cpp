// Time, debug output and message boxes: forwarded to the active backend.
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "platform/system_ops.h"
#include "platform/time.h"

namespace plat {

// Forwards each call to the function table SystemBackend picks at that moment, and adds helpers
// that need no backend: the default answer of a message box and the echo of debug text to stderr.
uint32_t NowMs() { return SystemBackend().now_ms(); }
void SleepMs(uint32_t ms) { SystemBackend().sleep_ms(ms); }
void PaceFrame() { SystemBackend().pace_frame(); }
void DebugOutput(std::string_view text) { SystemBackend().debug_output(text); }

int ShowMessageBox(Window* owner, std::string_view text, std::string_view caption, uint32_t style) {
  return SystemBackend().message_box(owner, text, caption, style);
}

// The second-button flag counts only for the two-button styles here: kMbYesNo with it gives kIdNo,
// without it kIdYes.
int DefaultMessageBoxAnswer(uint32_t style) {
  bool second = (style & kMbDefButton2) != 0;
  switch (style & kMbButtonMask) {
    case kMbYesNo: return second ? kIdNo : kIdYes;
    case kMbOkCancel: return second ? kIdCancel : kIdOk;
    default: return kIdOk;
  }
}

bool DebugEchoEnabled() {
  // Read once, at the first call. Unset, empty or starting with 0 means off.
  static const bool enabled = [] {
    const char* env = std::getenv("QUORAL_DEBUG");
    return env && *env && *env != '0';
  }();
  return enabled;
}

void EchoDebugToStderr(std::string_view cp932_text) {
  static std::mutex mutex;  // keeps lines of two threads apart
  // Converted before locking, so threads wait only for the write.
  std::string utf8 = Cp932ToUtf8(cp932_text);
  std::lock_guard lock(mutex);
  ssize_t ignored = ::write(STDERR_FILENO, utf8.data(), utf8.size());
  (void)ignored;
}

}  // namespace plat
