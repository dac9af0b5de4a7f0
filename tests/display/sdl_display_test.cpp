// The display device on the real backend, with SDL's dummy video driver (one 1024 x 768 mode):
// a full-screen request at 800 x 600, a size the display lacks, goes into the desktop's own
// full screen (the picture scaled); one at an offered size goes into SDL's full screen and back.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "display/display_device.h"
#include "platform/backend.h"
#include "platform/sdl/main_window.h"
#include "platform/window.h"

namespace {

class SdlDisplay : public ::testing::Test {
 protected:
  // SDL reads SDL_VIDEODRIVER when its video part starts, so the variable is set before the
  // backend is selected. The class has to be registered before the window that names it is
  // created. The outer size 806 x 627 leaves an 800 x 600 client area once 6 columns and 27 rows
  // go to the frame and caption.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("QUORAL_AUTO_ANSWER", "1", 1);
    plat::SelectBackend(plat::Backend::kSdl);
    plat::WindowClassInfo info;
    info.proc = plat::DefWindowProc;
    info.class_name = "QUORALSDL";
    plat::RegisterWindowClass(info);
    window = plat::CreateWindowEx(0, "QUORALSDL", "sdl display", plat::kWsCaption | plat::kWsSysMenu | plat::kWsVisible,
                                  0, 0, 806, 627, nullptr, nullptr, nullptr);
  }
  // Undoes SetUp in reverse: the window goes before its class, and the headless backend is put
  // back so that tests run later in the process do not inherit SDL.
  void TearDown() override {
    if (window) plat::DestroyWindow(window);
    plat::UnregisterWindowClass("QUORALSDL");
    plat::SelectBackend(plat::Backend::kHeadless);
    unsetenv("QUORAL_AUTO_ANSWER");
  }
  // True for both kinds of full screen, because SDL's desktop full-screen flag contains the
  // SDL_WINDOW_FULLSCREEN bit. Without an SDL window the answer is false.
  bool FullScreen() {
    SDL_Window* w = plat::sdl::MainWindow().window;
    return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
  }
  plat::Window* window = nullptr;
};

TEST_F(SdlDisplay, ModesCountAThirtyTwoBitPixelAsThirtyTwoBits) {
  ASSERT_NE(window, nullptr);
  if (!plat::sdl::MainWindow().window) GTEST_SKIP() << "no SDL dummy video driver";
  EXPECT_EQ(GetDXVersion(), 0x700);
  std::vector<plat::DisplayDriverInfo> drivers = plat::EnumerateDisplayDrivers();
  ASSERT_FALSE(drivers.empty());
  EXPECT_FALSE(drivers[0].has_guid);

  DisplayDevice device(16);
  // The fifth argument asks for full screen, and a result of 0 means success. The request names 24
  // bits, yet the modes are expected to count 32.
  ASSERT_EQ(device.Init(window, 800, 600, 24, 1, 0, 0), 0);
  ASSERT_GT(g_display_mode_count, 0);
  EXPECT_EQ(g_display_modes[0].bits, 32);
  EXPECT_EQ(device.windowed(), 0) << "the display has no 800 x 600 mode: its desktop's full screen stands in";
  EXPECT_TRUE(FullScreen());
  device.SetFullScreen(0);
  EXPECT_EQ(device.windowed(), 1);
  EXPECT_FALSE(FullScreen());
}

// Every display offers a mode of the client area's size, at its desktop's depth.
TEST_F(SdlDisplay, AModeOfTheClientAreasSizeIsAlwaysOffered) {
  ASSERT_NE(window, nullptr);
  if (!plat::sdl::MainWindow().window) GTEST_SKIP() << "no SDL dummy video driver";
  plat::DisplayObject* object = nullptr;
  ASSERT_EQ(plat::CreateDisplayObject(nullptr, &object), 0);
  std::vector<plat::DisplayModeInfo> modes;
  plat::EnumerateDisplayModes(object, &modes);
  plat::ReleaseDisplayObject(object);
  int found = 0;
  // An 800 x 600 mode at another depth adds nothing, and a second 32-bit entry would make the
  // count 2 and fail.
  for (const plat::DisplayModeInfo& m : modes)
    if (m.width == 800 && m.height == 600) found += m.bits == 32 ? 1 : 0;
  EXPECT_EQ(found, 1);
}

TEST_F(SdlDisplay, AnOfferedModeGoesIntoFullScreenAndBack) {
  ASSERT_NE(window, nullptr);
  if (!plat::sdl::MainWindow().window) GTEST_SKIP() << "no SDL dummy video driver";
  plat::DisplayObject* probe = nullptr;
  ASSERT_EQ(plat::CreateDisplayObject(nullptr, &probe), 0);
  std::vector<plat::DisplayModeInfo> modes;
  plat::EnumerateDisplayModes(probe, &modes);
  plat::ReleaseDisplayObject(probe);
  ASSERT_FALSE(modes.empty());
  // Size and depth come from the list itself, so the request matches an offered mode whatever the
  // driver reports. The vector outlives the probe object, which is released before the device is
  // made.
  plat::DisplayModeInfo m = modes[0];

  DisplayDevice device(16);
  ASSERT_EQ(device.Init(window, m.width, m.height, m.bits, 0, 0, 0), 0);
  EXPECT_EQ(device.windowed(), 1);
  device.SetFullScreen(1);
  EXPECT_EQ(device.windowed(), 0);
  EXPECT_TRUE(FullScreen());
  device.SetFullScreen(0);
  EXPECT_EQ(device.windowed(), 1);
  EXPECT_FALSE(FullScreen());
}

}  // namespace
