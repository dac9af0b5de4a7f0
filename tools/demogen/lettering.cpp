// FreeType rendering of UTF-8 text into coverage masks; the IPA faces are looked up through
// fontconfig, with the Debian package paths as the fallback.
#include "demogen/lettering.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace demogen {

namespace {

struct FontFile {
  const char* family;
  const char* debian_path;
  const char* package;
};

constexpr FontFile kFonts[2] = {
    {"IPAGothic", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", "fonts-ipafont-gothic"},
    {"IPAMincho", "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", "fonts-ipafont-mincho"},
};

// The file of the family as fontconfig knows it, only when fontconfig really has that family.
std::string FindFont(const FontFile& font) {
  std::string found;
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(font.family));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* family = nullptr;
      FcChar8* file = nullptr;
      for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        if (std::string(reinterpret_cast<char*>(family)) == font.family &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
          found = reinterpret_cast<char*>(file);
          break;
        }
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
  }
  if (found.empty() && std::filesystem::exists(font.debian_path)) found = font.debian_path;
  if (found.empty())
    throw std::runtime_error(std::string("font ") + font.family + " not found: install " + font.package +
                             " (scripts/setup game)");
  return found;
}

std::vector<char32_t> DecodeUtf8(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += size_t(n);
  }
  return out;
}

struct PlacedGlyph {
  int x, y, width, height;
  std::vector<uint8_t> cover;
};

}  // namespace

Lettering::Lettering() {
  if (FT_Init_FreeType(&library_)) throw std::runtime_error("FreeType does not start");
  for (int i = 0; i < 2; ++i) {
    std::string path = FindFont(kFonts[i]);
    if (FT_New_Face(library_, path.c_str(), 0, &faces_[i])) throw std::runtime_error("cannot open the font " + path);
  }
}

Lettering::~Lettering() {
  for (FT_Face face : faces_)
    if (face) FT_Done_Face(face);
  if (library_) FT_Done_FreeType(library_);
}

Mask Lettering::Text(const TextStyle& style, const std::string& utf8, float x, float y, int width, int height) {
  FT_Face face = faces_[style.face == Face::kMincho ? 1 : 0];
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(style.size));
  std::vector<PlacedGlyph> glyphs;
  float pen_x = x, pen_y = y;
  for (char32_t cp : DecodeUtf8(utf8)) {
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER)) continue;
    FT_GlyphSlot g = face->glyph;
    float advance = float(g->advance.x) / 64.0f;
    PlacedGlyph placed;
    if (style.vertical) {
      placed.x = int(std::lround(pen_x - advance / 2)) + g->bitmap_left;
      placed.y = int(std::lround(pen_y + float(style.size) * 0.88f)) - g->bitmap_top;
      pen_y += float(style.size) + style.spacing;
    } else {
      placed.x = int(std::lround(pen_x)) + g->bitmap_left;
      placed.y = int(std::lround(pen_y)) - g->bitmap_top;
      pen_x += advance + style.spacing;
    }
    placed.width = int(g->bitmap.width), placed.height = int(g->bitmap.rows);
    for (int row = 0; row < placed.height; ++row) {
      const uint8_t* src = g->bitmap.buffer + row * g->bitmap.pitch;
      placed.cover.insert(placed.cover.end(), src, src + placed.width);
    }
    if (placed.width > 0 && placed.height > 0) glyphs.push_back(std::move(placed));
  }
  Mask mask;
  if (glyphs.empty()) return mask;
  int x0 = width, y0 = height, x1 = 0, y1 = 0;
  for (const PlacedGlyph& g : glyphs) {
    x0 = std::min(x0, g.x), y0 = std::min(y0, g.y);
    x1 = std::max(x1, g.x + g.width), y1 = std::max(y1, g.y + g.height);
  }
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width), y1 = std::min(y1, height);
  if (x1 <= x0 || y1 <= y0) return mask;
  mask.x = x0, mask.y = y0, mask.width = x1 - x0, mask.height = y1 - y0;
  mask.cover.assign(size_t(mask.width) * mask.height, 0.0f);
  for (const PlacedGlyph& g : glyphs) {
    for (int row = 0; row < g.height; ++row) {
      int my = g.y + row - y0;
      if (my < 0 || my >= mask.height) continue;
      for (int col = 0; col < g.width; ++col) {
        int mx = g.x + col - x0;
        if (mx < 0 || mx >= mask.width) continue;
        float& c = mask.cover[size_t(my) * mask.width + mx];
        c = std::min(1.0f, c + float(g.cover[size_t(row) * g.width + col]) / 255.0f);
      }
    }
  }
  return mask;
}

float Lettering::Advance(const TextStyle& style, const std::string& utf8) {
  FT_Face face = faces_[style.face == Face::kMincho ? 1 : 0];
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(style.size));
  float total = 0;
  for (char32_t cp : DecodeUtf8(utf8)) {
    if (style.vertical) {
      total += float(style.size) + style.spacing;
    } else if (!FT_Load_Char(face, cp, FT_LOAD_DEFAULT)) {
      total += float(face->glyph->advance.x) / 64.0f + style.spacing;
    }
  }
  return total - style.spacing;
}

Mask CenteredText(Lettering& lettering, const TextStyle& style, const std::string& utf8, float x, float baseline,
                  int width, int height) {
  return lettering.Text(style, utf8, x - lettering.Advance(style, utf8) / 2, baseline, width, height);
}

}  // namespace demogen
