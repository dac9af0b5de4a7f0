// The settings file: the profile scanner, one-line edits and the keys' conversions.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/settings.h"
#include "fuzz/fuzz_support.h"
#include "platform/profile.h"

namespace {

const char* const kKeys[] = {"FullScreen", "DisplaySpeed",  "TextSkip1",  "TextSkip2",   "BaseColor",
                             "FontName",   "EnableVoice",   "EnableBgm",  "EnableSe",    "MainVolume",
                             "BgmVolume",  "VoiceVolume",   "SeVolume",   "SkipFrame",   "RefreshRate",
                             "SoundFreq",  "SoundPriority", "StreamSize", "MessageWait", "MessageSkip"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DrainLogsAfterInput drain;
  std::span<const uint8_t> text(data, size);
  plat::FindProfileValue(text, "QUORAL", "Options");

  // Every edit must be found again by the reader, whatever the text around it.
  std::vector<uint8_t> edited(text.begin(), text.end());
  for (const char* key : kKeys) {
    edited = plat::SetProfileValue(edited, "QUORAL", key, "v 1");
    auto back = plat::FindProfileValue(edited, "quoral", key);
    if (!back || *back != "v 1") __builtin_trap();
  }

  // The whole read, through a file as the program does it.
  static const std::string path = fuzz::ScratchPath("quoral.ini");
  if (fuzz::WriteScratchFile(path, {data, size})) {
    std::string line = "prog";
    ReadSettingsFile(path, line);
    if (std::memchr(g_game_settings.FontName, 0, sizeof g_game_settings.FontName) == nullptr) __builtin_trap();
    if (g_settings.SkipFrame < 0 || g_settings.StreamSize < 0 || g_settings.MessageWait < 0) __builtin_trap();
    if (MessageWaitForUse() > 3 || MessageSkipForUse() > 4 || StreamSizeForUse() > kMaxStreamSeconds) __builtin_trap();
    std::remove(path.c_str());
  }
  return 0;
}
