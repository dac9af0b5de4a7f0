// Logical fonts through fontconfig and FreeType, for both backends.
#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <mutex>

#include "platform/call_log.h"
#include "platform/sjis.h"

namespace plat {

struct FontHandle {
  LogFont logfont;
  FT_Face face = nullptr;
  std::string family;
  uint64_t serial = 0;
};

namespace {

std::mutex g_mutex;
FT_Library g_freetype = nullptr;
uint64_t g_next_serial = 1;

constexpr FontAlias kAliases[] = {
    {u8"ＭＳ ゴシック", "IPAGothic"},
    {u8"ＭＳ 明朝", "IPAMincho"},
    {u8"ＭＳ Ｐゴシック", "IPAPGothic"},
};

// The file and face index fontconfig matches for the family; false when there is none.
bool MatchFile(const std::string& family, std::string* path, int* index, std::string* matched) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  FcChar8* fam = nullptr;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
  if (ok) {
    *path = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
      *matched = reinterpret_cast<const char*>(fam);
  }
  FcPatternDestroy(match);
  return ok;
}

}  // namespace

std::string_view FontFamilyAlias(std::string_view face_utf8) {
  for (const FontAlias& a : kAliases) {
    std::string_view name(reinterpret_cast<const char*>(a.windows_name.data()), a.windows_name.size());
    if (name == face_utf8) return a.family;
  }
  return face_utf8;
}

std::span<const FontAlias> FontAliases() { return kAliases; }

FontHandle* CreateFontIndirect(const LogFont& font) {
  char face[sizeof font.face_name + 1] = {};
  for (size_t i = 0; i < sizeof font.face_name && font.face_name[i]; ++i) face[i] = font.face_name[i];
  std::string utf8 = Cp932ToUtf8(face);
  std::string family(FontFamilyAlias(utf8));
  char detail[160];
  std::snprintf(detail, sizeof detail, "create height %d width %d", int(font.height), int(font.width));
  LogCall("font", std::string(detail) + " '" + utf8 + "'");

  std::lock_guard lock(g_mutex);
  if (!g_freetype && FT_Init_FreeType(&g_freetype) != 0) {
    g_freetype = nullptr;
    return nullptr;
  }
  std::string path, matched;
  int index = 0;
  if (!MatchFile(family, &path, &index, &matched)) return nullptr;
  FT_Face ft_face = nullptr;
  if (FT_New_Face(g_freetype, path.c_str(), index, &ft_face) != 0) return nullptr;
  // A negative height is the character (em) height; a positive one the cell height, which for
  // the IPA faces' metrics is close enough to the em height to use it as such.
  // 64-bit, so the most negative height (four times a script's size can reach it) still has a size.
  int64_t h = font.height < 0 ? -int64_t(font.height) : font.height;
  if (h == 0) h = 16;
  int64_t w = font.width < 0 ? -int64_t(font.width) : font.width;
  if (h > 4096 || w > 4096 || FT_Set_Pixel_Sizes(ft_face, FT_UInt(w), FT_UInt(h)) != 0) {
    FT_Done_Face(ft_face);
    return nullptr;
  }
  auto* handle = new FontHandle;
  handle->logfont = font;
  handle->face = ft_face;
  handle->family = matched;
  handle->serial = g_next_serial++;
  return handle;
}

void DeleteFont(FontHandle* font) {
  if (!font) return;
  {
    std::lock_guard lock(g_mutex);
    FT_Done_Face(font->face);
  }
  delete font;
}

const LogFont* FontHandleLogFont(const FontHandle* font) { return font ? &font->logfont : nullptr; }

std::string FontHandleFamily(const FontHandle* font) { return font ? font->family : std::string(); }

FT_FaceRec_* FontHandleFace(const FontHandle* font) { return font ? font->face : nullptr; }

uint64_t FontHandleSerial(const FontHandle* font) { return font ? font->serial : 0; }

}  // namespace plat
