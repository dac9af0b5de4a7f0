// Text through the GDI stand-in: the metrics and extent of Shift-JIS strings in the font
// selected into a context, bi-level text output into the context's bitmap, and the font
// enumeration. Glyphs come from FreeType (font.h), the same for both backends; the
// enumeration is the backend's (fontconfig, or a fixed list in headless).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/font.h"
#include "platform/gdi.h"

namespace plat {

constexpr uint8_t kShiftJisCharset = 128;
constexpr uint8_t kFixedPitch = 1;
constexpr uint8_t kVariablePitch = 2;
constexpr uint32_t kTrueTypeFontType = 4;
constexpr uint32_t kEtoOpaque = 2;

struct TextMetrics {
  int32_t height = 0;  // ascent + descent
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t internal_leading = 0;
  int32_t external_leading = 0;
  int32_t ave_char_width = 0;
  int32_t max_char_width = 0;
  int32_t weight = 0;
  uint8_t italic = 0;
  uint8_t char_set = 0;
};

struct TextSize {
  int32_t cx = 0, cy = 0;
};

// One character of a Shift-JIS string: a double-byte pair when a lead byte is followed by a
// byte other than NUL inside the string, else a single byte. Returns the bytes taken (1 or 2,
// 0 at the end) and the character (lead byte in the high 8 bits).
size_t NextSjisChar(std::string_view text, size_t pos, uint16_t* ch);
// The Unicode code point of a CP932 character; 0 when it has none.
uint32_t SjisToCodePoint(uint16_t ch);

// Metrics of the selected font: ascent and descent from the face's Windows metrics at its
// pixel size. False without a font.
bool GetTextMetrics(Dc* dc, TextMetrics* out);
// cx = the sum of the characters' advances, cy = the font's height. length bytes of text are
// read, never past a NUL. False without a font or for a negative length.
bool GetTextExtentPoint32(Dc* dc, const char* text, int32_t length, TextSize* out);
// Draws text with its top-left corner at (x, y) into the context's 8-, 24- or 32-bit bitmap,
// glyph pixels in the text colour (the nearest colour-table entry on an 8-bit bitmap) over the
// text's cell box filled with the background colour. With kEtoOpaque, rect is filled with the
// background colour first. False without a font or bitmap.
bool ExtTextOut(Dc* dc, int32_t x, int32_t y, uint32_t options, const GdiRect* rect, const char* text, int32_t length);
// Forgets every cached glyph (the cache regrows on use).
void ClearGlyphCache();

// Font enumeration. Each family is reported once: its logical font (face name, character set,
// pitch), metrics holding only its character set (nothing the engine reads needs more, and
// opening every face to measure it would be slow), its font type and its full name.
struct EnumLogFont {
  LogFont log_font;
  char full_name[64] = {};  // Shift-JIS, NUL-terminated
  char style[32] = {};
};
using EnumFontsProc = int (*)(const EnumLogFont* font, const TextMetrics* metrics, uint32_t font_type, intptr_t user);
// Calls proc for every family with the filter's character set (DEFAULT_CHARSET: every one)
// and, when the filter has a face name, only that family; stops when proc returns 0. Returns
// the last value proc returned (1 when it was never called).
int EnumFontFamiliesEx(const LogFont& filter, EnumFontsProc proc, intptr_t user);

// The fixed-pitch rule for fontconfig's spacing: mono, dual width (the IPA fonts) and
// character-cell fonts are fixed pitch; proportional fonts and fonts without a spacing are not.
uint8_t PitchFromFontconfigSpacing(int spacing, bool has_spacing);

}  // namespace plat
