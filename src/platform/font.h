// Logical fonts: a description the engine fills (height, width, face name in Shift-JIS) and the
// handle made from it, a FreeType face found through fontconfig. The Windows face names the
// engine uses are mapped to the IPA fonts. Glyphs, text extent and enumeration build on this.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

struct LogFont {
  int32_t height = 0;  // negative: character height in pixels; positive: cell height
  int32_t width = 0;   // 0: the face's own proportion
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 0;  // 0: default
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strike_out = 0;
  uint8_t char_set = 0;
  uint8_t out_precision = 0;
  uint8_t clip_precision = 0;
  uint8_t quality = 0;
  uint8_t pitch_and_family = 0;
  char face_name[32] = {};  // Shift-JIS, NUL-terminated
};

constexpr uint8_t kDefaultCharset = 1;

struct FontHandle;

// A face for the font, sized to its height; null when no face is found or FreeType fails.
FontHandle* CreateFontIndirect(const LogFont& font);
void DeleteFont(FontHandle* font);

// The logical font a handle was made from (for the text pieces), and the matched face's family
// name (UTF-8).
const LogFont* FontHandleLogFont(const FontHandle* font);
std::string FontHandleFamily(const FontHandle* font);

// The fontconfig family that a face name (UTF-8) is looked up as: the Japanese Windows face
// names become their IPA counterparts; any other name is used as it is.
std::string_view FontFamilyAlias(std::string_view face_utf8);

}  // namespace plat
