// Smoke test of the real backend: the main window with its menu bar, a picture in the client
// area, dialog 110's layout and the driver dialog answering themselves, the close question,
// and a clean end. Run under Xvfb by run_smoke.sh.
#include <cstdio>

#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/sdl/main_window.h"
#include "platform/sjis.h"
#include "resources/resources.h"
#include "shell/app.h"
#include "shell/driver_select.h"

namespace {

// Fills the list when the dialog opens, paints its picture frame, and ends the dialog with -1 on
// either button, the result main checks for. It returns 1 for a message it has dealt with and 0
// for the rest.
intptr_t ListDialogProc(plat::Dialog* d, uint32_t message, plat::WParam wparam, plat::LParam) {
  if (message == plat::kWmInitDialog) {
    for (int i = 1; i <= 99; ++i) {
      char row[64];
      std::snprintf(row, sizeof row, " %02d ----/--/-- --:--:-- --------------------", i);
      plat::AddListString(d, res::kSaveLoadSlotList, row);
    }
    plat::SetControlText(d, res::kSaveLoadCommentEdit, SJIS(u8"コメント"));
    return 1;
  }
  if (message == plat::kWmPaint) {
    plat::FramePixels f = plat::ControlFrame(d, res::kSaveLoadThumbnail);
    // The frame is written as one packed run of width * height pixels, with no stride between
    // rows.
    for (int32_t i = 0; i < f.width * f.height; ++i) f.pixels[i] = 0xFF808080u;
    return 1;
  }
  if (message == plat::kWmCommand &&
      (plat::LowWord(wparam) == plat::kIdOkButton || plat::LowWord(wparam) == plat::kIdCancelButton)) {
    plat::EndDialog(d, -1);
    return 1;
  }
  return 0;
}

// Takes messages off the queue until it is empty, then returns without waiting for more. A message
// that TranslateAccelerator accepts goes no further, so a shortcut is not also dispatched as a
// key.
void Pump(plat::Window* main) {
  plat::Message m;
  while (plat::PeekMessage(m, true)) {
    if (!plat::TranslateAccelerator(main, &res::MainAccelerators(), m)) {
      plat::TranslateMessage(m);
      plat::DispatchMessage(m);
    }
  }
}

}  // namespace

int main() {
  InitWindowSystem(nullptr);
  App* app = new App;
  plat::Menu* menu = plat::LoadMenu(res::MainMenu());
  plat::Window* main = app->CreateMainWindow(menu);
  const plat::sdl::MainWindowInfo& info = plat::sdl::MainWindow();
  if (!main || !info.window || !info.renderer || info.client_top != plat::kMenuBarHeight) {
    std::fprintf(stderr, "smoke: no SDL window with a menu bar\n");
    return 1;
  }
  plat::ClientPixels fb = plat::ClientFramebuffer(main);
  // A gradient, red growing with x and blue with y: the pixel at (400, 300) is 0xFF640064. Rows
  // are stride pixels apart, which may be more than the width.
  for (int32_t y = 0; y < fb.height; ++y)
    for (int32_t x = 0; x < fb.width; ++x)
      fb.pixels[y * fb.stride + x] = 0xFF000000u | uint32_t(x / 4) << 16 | uint32_t(y / 3);
  plat::PresentClient(main);
  Pump(main);

  const plat::DialogTemplate* tmpl = res::FindDialogTemplate(res::kSaveLoadDialog);
  intptr_t result = plat::RunDialog(*tmpl, main, ListDialogProc, 0);
  int32_t driver = ShowDriverSelectDialog({SJIS(u8"プライマリ ディスプレイ ドライバ")});
  // Posting only queues the message; the Pump after it delivers it, so both must come before the
  // shutdown.
  plat::PostMessage(main, plat::kWmClose, 0, 0);  // answered with its default, No
  Pump(main);
  ShutdownWindowSystem();
  bool ok = result == -1 && driver == -1;
  std::printf("smoke: %s (dialog %ld, driver %d)\n", ok ? "done" : "FAILED", long(result), int(driver));
  return ok ? 0 : 1;
}
