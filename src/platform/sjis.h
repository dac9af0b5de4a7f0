// Shift-JIS (code page 932) text: the engine's own encoding, converted to UTF-8 only at the
// platform edge (titles, message boxes, font names, stderr).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// A lead byte of a double-byte Shift-JIS character.
constexpr bool IsSjisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Conversions through iconv's CP932. Bytes that do not convert become '?' (so a damaged
// name still shows); the result is never longer than needed.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
inline std::string Utf8ToCp932(std::u8string_view utf8) {
  return Utf8ToCp932(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

// The length of the longest prefix of text, at most max_bytes long, that does not end inside
// a double-byte character.
size_t SjisPrefixLength(std::string_view text, size_t max_bytes);

// Copies text into dest (capacity bytes, NUL included), cut at a character boundary.
void CopySjisTruncated(char* dest, size_t capacity, std::string_view text);

}  // namespace plat

// The CP932 bytes of a UTF-8 literal of the engine, converted once per use site:
//   MessageBoxF(owner, SJIS(u8"エラー"), "%s", SJIS(u8"..."));
#define SJIS(utf8_literal)                                                  \
  ([]() -> const char* {                                                    \
    static const std::string converted = ::plat::Utf8ToCp932(utf8_literal); \
    return converted.c_str();                                               \
  }())
