// Private-profile (INI) files, read and written the way the Windows profile functions do:
// section and key names match case-insensitively (first match wins), values are trimmed and
// lose their outer quotes, and a write changes one line and keeps everything else.
// Values are Shift-JIS bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Files larger than this are not profiles: reads give the defaults and writes refuse them,
// so a stray huge file is never loaded or replaced.
constexpr uint64_t kMaxProfileFileSize = 1u << 20;

// The value of key in section of the profile text, or nullopt when the key is missing.
std::optional<std::string> FindProfileValue(std::span<const uint8_t> text, std::string_view section,
                                            std::string_view key);

// The profile text with key of section set to value: an existing key keeps its spelling and
// its line end; a missing key goes after the section's last entry, a missing section to the
// end. New lines use the text's own line end (CRLF for a text that has none).
std::vector<uint8_t> SetProfileValue(std::span<const uint8_t> text, std::string_view section, std::string_view key,
                                     std::string_view value);

// GetPrivateProfileString: the value (or default_value when the key or the file is missing),
// cut to at most max_chars bytes at a Shift-JIS character boundary.
std::string GetProfileString(std::string_view path, std::string_view section, std::string_view key,
                             std::string_view default_value, size_t max_chars = 255);

// WritePrivateProfileString: creates the file and the section when missing; the file is
// replaced whole (plat::WriteFileAtomic). False when the file cannot be read or written,
// or when a name or the value holds a line end or NUL (it would break the file's lines).
bool WriteProfileString(std::string_view path, std::string_view section, std::string_view key, std::string_view value);

// Several keys of one section in order, as that many WriteProfileString calls would leave the
// file, replaced in one step. Nothing is written when any name or value is refused.
struct ProfileEntry {
  std::string key;
  std::string value;
};
bool WriteProfileStrings(std::string_view path, std::string_view section, std::span<const ProfileEntry> entries);

}  // namespace plat
