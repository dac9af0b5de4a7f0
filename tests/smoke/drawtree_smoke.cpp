// Smoke test of the presentation on the real backend: a composed scene of screen objects under
// the WindowObject bound to an SDL main window, presented through the tiles and the strip, and
// read back from what the window shows (the software renderer keeps it readable). A change
// then presents only its tiles (and only they are taken over by the window's texture), and an
// unchanged frame presents nothing. Run under Xvfb by run_smoke.sh; with an argument, the
// shown picture is also written there as a PNG.
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "draw/screen_objects.h"
#include "platform/sdl/main_window.h"
#include "platform/window.h"
#include "support/png_io.h"

namespace {

plat::LResult Proc(plat::Window* w, uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::DefWindowProc(w, m, wp, lp);
}

std::unique_ptr<DibSurface> Picture(int32_t w, int32_t h, uint32_t (*pixel)(int32_t x, int32_t y)) {
  auto s = std::make_unique<DibSurface>(32);
  if (!s->Create(w, -h)) return nullptr;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) reinterpret_cast<uint32_t*>(s->view().Row(y))[x] = pixel(x, y);
  return s;
}

// What the window shows of its client area, as 0xAARRGGBB.
std::vector<uint32_t> Shown() {
  const plat::sdl::MainWindowInfo& info = plat::sdl::MainWindow();
  std::vector<uint32_t> out(size_t(plat::kClientWidth) * plat::kClientHeight);
  SDL_Rect area{0, info.client_top, plat::kClientWidth, plat::kClientHeight};
  if (SDL_RenderReadPixels(info.renderer, &area, SDL_PIXELFORMAT_ARGB8888, out.data(), plat::kClientWidth * 4) != 0)
    out.clear();
  return out;
}

int Fail(const char* what) {
  std::fprintf(stderr, "drawtree smoke: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  plat::WindowClassInfo cls;
  cls.proc = Proc;
  cls.class_name = "DrawTreeSmoke";
  plat::RegisterWindowClass(cls);
  plat::Window* main = plat::CreateWindowEx(0, "DrawTreeSmoke", "drawtree smoke", plat::kWsCaption, 0, 0, 806, 647,
                                            nullptr, nullptr, nullptr);
  if (!main || !plat::sdl::MainWindow().renderer) return Fail("no SDL window");

  auto background = Picture(800, 600, [](int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x * 255 / 799) << 16 | uint32_t(y * 255 / 599) << 8 | 0x40;
  });
  auto disc = Picture(120, 120, [](int32_t x, int32_t y) {
    int32_t d = (x - 60) * (x - 60) + (y - 60) * (y - 60);
    return (d < 3600 ? uint32_t(255 - d * 255 / 3600) : 0u) << 24 | 0xFFFFFF;
  });
  {
    WindowObject root;
    if (!root.Attach(main)) return Fail("attach failed");
    root.SetBackgroundColor(0xFF000000);
    auto* back = new ImageObject(background.get(), nullptr);
    auto* layer = new NodeObject;
    auto* glow = new ImageObject(disc.get(), nullptr);
    auto* box = new CanvasObject(300, 80);
    root.Adopt(back);
    root.Adopt(layer);
    layer->Adopt(glow);
    layer->Adopt(box);
    DrawParams alpha;
    alpha.flags = kDrawPerPixelWeight;
    glow->drawable()->SetDrawParams(&alpha, 1);
    box->surface()->FillRect(nullptr, 0xFF303070);
    layer->SetPosition(100.0f, 80.0f);
    box->SetPosition(50.0f, 380.0f);

    if (!root.Present(nullptr, 0)) return Fail("present failed");
    std::vector<uint32_t> shown = Shown();
    if (shown.empty()) return Fail("cannot read the window back");
    plat::ClientPixels fb = plat::ClientFramebuffer(main);
    size_t differ = 0;
    for (size_t i = 0; i < shown.size(); ++i) differ += (shown[i] | 0xFF000000u) != fb.pixels[i];
    uint32_t box_pixel = shown[size_t(480) * plat::kClientWidth + 200] | 0xFF000000u;
    uint32_t glow_centre = shown[size_t(140) * plat::kClientWidth + 160] | 0xFF000000u;
    std::printf("drawtree smoke: shown %zu pixels, %zu differ from the framebuffer; box %08X, glow %08X\n",
                shown.size(), differ, box_pixel, glow_centre);
    if (argc > 1) {
      support::ArgbImage image{plat::kClientWidth, plat::kClientHeight, shown};
      std::vector<uint8_t> png = support::EncodePng(image, false);
      if (FILE* f = std::fopen(argv[1], "wb")) {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
      }
    }
    if (differ != 0 || box_pixel != 0xFF303070u || glow_centre < 0xFFF00000u) return Fail("the window shows no scene");

    // Only the changed tiles reach the window; an unchanged frame shows nothing new.
    glow->SetPosition(300.0f, 0.0f);
    if (!root.Present(nullptr, 0) || !root.Present(nullptr, 0)) return Fail("present failed");
    shown = Shown();
    if (shown.empty() || (shown[size_t(140) * plat::kClientWidth + 160] | 0xFF000000u) == glow_centre)
      return Fail("the moved picture is still shown at its old place");
    for (size_t i = 0; i < shown.size(); ++i)
      if ((shown[i] | 0xFF000000u) != fb.pixels[i]) return Fail("the changed part was not taken over whole");
    root.Close();  // the scene's objects go, each taking its drawable along
    root.Detach();
  }
  plat::DestroyWindow(main);
  std::printf("drawtree smoke: done\n");
  return 0;
}
