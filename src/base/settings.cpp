// The process-wide settings and the settings file "quoral.ini": the keys, their defaults,
// conversions and write-back forms.
#include "base/settings.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/profile.h"
#include "platform/sjis.h"

GameSettings g_game_settings;
ProcessSettings g_settings;
ProgramOptions g_options;
SettingsProviders g_settings_providers;

namespace {

constexpr const char* kSection = "QUORAL";

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads one signed number the way "%d" does at pos (white space first); false when there is
// no digit. Digits wrap modulo 2^32 like ClassicAtoi.
bool ScanNumber(std::string_view text, size_t& pos, int32_t& out) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  bool negative = false;
  // The sign is consumed even when no digit follows; the scan then fails with pos already moved.
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return false;
  // Unsigned accumulation makes the wrap well defined: "4294967297" gives 1. Negation below is
  // done in unsigned arithmetic for the same reason.
  uint32_t value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') value = value * 10u + uint32_t(text[pos++] - '0');
  out = int32_t(negative ? 0u - value : value);
  return true;
}

// The value of key, or its default when the key is missing or empty.
std::string ReadValue(std::string_view path, const char* key, const char* default_text) {
  std::string value = plat::GetProfileString(path, kSection, key, default_text, 255);
  return value.empty() ? std::string(default_text) : value;
}

// The default stands in only for a missing or empty value. Text without a leading number, such as
// "abc", reads as 0.
int32_t ReadNumber(std::string_view path, const char* key, const char* default_text) {
  return ClassicAtoi(ReadValue(path, key, default_text));
}

// atoi; a negative number gives the key's default.
int32_t ReadNonNegative(std::string_view path, const char* key, int32_t default_value) {
  // The default is passed as text so that a missing key takes the same conversion path as a stored
  // one.
  std::string default_text = std::to_string(default_value);
  int32_t v = ReadNumber(path, key, default_text.c_str());
  return v < 0 ? default_value : v;
}

// Only the low 8 bits are kept: 256 reads as 0 and -1 as 255.
uint8_t ReadByte(std::string_view path, const char* key, const char* default_text) {
  return uint8_t(ReadNumber(path, key, default_text));
}

// Negative numbers become 0 here, not the key's default as in ReadNonNegative. The sign test comes
// before the narrowing, because afterwards -1 would look like 255.
uint8_t ReadNonNegativeByte(std::string_view path, const char* key, const char* default_text) {
  int32_t v = ReadNumber(path, key, default_text);
  return uint8_t(v < 0 ? 0 : v);
}

// Any nonzero value is written as "1", so a stored 3 comes back as 1 at the next read.
const char* Flag(int v) { return v ? "1" : "0"; }

// The settings as the last read left them, before anyone changed them.
GameSettings g_game_settings_read;
// This pair is the baseline for SettingsChangedSinceRead. Only ReadSettingsFile assigns it, after
// all its conversions.
ProcessSettings g_settings_read;

// Every key except "Options" with the text it is written back as; with providers, the values
// the higher layers hold now take the place of the stored ones.
std::vector<plat::ProfileEntry> Entries(const GameSettings& gs, const ProcessSettings& s, bool providers) {
  const SettingsProviders& p = g_settings_providers;
  auto num = [](int32_t v) { return std::to_string(v); };
  // Each provider is optional and is tested before it is called. With providers false the result
  // depends on the two records alone, which the baseline needs.
  bool full_screen = providers && p.display_full_screen ? p.display_full_screen() : gs.FullScreen != 0;
  int32_t wait = providers && p.message_wait_index ? p.message_wait_index() : s.MessageWait;
  int32_t skip = providers && p.message_skip_index ? p.message_skip_index() : s.MessageSkip;
  std::string color =
      num(gs.BaseColor[0]) + "," + num(gs.BaseColor[1]) + "," + num(gs.BaseColor[2]) + "," + num(gs.BaseColor[3]);
  // The order matters twice: it is the order handed to the file writer, and
  // SettingsChangedSinceRead compares two such vectors position by position without looking at the
  // keys.
  return {
      {"FullScreen", Flag(full_screen)},
      {"DisplaySpeed", Flag(gs.DisplaySpeed)},
      {"TextSkip1", Flag(gs.TextSkip1)},
      {"TextSkip2", Flag(gs.TextSkip2)},
      {"BaseColor", color},
      {"FontName", std::string(gs.FontName, strnlen(gs.FontName, sizeof gs.FontName - 1))},
      {"EnableVoice", num(gs.EnableVoice)},
      {"EnableBgm", num(gs.EnableBgm)},
      {"EnableSe", num(gs.EnableSe)},
      {"MainVolume", num(gs.MainVolume)},
      {"BgmVolume", num(gs.BgmVolume)},
      {"VoiceVolume", num(gs.VoiceVolume)},
      {"SeVolume", num(gs.SeVolume)},
      {"SkipFrame", num(s.SkipFrame)},
      {"RefreshRate", num(s.RefreshRate)},
      {"SoundFreq", num(s.SoundFreq)},
      {"SoundPriority", num(s.SoundPriority)},
      {"StreamSize", num(s.StreamSize)},
      {"MessageWait", num(wait)},
      {"MessageSkip", num(skip)},
  };
}

}  // namespace

// Text after the number is ignored, so "12abc" gives 12; text that does not start with a number
// gives 0.
int32_t ClassicAtoi(std::string_view text) {
  size_t pos = 0;
  int32_t value = 0;
  return ScanNumber(text, pos, value) ? value : 0;
}

void ReadSettingsFile(std::string_view path, std::string& command_line) {
  GameSettings& gs = g_game_settings;
  // The comparison is on text, so only an exact "1" turns full screen on; the default "2", or even
  // "01", leaves it off.
  gs.FullScreen = ReadValue(path, "FullScreen", "2") == "1" ? 1 : 0;
  gs.DisplaySpeed = ReadByte(path, "DisplaySpeed", "0");
  gs.TextSkip1 = ReadByte(path, "TextSkip1", "1");
  gs.TextSkip2 = ReadByte(path, "TextSkip2", "1");

  // Components a short value leaves out keep their defaults.
  static constexpr uint8_t kDefaultColor[4] = {64, 64, 240, 160};
  std::string color = ReadValue(path, "BaseColor", "64,64,240,160");
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    int32_t component = 0;
    // From the second component on, a comma must stand exactly at pos, where the previous number
    // ended. ScanNumber skips blanks before a number but not after it, so "10, 20" reads both
    // components while "10 ,20" stops after the first.
    bool ok = (i == 0 || (pos < color.size() && color[pos++] == ',')) && ScanNumber(color, pos, component);
    if (!ok) {
      // One failure fills this component and the ones after it: "10,20" ends as 10, 20, 240, 160.
      std::copy(kDefaultColor + i, kDefaultColor + 4, gs.BaseColor + i);
      break;
    }
    gs.BaseColor[i] = uint8_t(component);
  }

  // The name is cut to fit the 32-byte field, terminator included.
  plat::CopySjisTruncated(gs.FontName, sizeof gs.FontName, ReadValue(path, "FontName", SJIS(u8"ＭＳ 明朝")));
  gs.EnableVoice = ReadNonNegativeByte(path, "EnableVoice", "1");
  gs.EnableBgm = ReadNonNegativeByte(path, "EnableBgm", "1");
  gs.EnableSe = ReadNonNegativeByte(path, "EnableSe", "1");
  gs.MainVolume = ReadNonNegativeByte(path, "MainVolume", "50");
  gs.BgmVolume = ReadNonNegativeByte(path, "BgmVolume", "50");
  gs.VoiceVolume = ReadNonNegativeByte(path, "VoiceVolume", "50");
  gs.SeVolume = ReadNonNegativeByte(path, "SeVolume", "50");

  ProcessSettings& s = g_settings;
  // For these settings a negative number falls back to the default: a SkipFrame of -1 becomes 1
  // and not 0, which would mean automatic.
  s.SkipFrame = ReadNonNegative(path, "SkipFrame", 1);
  s.RefreshRate = ReadNonNegative(path, "RefreshRate", 0);
  s.SoundFreq = ReadNonNegative(path, "SoundFreq", 0);
  s.SoundPriority = ReadNonNegative(path, "SoundPriority", 0);
  s.StreamSize = ReadNonNegative(path, "StreamSize", 4);
  s.MessageWait = ReadNonNegative(path, "MessageWait", 2);
  s.MessageSkip = ReadNonNegative(path, "MessageSkip", 3);

  // The text goes to the caller's command line and is kept in neither record, which is why Entries
  // has no row for it.
  std::string options = plat::GetProfileString(path, kSection, "Options", "", 255);
  if (!options.empty()) command_line += " " + options;
  // The baseline holds converted values, not the file's text. A number that was narrowed while
  // reading, such as a volume of 256 stored as 0, therefore does not count as a change by itself.
  g_game_settings_read = gs;
  g_settings_read = s;
}

bool WriteSettingsFile(std::string_view path) {
  return plat::WriteProfileStrings(path, kSection, Entries(g_game_settings, g_settings, true));
}

bool SettingsChangedSinceRead() {
  // The current side asks the providers and the baseline side does not, so a display mode or
  // message speed changed in the higher layers counts even while the stored record is untouched.
  std::vector<plat::ProfileEntry> now = Entries(g_game_settings, g_settings, true);
  std::vector<plat::ProfileEntry> read = Entries(g_game_settings_read, g_settings_read, false);
  return !std::equal(now.begin(), now.end(), read.begin(), read.end(),
                     [](const plat::ProfileEntry& a, const plat::ProfileEntry& b) { return a.value == b.value; });
}

// The limit is applied at each use and g_settings keeps the number from the file: a stored 9 is
// used as 3 but stays 9 in the record.
int32_t MessageWaitForUse() { return std::clamp(g_settings.MessageWait, 0, 3); }
int32_t MessageSkipForUse() { return std::clamp(g_settings.MessageSkip, 0, 4); }
// Only an upper limit is needed for values from the file, since ReadNonNegative lets no negative
// number through; 5000 becomes 1000.
int32_t StreamSizeForUse() { return std::min(g_settings.StreamSize, kMaxStreamSeconds); }
