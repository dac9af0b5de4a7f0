// The real font list: Japanese outline fonts from fontconfig, one entry per family, with the
// Japanese names where a font has them, followed by the Windows face names of the alias table
// whose target family is installed.
#include "platform/text.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/font.h"
#include "platform/text_ops.h"

namespace plat {
namespace {

// The value of a localised property in the given language, else its first value.
std::string Localised(FcPattern* font, const char* object, const char* lang_object, const char* lang) {
  FcChar8* value = nullptr;
  FcChar8* value_lang = nullptr;
  for (int i = 0; FcPatternGetString(font, object, i, &value) == FcResultMatch; ++i) {
    if (FcPatternGetString(font, lang_object, i, &value_lang) == FcResultMatch &&
        std::strcmp(reinterpret_cast<const char*>(value_lang), lang) == 0)
      return reinterpret_cast<const char*>(value);
  }
  if (FcPatternGetString(font, object, 0, &value) == FcResultMatch) return reinterpret_cast<const char*>(value);
  return {};
}

std::string String(FcPattern* font, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(font, object, 0, &value) == FcResultMatch) return reinterpret_cast<const char*>(value);
  return {};
}

bool IsRegular(const std::string& style) {
  return style == "Regular" || style == "Book" || style == "Normal" || style == "Medium";
}

void ListFamilies(std::vector<FontFamilyInfo>* out) {
  out->clear();
  if (!FcInit()) return;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FULLNAME, FC_FULLNAMELANG, FC_STYLE, FC_SPACING,
                                          FC_FONTFORMAT, nullptr);
  if (!pattern || !objects) {
    if (pattern) FcPatternDestroy(pattern);
    if (objects) FcObjectSetDestroy(objects);
    return;
  }
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  FcPatternDestroy(pattern);
  FcObjectSetDestroy(objects);
  if (!set) return;

  // Keyed by the family's first (usually English) name, so the order does not depend on the
  // order of fontconfig's cache; a regular style wins over the others of its family.
  std::map<std::string, FontFamilyInfo> families;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    std::string key = String(font, FC_FAMILY);
    if (key.empty()) continue;
    FontFamilyInfo info;
    info.face_name = Localised(font, FC_FAMILY, FC_FAMILYLANG, "ja");
    info.full_name = Localised(font, FC_FULLNAME, FC_FULLNAMELANG, "ja");
    if (info.full_name.empty()) info.full_name = info.face_name;
    info.style = String(font, FC_STYLE);
    int spacing = 0;
    bool has_spacing = FcPatternGetInteger(font, FC_SPACING, 0, &spacing) == FcResultMatch;
    info.pitch_and_family = PitchFromFontconfigSpacing(spacing, has_spacing);
    std::string format = String(font, FC_FONTFORMAT);
    info.font_type = format == "TrueType" || format == "CFF" ? kTrueTypeFontType : 0;
    info.char_set = kShiftJisCharset;
    auto it = families.find(key);
    if (it == families.end()) {
      families.emplace(key, std::move(info));
    } else if (!IsRegular(it->second.style) && IsRegular(info.style)) {
      it->second = std::move(info);
    }
  }
  FcFontSetDestroy(set);

  for (auto& [key, info] : families) out->push_back(info);
  for (const FontAlias& alias : FontAliases()) {
    auto it = families.find(std::string(alias.family));
    if (it == families.end()) continue;
    FontFamilyInfo info = it->second;
    info.face_name.assign(reinterpret_cast<const char*>(alias.windows_name.data()), alias.windows_name.size());
    info.full_name = info.face_name;
    out->push_back(std::move(info));
  }
}

}  // namespace

const TextOps kSdlTextOps = {ListFamilies};

}  // namespace plat
