// The display layer's entries of the entry's table: the device and the screen behind the
// interfaces the entry and the main window use; with the lower layers wired as the program
// does, the driver dialog and the surface restore hook.
#include "entry/display_parts.h"

#include <gtest/gtest.h>

#include "base/settings.h"
#include "display/display_device.h"
#include "display/display_fixture.h"
#include "display/restorable_surface.h"
#include "entry/engine_parts.h"
#include "entry/wiring.h"
#include "platform/dialog.h"
#include "resources/resource_ids.h"
#include "scene/transform_node.h"
#include "shell/driver_select.h"
#include "shell/shell_hooks.h"

namespace {

// Drives the display layer through the function table the entry itself uses, so the device and the
// screen are reached only by the interfaces they hand out. Each test starts from cleared shell
// hooks, has the lower layers wired and the table filled, then creates its device or screen from
// that table. The shell hooks, the driver chooser and the settings providers are process-wide, so
// they are emptied again before the base fixture is torn down. Devices are deleted by the test
// that made them, while the screen goes through its own Release.
class DisplayPartsTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // Cleared before WireLowerLayers, which fills the restore hook checked below; in the other
    // order the clearing would wipe it out.
    g_shell_hooks = {};
    WireLowerLayers();
    FillDisplayParts(parts);
  }
  void TearDown() override {
    g_shell_hooks = {};
    g_driver_chooser = nullptr;
    g_settings_providers = {};
    DisplayTest::TearDown();
  }
  EngineParts parts;
};

TEST_F(DisplayPartsTest, TheDeviceAnswersTheEntryAndTheMainWindow) {
  EXPECT_EQ(parts.get_dx_version(), 0x700u);
  EXPECT_EQ(parts.clear_surface_registry, ClearSurfaceRegistry);
  EXPECT_EQ(g_shell_hooks.restore_lost_surfaces, RestoreLostSurfaces);
  DisplayDevicePart* d = parts.create_display_device(16);
  // The last three arguments are full screen, driver choice and refresh rate, so this device
  // begins in full screen and opens no driver dialog.
  ASSERT_EQ(d->Init(window, 800, 600, 24, 1, 0, 0), 0);
  EXPECT_FALSE(d->IsWindowed());
  d->SetFullScreen(0);
  EXPECT_TRUE(d->IsWindowed());
  d->SetFullScreen(1);
  EXPECT_FALSE(d->IsWindowed());
  EXPECT_FALSE(d->PrimaryLost());
  plat::headless::LoseDisplaySurfaces();
  d->Suspend();
  // The loss is read after Suspend and must last until Resume and RestorePrimary have both run.
  EXPECT_TRUE(d->PrimaryLost());
  d->Resume();
  d->RestorePrimary();
  EXPECT_FALSE(d->PrimaryLost());
  d->ClearBackBuffer(0);
  d->RestoreDisplayMode();
  EXPECT_FALSE(plat::headless::DisplayIsFullScreen());
  delete d;
  EXPECT_EQ(plat::headless::LiveDisplaySurfaces(), 0);
}

TEST_F(DisplayPartsTest, TheDriverDialogChoosesTheDriver) {
  plat::headless::DisplayFixture f = plat::headless::DefaultDisplayFixture();
  plat::DisplayDriverInfo second;
  second.description = "Second";
  second.has_guid = true;
  // A mark to recognise the driver by: the same 3 must turn up in g_chosen_driver_guid once list
  // entry 1 is picked.
  second.guid[0] = 3;
  f.drivers.push_back(second);
  plat::headless::SetDisplayFixture(f);
  EXPECT_EQ(g_driver_chooser, ShowDriverSelectDialog);
  // The answer is queued before Init, because the dialog opens inside that call and nobody is
  // there to click.
  plat::headless::QueueDialogAnswer(res::kDriverDialog, [](plat::Dialog* dialog) {
    plat::ChooseListItem(dialog, res::kDriverCombo, 1);
    plat::ClickControl(dialog, plat::kIdOkButton);
  });
  DisplayDevicePart* d = parts.create_display_device(16);
  ASSERT_EQ(d->Init(window, 800, 600, 24, 0, 1, 0), 0);
  ASSERT_NE(g_chosen_driver_guid, nullptr);
  EXPECT_EQ(g_chosen_driver_guid[0], 3);
  delete d;

  plat::headless::QueueDialogAnswer(res::kDriverDialog,
                                    [](plat::Dialog* dialog) { plat::ClickControl(dialog, plat::kIdCancelButton); });
  d = parts.create_display_device(16);
  ASSERT_EQ(d->Init(window, 800, 600, 24, 0, 1, 0), 0);
  EXPECT_EQ(g_chosen_driver_guid, nullptr) << "cancelled: the first entry, the primary display driver";
  delete d;
}

TEST_F(DisplayPartsTest, TheScreenJoinsTheTreeAndLeavesItOnRelease) {
  ScreenPart* s = parts.create_screen();
  s->CreateBackSurface(800, 600, 16);
  EXPECT_FALSE(s->DrawsSoftwareCursor());
  s->SetSkip(3, 3);
  s->SetCursorPreset(0);
  auto* root = new TransformGroup;
  root->Adopt(s->AsNode());
  EXPECT_EQ(root->FirstChild(), s->AsNode());
  s->Release();
  // Release has to unhook the node from its parent, or root would keep a child that is gone when
  // Destroy runs.
  EXPECT_EQ(root->FirstChild(), nullptr);
  root->Destroy();
}

}  // namespace
