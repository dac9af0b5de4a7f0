// The SDL backend's clock, frame pacing, debug output and message boxes.
#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/message_box.h"
#include "platform/sdl/main_window.h"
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

  bool second_default = (style & kMbDefButton2) != 0;
  const uint32_t enter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, escape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  SDL_MessageBoxButtonData buttons[2];
  int count = 1;
  switch (style & kMbButtonMask) {
    case kMbYesNo:
      buttons[0] = {second_default ? 0u : enter, kIdYes, "はい"};
      buttons[1] = {second_default ? enter : 0u, kIdNo, "いいえ"};
      count = 2;
      break;
    case kMbOkCancel:
      buttons[0] = {second_default ? 0u : enter, kIdOk, "OK"};
      buttons[1] = {escape | (second_default ? enter : 0u), kIdCancel, "キャンセル"};
      count = 2;
      break;
    default: buttons[0] = {enter | escape, kIdOk, "OK"};
  }
  uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
  switch (style & kMbIconMask) {
    case kMbIconError: flags = SDL_MESSAGEBOX_ERROR; break;
    case kMbIconWarning: flags = SDL_MESSAGEBOX_WARNING; break;
    default: break;
  }
  // An owned box sits over the game's window (the only SDL window there is).
  SDL_Window* parent = owner ? sdl::MainWindow().window : nullptr;
  SDL_MessageBoxData data{flags, parent, utf8_caption.c_str(), utf8_text.c_str(), count, buttons, nullptr};
  int answer = 0;
  int shown = SDL_ShowMessageBox(&data, &answer);
  sdl::ForgetInputTaps();
  if (shown != 0 || answer < 0) {
    // No display to show it on: say it on stderr and take the default.
    std::fprintf(stderr, "%s: %s\n", utf8_caption.c_str(), utf8_text.c_str());
    return fallback;
  }
  return answer;
}

}  // namespace

const SystemOps kSdlSystemOps = {SdlNowMs, SdlSleepMs, SdlPaceFrame, SdlDebugOutput, SdlMessageBox};

}  // namespace plat
