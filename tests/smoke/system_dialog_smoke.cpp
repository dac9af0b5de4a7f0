// Smoke test of the system settings dialog on the real backend: it opens over the main window,
// drawn by Dear ImGui, every character of its texts has a glyph of its own in the font, and
// the window shows the colour preview in the settings' colour at the size of its dialog
// units, inside the dialog centred on the client area. Run under Xvfb by run_smoke.sh, where
// the dialog answers itself (cancel) after a few frames, and the window then shows only the
// picture behind it; with an argument, the last frame read is also written there as a PNG.
#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "game/settings_dialogs.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/sdl/main_window.h"
#include "platform/sjis.h"
#include "resources/resources.h"
#include "shell/app.h"
#include "shell/app_state.h"
#include "support/png_io.h"

namespace {

constexpr uint32_t kBehind = 0xFF303030u;
constexpr uint8_t kColor[4] = {12, 200, 34, 160};
constexpr uint32_t kPreview = 0xFF0CC822u;

// The frames the window showed, read back at the start of each next ImGui frame (the
// software renderer keeps what it presented readable).
std::vector<std::vector<uint32_t>> g_frames;

void ReadBack(ImGuiContext*, ImGuiContextHook*) {
  const plat::sdl::MainWindowInfo& info = plat::sdl::MainWindow();
  std::vector<uint32_t> out(size_t(plat::kClientWidth) * plat::kClientHeight);
  SDL_Rect area{0, info.client_top, plat::kClientWidth, plat::kClientHeight};
  if (SDL_RenderReadPixels(info.renderer, &area, SDL_PIXELFORMAT_ARGB8888, out.data(), plat::kClientWidth * 4) == 0)
    g_frames.push_back(std::move(out));
}

// Characters of the dialog's texts that the font draws with its fallback glyph.
int MissingGlyphs(const plat::DialogTemplate& tmpl) {
  const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  int missing = 0;
  auto check = [&](const char8_t* utf8) {
    if (!utf8) return;
    const char* text = reinterpret_cast<const char*>(utf8);
    const char* end = text + std::strlen(text);
    while (text < end) {
      unsigned int c = 0;
      text += ImTextCharFromUtf8(&c, text, end);
      if (c >= 0x20 && !font->FindGlyphNoFallback(ImWchar(c))) {
        std::fprintf(stderr, "system dialog smoke: no glyph for U+%04X\n", c);
        ++missing;
      }
    }
  };
  check(tmpl.caption);
  for (size_t i = 0; i < tmpl.control_count; ++i) check(tmpl.controls[i].text);
  return missing;
}

struct Box {
  int left = plat::kClientWidth, top = plat::kClientHeight, right = -1, bottom = -1;
  size_t count = 0;
};

Box Find(const std::vector<uint32_t>& frame, uint32_t argb) {
  Box box;
  for (int y = 0; y < plat::kClientHeight; ++y)
    for (int x = 0; x < plat::kClientWidth; ++x)
      if ((frame[size_t(y) * plat::kClientWidth + size_t(x)] | 0xFF000000u) == argb) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
        ++box.count;
      }
  return box;
}

int Fail(const char* what) {
  std::fprintf(stderr, "system dialog smoke: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  InitWindowSystem(nullptr);
  App* app = new App;
  g_main_window = app->CreateMainWindow(plat::LoadMenu(res::MainMenu()));
  if (!g_main_window || !plat::sdl::MainWindow().renderer || !ImGui::GetCurrentContext())
    return Fail("no SDL window with Dear ImGui");
  plat::ClientPixels fb = plat::ClientFramebuffer(g_main_window);
  for (int32_t y = 0; y < fb.height; ++y)
    std::fill(fb.pixels + y * fb.stride, fb.pixels + y * fb.stride + fb.width, kBehind);
  plat::PresentClient(g_main_window);

  g_font_names = {SJIS(u8"ＭＳ ゴシック"), SJIS(u8"ＭＳ 明朝")};
  std::memcpy(g_game_settings.BaseColor, kColor, sizeof kColor);
  std::strcpy(g_game_settings.FontName, SJIS(u8"ＭＳ 明朝"));
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_NewFramePre;
  hook.Callback = ReadBack;
  ImGui::AddContextHook(ImGui::GetCurrentContext(), &hook);
  SystemSettingsDialog();
  // What the window shows once the dialog has ended, before anything else draws: at a page
  // that waits nothing would draw over a dialog left on it.
  const size_t frames_read = g_frames.size();
  ReadBack(nullptr, nullptr);
  std::vector<uint32_t> after;
  if (g_frames.size() > frames_read) {
    after = std::move(g_frames.back());
    g_frames.pop_back();
  }

  const plat::DialogTemplate& tmpl = *res::FindDialogTemplate(res::kSystemDialog);
  const int missing = MissingGlyphs(tmpl);
  // The preview: 27 x 63 units at (167, 29) of a dialog centred on the client area.
  const int width = 27 * plat::kDialogUnitPixels, height = 63 * plat::kDialogUnitPixels;
  const int dialog_left = (plat::kClientWidth - tmpl.width * plat::kDialogUnitPixels) / 2;
  const int dialog_top = (plat::kClientHeight - tmpl.height * plat::kDialogUnitPixels) / 2;
  bool shown = false;
  size_t covered = 0;
  for (const std::vector<uint32_t>& frame : g_frames) {
    Box box = Find(frame, kPreview);
    Box behind = Find(frame, kBehind);
    covered = std::max(covered, size_t(plat::kClientWidth) * plat::kClientHeight - behind.count);
    std::printf("system dialog smoke: preview at %d,%d %dx%d (%zu pixels)\n", box.left, box.top, box.right - box.left,
                box.bottom - box.top, box.count);
    shown = shown || (std::abs(box.right - box.left - width) <= 1 && std::abs(box.bottom - box.top - height) <= 1 &&
                      box.count >= size_t(width * height) * 9 / 10 &&
                      std::abs(box.left - (dialog_left + 167 * plat::kDialogUnitPixels)) <= 1 &&
                      box.top >= dialog_top + 29 * plat::kDialogUnitPixels && box.top <= dialog_top + 29 * 2 + 40);
  }
  ShutdownWindowSystem();
  if (argc > 1 && !g_frames.empty()) {
    std::vector<uint8_t> png = support::EncodePng({plat::kClientWidth, plat::kClientHeight, g_frames.back()}, false);
    if (FILE* f = std::fopen(argv[1], "wb")) {
      std::fwrite(png.data(), 1, png.size(), f);
      std::fclose(f);
    }
  }
  // The dialog covers its own area of the picture behind it.
  const size_t dialog_area = size_t(tmpl.width) * tmpl.height * plat::kDialogUnitPixels * plat::kDialogUnitPixels;
  std::printf("system dialog smoke: %zu frames read, %d glyphs missing, %zu pixels covered\n", g_frames.size(), missing,
              covered);
  if (g_frames.empty()) return Fail("cannot read the window back");
  if (missing) return Fail("characters without a glyph");
  if (covered < dialog_area) return Fail("no dialog over the picture");
  if (!shown) return Fail("no colour preview in the dialog");
  if (Find(after, kBehind).count != size_t(plat::kClientWidth) * plat::kClientHeight)
    return Fail("the dialog is still shown after it ended");
  std::printf("system dialog smoke: done\n");
  return 0;
}
