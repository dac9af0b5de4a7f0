// Smoke test of the load dialog on the real backend: two save files, the dialog opened over the
// game's window (answering itself), and what the window shows while it is open read back: the
// selected slot's thumbnail stretched into its black frame, rows drawn in the list, and every
// character of the rows and of the caption in the 16-pixel list font of the atlas. Run under
// Xvfb by run_smoke.sh; with an argument, the shown picture is also written there as a PNG.
#include <SDL.h>
#include <imgui.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/save_files.h"
#include "game/save_load_dialog.h"
#include "pixel/dib_surface.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/sdl/main_window.h"
#include "platform/sjis.h"
#include "platform/time.h"
#include "resources/resources.h"
#include "shell/app.h"
#include "shell/app_state.h"
#include "support/png_io.h"

namespace {

constexpr uint32_t kThumbnailColor = 0xFFFF00FF;
constexpr int32_t kList = res::kSaveLoadSlotList;

struct Seen {
  int frames = 0;
  std::vector<uint32_t> pixels;  // the whole window, 0xAARRGGBB
  int width = 0, height = 0;
  std::vector<std::string> rows;
  std::string caption;
  bool list_font = false;      // a 16-pixel font is in the atlas
  std::string missing_glyphs;  // characters of rows or caption the list font cannot show
} g_seen;

// Every character of the text that the font has no glyph of its own for.
void CheckGlyphs(ImFont* font, const std::string& cp932) {
  std::string utf8 = plat::Cp932ToUtf8(cp932);
  for (size_t i = 0; i < utf8.size();) {
    uint8_t lead = uint8_t(utf8[i]);
    size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + n > utf8.size()) break;
    uint32_t c = n == 1 ? lead : lead & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) c = c << 6 | (uint8_t(utf8[i + k]) & 0x3F);
    if (c >= 0x20 && !font->FindGlyphNoFallback(ImWchar(c))) g_seen.missing_glyphs += utf8.substr(i, n);
    i += n;
  }
}

void OnDialogFrame(plat::Dialog* d) {
  const plat::sdl::MainWindowInfo& info = plat::sdl::MainWindow();
  SDL_GetRendererOutputSize(info.renderer, &g_seen.width, &g_seen.height);
  g_seen.pixels.assign(size_t(g_seen.width) * size_t(g_seen.height), 0);
  if (SDL_RenderReadPixels(info.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, g_seen.pixels.data(), g_seen.width * 4) !=
      0)
    g_seen.pixels.clear();
  ++g_seen.frames;
  g_seen.rows.clear();
  for (int32_t i = 0; i < plat::ListCount(d, kList); ++i) g_seen.rows.push_back(plat::ListString(d, kList, i));
  g_seen.caption = plat::DialogCaption(d);
  g_seen.missing_glyphs.clear();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  for (ImFont* font : atlas->Fonts) {
    if (font->FontSize != 16.0f) continue;
    g_seen.list_font = true;
    for (const std::string& row : g_seen.rows) CheckGlyphs(font, row);
    CheckGlyphs(font, g_seen.caption);
  }
}

int Fail(const char* what) {
  std::fprintf(stderr, "save dialog smoke: %s\n", what);
  return 1;
}

// The bounding box of the pixels of one colour.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  long count = 0;
};
Box Find(uint32_t color) {
  Box b;
  for (int y = 0; y < g_seen.height; ++y)
    for (int x = 0; x < g_seen.width; ++x)
      if ((g_seen.pixels[size_t(y) * size_t(g_seen.width) + size_t(x)] | 0xFF000000u) == color) {
        b.left = std::min(b.left, x), b.top = std::min(b.top, y);
        b.right = std::max(b.right, x + 1), b.bottom = std::max(b.bottom, y + 1);
        ++b.count;
      }
  return b;
}

uint32_t At(int x, int y) { return g_seen.pixels[size_t(y) * size_t(g_seen.width) + size_t(x)] | 0xFF000000u; }

}  // namespace

int main(int argc, char** argv) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");  // keeps what is shown readable
  std::string folder = (std::filesystem::temp_directory_path() / "quoral-save-smoke-XXXXXX").string();
  if (!mkdtemp(folder.data())) return Fail("no folder");
  std::filesystem::current_path(folder);
  plat::MakeDirectory("save");

  InitWindowSystem(nullptr);
  App* app = new App;
  g_main_window = app->CreateMainWindow(plat::LoadMenu(res::MainMenu()));
  if (!g_main_window || !plat::sdl::MainWindow().renderer) return Fail("no SDL window");

  // Two saves: the first with a thumbnail of one colour, and the last saved slot on it.
  DibSurface screen(32);
  screen.Create(800, -600);
  screen.FillRect(nullptr, kThumbnailColor);
  ScreenSurface = &screen;
  plat::FixLocalTime(plat::LocalTime{2003, 7, 2, 15, 21, 4, 9, 0});
  bool saved = SaveToSlot(1, SJIS(u8"第一章の終わり")) && SaveToSlot(2, "chapter 2");
  ScreenSurface = nullptr;
  if (!saved) return Fail("cannot write the save files");
  g_global_save.last_saved_slot = 0;

  plat::sdl::SetDialogFrameHook(OnDialogFrame);
  int32_t result = SaveLoadDialog(1);
  plat::sdl::SetDialogFrameHook(nullptr);

  if (argc > 1 && !g_seen.pixels.empty()) {
    support::ArgbImage image{g_seen.width, g_seen.height, g_seen.pixels};
    std::vector<uint8_t> png = support::EncodePng(image, false);
    if (FILE* f = std::fopen(argv[1], "wb")) {
      std::fwrite(png.data(), 1, png.size(), f);
      std::fclose(f);
    }
  }
  ShutdownWindowSystem();
  std::filesystem::remove_all(folder);

  if (result != -1) return Fail("the dialog did not answer itself");
  if (g_seen.frames == 0 || g_seen.pixels.empty()) return Fail("no dialog frame was read back");
  if (g_seen.caption != SJIS(u8"ロード")) return Fail("wrong caption");
  if (g_seen.rows.size() != 99 || !g_seen.rows[0].starts_with(">01 2003/07/15 21:04:09 ") ||
      !g_seen.rows[1].starts_with(" 02 2003/07/15 21:04:09 chapter 2") || !g_seen.rows[2].starts_with(" 03 ----/--/--"))
    return Fail("wrong rows");
  if (!g_seen.list_font) return Fail("the list font is not in the atlas");
  if (!g_seen.missing_glyphs.empty()) {
    std::fprintf(stderr, "save dialog smoke: no glyph for '%s'\n", g_seen.missing_glyphs.c_str());
    return 1;
  }

  // The thumbnail: the stored picture fills the frame's inside (104 x 92 less the border).
  Box thumb = Find(kThumbnailColor);
  std::printf("save dialog smoke: thumbnail at (%d, %d)-(%d, %d), %ld pixels\n", thumb.left, thumb.top, thumb.right,
              thumb.bottom, thumb.count);
  if (thumb.right - thumb.left != 102 || thumb.bottom - thumb.top != 90 || thumb.count != 102 * 90)
    return Fail("the thumbnail is not shown whole");
  if (At(thumb.left - 1, thumb.top) != 0xFF000000u || At(thumb.right, thumb.bottom - 1) != 0xFF000000u ||
      At(thumb.left, thumb.top - 1) != 0xFF000000u || At(thumb.left, thumb.bottom) != 0xFF000000u)
    return Fail("the thumbnail has no black frame");

  // The list box lies left of the thumbnail (both placed from the template); its first rows
  // carry text, drawn darker than the list's background.
  int list_left = thumb.left - 1 - 2 * 273 + 2 * 7, list_top = thumb.top - 1 - 2 * 28 + 2 * 18;
  int dark_rows = 0;
  for (int y = list_top; y < list_top + 48; ++y) {
    int dark = 0;
    for (int x = list_left + 4; x < list_left + 440; ++x) {
      uint32_t p = At(x, y);
      int luma = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
      dark += luma < 3 * 96;
    }
    dark_rows += dark > 3;
  }
  std::printf("save dialog smoke: %d of the list's first 48 pixel rows carry text\n", dark_rows);
  if (dark_rows < 12) return Fail("the list shows no rows");
  std::printf("save dialog smoke: done\n");
  return 0;
}
