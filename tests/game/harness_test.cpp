// The game harness itself: the program runs on a built game folder, the test body runs inside
// it with the window object and the SYSTEM picture, and what it shows reaches the client picture.
#include "support/game/harness.h"

#include <gtest/gtest.h>

#include "draw/screen_objects.h"
#include "game/game_screen.h"
#include "pixel/dib_surface.h"
#include "shell/frame_step.h"

namespace {

using support::GameTest;

class HarnessTest : public GameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HarnessTest, BodyShowsPartOfTheSystemPictureInTheWindow) {
  loose = GetParam();
  uint32_t seen = 0;
  int code = RunInGame([&] {
    ASSERT_NE(g_system_picture, nullptr);
    ASSERT_NE(g_window_root, nullptr);
    Rect button{752, 288, 800, 312};
    ScopedObject<ImageObject> image(new ImageObject(g_system_picture, &button));
    image->SetPosition(10.0f, 20.0f);
    g_window_root->Adopt(image.get());
    PumpFrame();
    support::ArgbImage client = Client();
    ASSERT_EQ(client.width, 800);
    seen = client.pixels[25 * 800 + 15];
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(seen, support::system_colors::kButtons[0]);
}

INSTANTIATE_TEST_SUITE_P(ArchivesAndLooseFolders, HarnessTest, ::testing::Bool());

}  // namespace
