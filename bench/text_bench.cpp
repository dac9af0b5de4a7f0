// Antialiased text passes: one 32-pixel glyph drawn through DrawTextColor (rendered at four
// times the size into the scratch mask, reduced 4 x 4, composed), with the glyph cache warm
// and with it emptied before every pass, against FreeType alone rendering the same glyphs
// bi-level at the four-times size.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "pixel/dib_surface.h"
#include "pixel/font.h"
#include "platform/backend.h"
#include "platform/sjis.h"
#include "platform/text.h"

namespace {

constexpr char8_t kGlyphs[] = u8"漢字仮名交文章画面表示速度確認試験";

std::vector<std::string> GlyphTexts() {
  std::vector<std::string> out;
  const std::string all = plat::Utf8ToCp932(kGlyphs);
  for (size_t i = 0; i + 1 < all.size(); i += 2) out.push_back(all.substr(i, 2));
  return out;
}

void Pass(benchmark::State& state, bool cached) {
  plat::SelectBackend(plat::Backend::kHeadless);
  DibSurface surface(32);
  surface.Create(64, -64);
  Font font;
  font.Init(SJIS(u8"ＭＳ ゴシック"), -32);
  surface.SetFont(&font);
  surface.SetTextAntialias(1);
  const std::vector<std::string> texts = GlyphTexts();
  size_t i = 0;
  for (auto _ : state) {
    if (!cached) plat::ClearGlyphCache();
    benchmark::DoNotOptimize(surface.DrawTextColor(8, 8, nullptr, texts[i].c_str(), 0xFFFFFFFF));
    i = (i + 1) % texts.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void TextPassCached(benchmark::State& state) { Pass(state, true); }
void TextPassUncached(benchmark::State& state) { Pass(state, false); }

// The reference: the same glyphs loaded and rendered by FreeType at 128 pixels, nothing else.
void FreeTypeRenderAlone(benchmark::State& state) {
  FcInit();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || FT_Init_FreeType(&library) ||
      FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face) || FT_Set_Pixel_Sizes(face, 0, 128)) {
    state.SkipWithError("IPAGothic not available");
  } else {
    std::vector<uint32_t> code_points;
    for (const std::string& t : GlyphTexts())
      code_points.push_back(plat::SjisToCodePoint(uint16_t(uint8_t(t[0]) << 8 | uint8_t(t[1]))));
    size_t i = 0;
    for (auto _ : state) {
      FT_Load_Char(face, code_points[i], FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
      i = (i + 1) % code_points.size();
    }
    state.SetItemsProcessed(state.iterations());
  }
  if (face) FT_Done_Face(face);
  if (library) FT_Done_FreeType(library);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
}

}  // namespace

BENCHMARK(TextPassCached);
BENCHMARK(TextPassUncached);
BENCHMARK(FreeTypeRenderAlone);
