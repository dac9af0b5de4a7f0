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

// A byte that can be the second byte of a double-byte character: 0x40-0x7E or 0x80-0xFC.
// '\' (0x5C) can be one; NUL, '/', '.' and ':' never are.
constexpr bool IsSjisTrail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The bytes of the character at text[pos] in a name or a path: 2 for a lead byte followed by
// a byte that can follow it, else 1; 0 at the end. A lead byte before a '/', a NUL or the end
// stands alone, so it can never hide a separator. Every path check and path conversion
// walks names with this.
constexpr size_t SjisCharLength(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  return IsSjisLead(uint8_t(text[pos])) && pos + 1 < text.size() && IsSjisTrail(uint8_t(text[pos + 1])) ? 2 : 1;
}

// The bytes of the character at text[pos] as the engine's text code pairs them (text drawing,
// message lines, text cells, the backlog, cutting and limits): a lead byte takes whatever byte
// follows it, except a NUL, and never a byte past the end; 0 at the end.
constexpr size_t SjisTextCharLength(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  return IsSjisLead(uint8_t(text[pos])) && pos + 1 < text.size() && text[pos + 1] != '\0' ? 2 : 1;
}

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
