// Text metrics, extent and bi-level output through FreeType, with a glyph cache; the font
// enumeration forwarded to the backend.
#include "platform/text.h"

#include <ft2build.h>
#include <iconv.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/sjis.h"
#include "platform/text_ops.h"

namespace plat {
namespace {

// Measures and draws Shift-JIS text along one path: NextSjisChar cuts the string into characters,
// CodePoint maps each to Unicode, and LoadGlyph finds its bitmap in the cache or has FreeType
// render it. GetTextExtentPoint32 only sums the advances; ExtTextOut also paints the background
// and the glyph bits through two Painters. The cache, the code point table and the converter sit
// in one TextState, used only under its mutex. The font enumeration stands apart and takes its
// families from the backend.
struct Glyph {
  int32_t advance = 0;
  int32_t left = 0;  // bitmap origin relative to the pen and the baseline (up is positive)
  int32_t top = 0;
  int32_t width = 0;
  int32_t rows = 0;
  int32_t pitch = 0;  // bytes per row of bits, one bit per pixel, most significant first
  std::vector<uint8_t> bits;
};

// Bounds the cache: past this many glyphs it starts again (a page of text holds far fewer).
// Only between calls, so the glyphs of one string stay valid while it is drawn.
constexpr size_t kMaxCachedGlyphs = 4096;
// Marks a table slot not looked up yet. 0 cannot do that, as it records a character without a code
// point.
constexpr uint32_t kUnknownCodePoint = 0xFFFFFFFF;

struct TextState {
  std::mutex mutex;
  std::unordered_map<uint64_t, Glyph> glyphs;  // key: font serial * 0x110000 + code point
  std::unique_ptr<uint32_t[]> double_byte;     // code points of double-byte characters, filled on use
  iconv_t cp932 = iconv_t(-1);
};

TextState& S() {
  static TextState* s = new TextState;  // used until exit; never torn down
  return *s;
}

uint32_t DoubleByteCodePoint(TextState& s, uint16_t ch) {
  if (!s.double_byte) {
    s.double_byte.reset(new uint32_t[0x10000]);
    std::fill_n(s.double_byte.get(), 0x10000, kUnknownCodePoint);
  }
  uint32_t& slot = s.double_byte[ch];
  if (slot != kUnknownCodePoint) return slot;
  // Stored before the attempt, so a failure in any later step is remembered as 0 and this
  // character is not tried again.
  slot = 0;
  if (s.cp932 == iconv_t(-1)) s.cp932 = iconv_open("UTF-32LE", "CP932");
  if (s.cp932 == iconv_t(-1)) return 0;
  // iconv wants the lead byte first: 0x82A0 goes in as 82 A0, comes out as 42 30 00 00 and is
  // stored as 0x3042.
  char in[2] = {char(ch >> 8), char(ch & 0xFF)};
  uint8_t out[8] = {};
  char* src = in;
  size_t left = 2;
  char* dst = reinterpret_cast<char*>(out);
  size_t room = sizeof out;
  size_t r = iconv(s.cp932, &src, &left, &dst, &room);
  // Returns the shared converter to its initial state, so a failed character leaves nothing behind
  // for the next one.
  iconv(s.cp932, nullptr, nullptr, nullptr, nullptr);
  // Accepts only a conversion that used both bytes and wrote exactly one four-byte code point.
  if (r != size_t(-1) && left == 0 && room == sizeof out - 4)
    slot = uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
  return slot;
}

// Double-byte characters have a nonzero high byte and go through the table. Single bytes are ASCII
// as they stand or half-width katakana, so 0xB1 gives 0xFF71; the rest, such as 0x80 or a lone
// lead byte, gives 0.
uint32_t CodePoint(TextState& s, uint16_t ch) {
  if (ch >= 0x100) return DoubleByteCodePoint(s, ch);
  if (ch < 0x80) return ch;
  if (ch >= 0xA1 && ch <= 0xDF) return 0xFF61 + (ch - 0xA1);  // half-width katakana
  return 0;
}

// Font units to pixels, rounded to nearest for positive values: 860 units at 16 pixels per em and
// 1000 units per em is 13.76, computed as 14260 / 1000 = 14. A face without an em size gives 0.
int32_t Scale(int64_t units, int64_t ppem, int64_t upem) {
  if (upem <= 0) return 0;
  return int32_t((units * ppem + upem / 2) / upem);
}

void Metrics(FT_Face face, TextMetrics* out) {
  *out = TextMetrics{};
  const int64_t ppem = face->size ? face->size->metrics.y_ppem : 0;
  const int64_t upem = face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks an absent OS/2 table with version 0xFFFF. A table whose Windows ascent and
  // descent are both 0 would give text no height, so it is passed over too.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    out->ascent = Scale(os2->usWinAscent, ppem, upem);
    out->descent = Scale(os2->usWinDescent, ppem, upem);
    out->ave_char_width = Scale(os2->xAvgCharWidth, ppem, upem);
    out->weight = os2->usWeightClass;
    // Bit 17 of the code page range declares support for Japanese, code page 932.
    out->char_set = (os2->ulCodePageRange1 & (1u << 17)) ? kShiftJisCharset : 0;
  } else if (face->size) {
    // These values are in 64ths of a pixel and are rounded up: 833 becomes 896 >> 6 = 14. The
    // descender is negative below the baseline, hence the sign change.
    out->ascent = int32_t((face->size->metrics.ascender + 63) >> 6);
    out->descent = int32_t((-face->size->metrics.descender + 63) >> 6);
    out->weight = 400;
  }
  out->height = out->ascent + out->descent;
  // What the height has beyond the pixel size: 19 rows at 16 pixels per em leave 3.
  out->internal_leading = out->height - int32_t(ppem);
  out->max_char_width = Scale(face->max_advance_width, ppem, upem);
  out->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) ? 1 : 0;
}

void TrimCache(TextState& s) {
  if (s.glyphs.size() >= kMaxCachedGlyphs) s.glyphs.clear();
}

// The glyph of a character in the face, rendered bi-level at the face's size; cached.
const Glyph* LoadGlyph(TextState& s, const FontHandle* font, uint16_t ch) {
  const uint32_t cp = CodePoint(s, ch);
  // 0x110000 is one past the highest code point, so one font's characters do not run into the next
  // serial's range: serial 2 with 0x41 gives 0x220041. Characters without a code point share a
  // single entry per font.
  const uint64_t key = FontHandleSerial(font) * 0x110000 + cp;
  auto it = s.glyphs.find(key);
  if (it != s.glyphs.end()) return &it->second;
  FT_Face face = FontHandleFace(font);
  // Index 0 is the face's missing-glyph shape, which FT_Get_Char_Index also returns for a
  // character the face lacks.
  FT_UInt index = cp ? FT_Get_Char_Index(face, cp) : 0;
  Glyph g;
  // After a failed load the glyph stays empty with advance 0, and it is cached like any other, so
  // the load is not repeated on every use.
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
    FT_GlyphSlot slot = face->glyph;
    // Rounded to nearest from 64ths of a pixel: 544, which is 8.5 pixels, becomes 9.
    g.advance = int32_t((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bm = slot->bitmap;
    // A space has no bitmap; it keeps its advance and a size of 0, and so draws nothing.
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO && bm.width > 0 && bm.rows > 0 && bm.buffer) {
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = int32_t(bm.width);
      g.rows = int32_t(bm.rows);
      g.pitch = int32_t((bm.width + 7) / 8);
      g.bits.resize(size_t(g.pitch) * size_t(g.rows));
      const int src_pitch = bm.pitch;
      for (int32_t r = 0; r < g.rows; ++r) {
        // With a negative pitch the bottom row comes first in the buffer: of 3 rows, the top one
        // is read from two pitches in. The copy is stored top row first either way.
        const uint8_t* row =
            src_pitch >= 0 ? bm.buffer + ptrdiff_t(r) * src_pitch : bm.buffer + ptrdiff_t(g.rows - 1 - r) * -src_pitch;
        std::memcpy(&g.bits[size_t(r) * size_t(g.pitch)], row, size_t(g.pitch));
      }
    }
  }
  // An unordered_map keeps its elements in place when it grows, so pointers handed out earlier in
  // the same string survive this insertion.
  return &s.glyphs.emplace(key, std::move(g)).first->second;
}

// A bitmap's pixel writer for one colour (0x00BBGGRR).
struct Painter {
  const Bitmap* bitmap = nullptr;
  int32_t width = 0, height = 0;
  int bytes = 0;  // per pixel
  uint8_t value[4] = {};

  bool Init(const Bitmap* b, uint32_t color) {
    BitmapDesc desc;
    if (!GetBitmapDesc(b, &desc)) return false;
    bitmap = b;
    width = desc.width;
    // The height may be negative; only its size matters for clipping, as BitmapRow finds the row.
    height = desc.height < 0 ? -desc.height : desc.height;
    bytes = desc.bit_count / 8;
    const uint8_t red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
    if (desc.bit_count == 8) {
      size_t count = 0;
      const RgbQuad* colors = BitmapColors(b, &count);
      int64_t best = INT64_MAX;
      for (size_t i = 0; i < count; ++i) {
        int64_t dr = colors[i].red - red, dg = colors[i].green - green, db = colors[i].blue - blue;
        int64_t d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the first of equally near entries. An empty colour table
        // leaves index 0.
        if (d < best) best = d, value[0] = uint8_t(i);
      }
      return true;
    }
    if (desc.bit_count == 24 || desc.bit_count == 32) {
      // Pixels hold blue first in memory, so the colour 0x000000FF, pure red, is written as 00 00
      // FF, with a fourth byte of 0 at 32 bits.
      value[0] = blue, value[1] = green, value[2] = red, value[3] = 0;
      return true;
    }
    return false;
  }
  // right and bottom are exclusive. The 64-bit coordinates let callers add a text width to a
  // 32-bit position without overflow.
  void Fill(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
    left = std::max<int64_t>(left, 0), top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, width), bottom = std::min<int64_t>(bottom, height);
    // A negative width would turn into a huge size_t in the memset below. An empty range of rows
    // needs no test, since the loop does not run.
    if (left >= right) return;
    for (int64_t y = top; y < bottom; ++y) {
      uint8_t* row = BitmapRow(bitmap, int32_t(y)) + left * bytes;
      if (bytes == 1) {
        std::memset(row, value[0], size_t(right - left));
      } else {
        for (int64_t x = left; x < right; ++x, row += bytes) Put(row);
      }
    }
  }
  void Put(uint8_t* p) const {
    // Constant sizes, so each copy is a plain store.
    switch (bytes) {
      case 1: p[0] = value[0]; break;
      case 3: std::memcpy(p, value, 3); break;
      default: std::memcpy(p, value, 4); break;
    }
  }
  void DrawGlyph(const Glyph& g, int64_t x0, int64_t y0) const {
    // Clips in glyph columns: 10 columns at x0 = -3 on a bitmap 8 wide draw columns 3 to 9. An
    // empty glyph leaves no rows, so its empty bits are not indexed.
    const int64_t c0 = std::max<int64_t>(0, -x0), c1 = std::min<int64_t>(g.width, width - x0);
    const int64_t r0 = std::max<int64_t>(0, -y0), r1 = std::min<int64_t>(g.rows, height - y0);
    for (int64_t r = r0; r < r1; ++r) {
      uint8_t* row = BitmapRow(bitmap, int32_t(y0 + r));
      const uint8_t* bits = &g.bits[size_t(r) * size_t(g.pitch)];
      for (int64_t c = c0; c < c1;) {
        const uint8_t byte = bits[c >> 3];
        if (byte == 0) {  // blank runs are common; skip to the next byte
          // Moves to the next multiple of 8: from column 3 to 8.
          c = (c | 7) + 1;
          continue;
        }
        // Needs all eight columns inside the clipped range; a byte cut by an edge is drawn bit by
        // bit.
        if (byte == 0xFF && (c & 7) == 0 && c + 8 <= c1) {  // and so are solid ones
          for (int64_t k = 0; k < 8; ++k) Put(row + (x0 + c + k) * bytes);
          c += 8;
          continue;
        }
        if (byte & (0x80 >> (c & 7))) Put(row + (x0 + c) * bytes);
        ++c;
      }
    }
  }
};

}  // namespace

size_t NextSjisChar(std::string_view text, size_t pos, uint16_t* ch) {
  if (pos >= text.size() || text[pos] == 0) return 0;
  const size_t n = SjisTextCharLength(text, pos);
  *ch = n == 2 ? uint16_t(uint8_t(text[pos]) << 8 | uint8_t(text[pos + 1])) : uint8_t(text[pos]);
  return n;
}

uint32_t SjisToCodePoint(uint16_t ch) {
  TextState& s = S();
  std::lock_guard lock(s.mutex);
  return CodePoint(s, ch);
}

bool GetTextMetrics(Dc* dc, TextMetrics* out) {
  FontHandle* font = SelectedFont(dc);
  if (!font || !out) return false;
  TextState& s = S();
  std::lock_guard lock(s.mutex);
  Metrics(FontHandleFace(font), out);
  return true;
}

bool GetTextExtentPoint32(Dc* dc, const char* text, int32_t length, TextSize* out) {
  FontHandle* font = SelectedFont(dc);
  if (!font || !out || length < 0 || (length > 0 && !text)) return false;
  TextState& s = S();
  std::lock_guard lock(s.mutex);
  TrimCache(s);
  TextMetrics m;
  Metrics(FontHandleFace(font), &m);
  const std::string_view view(text ? text : "", size_t(length));
  int64_t cx = 0;
  uint16_t ch = 0;
  for (size_t pos = 0, n; (n = NextSjisChar(view, pos, &ch)) != 0; pos += n) cx += LoadGlyph(s, font, ch)->advance;
  // The sum is kept in 64 bits and capped, so a very long text cannot wrap to a negative width.
  out->cx = int32_t(std::min<int64_t>(cx, INT32_MAX));
  out->cy = m.height;
  return true;
}

bool ExtTextOut(Dc* dc, int32_t x, int32_t y, uint32_t options, const GdiRect* rect, const char* text, int32_t length) {
  FontHandle* font = SelectedFont(dc);
  const Bitmap* bitmap = SelectedBitmap(dc);
  if (!font || !bitmap || length < 0 || (length > 0 && !text)) return false;
  // Both painters are set up before the first pixel is written, so an unsupported bit depth fails
  // with the bitmap untouched.
  Painter background, ink;
  if (!background.Init(bitmap, BkColor(dc)) || !ink.Init(bitmap, TextColor(dc))) return false;
  if ((options & kEtoOpaque) && rect) background.Fill(rect->left, rect->top, rect->right, rect->bottom);

  TextState& s = S();
  std::lock_guard lock(s.mutex);
  TrimCache(s);
  TextMetrics m;
  Metrics(FontHandleFace(font), &m);
  const std::string_view view(text ? text : "", size_t(length));
  // The cell box behind the text takes the background colour (the context is always in
  // opaque background mode), then the glyphs go on top.
  std::vector<const Glyph*> glyphs;
  int64_t cx = 0;
  uint16_t ch = 0;
  for (size_t pos = 0, n; (n = NextSjisChar(view, pos, &ch)) != 0; pos += n) {
    // Kept for a second pass, because the box needs the whole width before any ink goes down.
    glyphs.push_back(LoadGlyph(s, font, ch));
    cx += glyphs.back()->advance;
  }
  background.Fill(x, y, int64_t(x) + cx, int64_t(y) + m.height);
  int64_t pen = x;
  for (const Glyph* g : glyphs) {
    // top counts upwards from the baseline: with y = 100, ascent 14 and top 11 the first glyph row
    // lands on 103.
    ink.DrawGlyph(*g, pen + g->left, int64_t(y) + m.ascent - g->top);
    pen += g->advance;
  }
  return true;
}

void ClearGlyphCache() {
  TextState& s = S();
  std::lock_guard lock(s.mutex);
  s.glyphs.clear();
}

uint8_t PitchFromFontconfigSpacing(int spacing, bool has_spacing) {
  // fontconfig: 0 proportional, 90 dual width, 100 mono, 110 character cell.
  return has_spacing && spacing >= 90 ? kFixedPitch : kVariablePitch;
}

int EnumFontFamiliesEx(const LogFont& filter, EnumFontsProc proc, intptr_t user) {
  if (!proc) return 0;
  std::vector<FontFamilyInfo> families;
  TextBackend().list_families(&families);
  // One byte longer than the field, so a name that fills it without a NUL is still terminated.
  char wanted[sizeof filter.face_name + 1] = {};
  std::memcpy(wanted, filter.face_name, sizeof filter.face_name);
  int result = 1;
  for (const FontFamilyInfo& f : families) {
    if (filter.char_set != kDefaultCharset && filter.char_set != f.char_set) continue;
    EnumLogFont font;
    font.log_font.char_set = f.char_set;
    font.log_font.pitch_and_family = f.pitch_and_family;
    // Converted and cut before the comparison, so the filter is matched against the same form of
    // the name that proc receives.
    CopySjisTruncated(font.log_font.face_name, sizeof font.log_font.face_name, Utf8ToCp932(f.face_name));
    if (wanted[0] && std::strcmp(wanted, font.log_font.face_name) != 0) continue;
    CopySjisTruncated(font.full_name, sizeof font.full_name, Utf8ToCp932(f.full_name));
    CopySjisTruncated(font.style, sizeof font.style, Utf8ToCp932(f.style));
    TextMetrics metrics;
    metrics.char_set = f.char_set;
    result = proc(&font, &metrics, f.font_type, user);
    if (result == 0) break;
  }
  return result;
}

}  // namespace plat
