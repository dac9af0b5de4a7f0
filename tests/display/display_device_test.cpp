// The display device on the headless display: the mode fallbacks with their boxes, surface
// set-up failures, switching between window and full screen, driver choice, the version probe.
#include "display/display_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_fixture.h"
#include "platform/sjis.h"

namespace {

using plat::DisplayModeInfo;
using plat::headless::DisplayFaults;

// Gives a braced list a definite type, which the auto variables in Scenarios() need, as auto
// cannot deduce one from nested braces.
std::vector<DisplayModeInfo> Modes(std::initializer_list<DisplayModeInfo> modes) { return modes; }

class DisplayDeviceTest : public DisplayTest {
 protected:
  // Replaces the mode list alone and keeps the default drivers. It decides what the display lists;
  // Refusing() below decides what it turns down when the mode is set.
  void Offer(const std::vector<DisplayModeInfo>& modes) {
    plat::headless::DisplayFixture f = plat::headless::DefaultDisplayFixture();
    f.modes = modes;
    plat::headless::SetDisplayFixture(f);
  }
  DisplayDevice device{16};
};

// One call of Init and the state it must leave. When `result` is not 0 the test checks only the
// boxes, the release and the window, so the fields after `result` are not compared in those rows.
struct Scenario {
  const char* name;
  std::vector<DisplayModeInfo> modes;
  int32_t bits, full, refresh;
  DisplayFaults faults;
  std::vector<std::string> boxes;  // texts, in order
  int32_t result;                  // 0, or the failing result
  // The state after the fallbacks, so it can be 1 although `full` asked for full screen.
  int32_t windowed;
  // What the device reports, which can differ from the depth really set: setModeRefuses24 keeps 24
  // here while the display shows 32.
  int32_t stored_bits, stored_refresh;
  int32_t shown_bits;  // the depth set in full screen; 0 while windowed
};

// The depths are turned down at the moment the mode is set, even when the list offers them, so the
// search through the list succeeds and the retries with deeper modes are reached.
DisplayFaults Refusing(std::set<int32_t> depths) {
  DisplayFaults f;
  f.refused_depths = std::move(depths);
  return f;
}

// Takes a pointer to a member, so one helper can switch on any single bool of the faults.
DisplayFaults Failing(bool DisplayFaults::*field) {
  DisplayFaults f;
  f.*field = true;
  return f;
}

// The same value appears as 8876024E in the texts of the boxes.
const int32_t kUnsupported = plat::kDisplayUnsupportedMode;
const int32_t kFailed = plat::kDisplayFailed;

// The first rows change the mode list, the middle ones refuse modes, the last ones break one
// set-up step each. A mode that is not listed cannot be set either: setModeRefuses16Then24 refuses
// only 16, yet ends at 32 because 24 is not in its list. The number in "SetDisplayMode(n)" follows
// the starting depth: 3 from 16, 2 from 24, 1 from 32.
std::vector<Scenario> Scenarios() {
  auto m16_32 = Modes({{800, 600, 16, 60}, {800, 600, 32, 60}});
  auto m24 = Modes({{800, 600, 24, 60}});
  auto m24_32 = Modes({{800, 600, 24, 60}, {800, 600, 32, 60}});
  // Has the depth 32 but no 800 x 600, so no change of depth or refresh rate can help and only a
  // window is left.
  auto other = Modes({{640, 480, 32, 60}, {1024, 768, 32, 60}});
  return {
      {"depth24SettlesOn32", m16_32, 24, 1, 0, {}, {}, 0, 0, 32, 0, 32},
      {"refreshNotOffered", m24, 24, 1, 75, {}, {"リフレッシュレートをデフォルトに変更します。"}, 0, 0, 24, 0, 24},
      {"refreshNotOfferedWindowed", m24, 24, 0, 75, {}, {}, 0, 1, 24, 0, 0},
      {"sizeNotOffered", other, 24, 1, 0, {}, {"ウィンドウモードに変更します。"}, 0, 1, 24, 0, 0},
      {"sizeNotOfferedWindowed", other, 24, 0, 0, {}, {}, 0, 1, 24, 0, 0},
      {"depth32NotOffered",
       Modes({{800, 600, 16, 60}}),
       32,
       1,
       0,
       {},
       {"ウィンドウモードに変更します。"},
       0,
       1,
       32,
       0,
       0},
      {"setModeRefuses24", m24_32, 24, 1, 0, Refusing({24}), {}, 0, 0, 24, 0, 32},
      {"setModeRefuses16Then24",
       Modes({{800, 600, 16, 60}, {800, 600, 32, 60}}),
       16,
       1,
       0,
       Refusing({16}),
       {},
       0,
       0,
       16,
       0,
       32},
      {"setModeRefusesAll24",
       m24_32,
       24,
       1,
       0,
       Refusing({24, 32}),
       {"SetDisplayMode(2) FAILED (8876024E)"},
       kUnsupported,
       0,
       24,
       0,
       0},
      {"setModeRefusesAll16",
       Modes({{800, 600, 16, 60}}),
       16,
       1,
       0,
       Refusing({16}),
       {"SetDisplayMode(3) FAILED (8876024E)"},
       kUnsupported,
       0,
       16,
       0,
       0},
      {"setModeRefusesAll32",
       Modes({{800, 600, 32, 60}}),
       32,
       1,
       0,
       Refusing({32}),
       {"SetDisplayMode(1) FAILED (8876024E)"},
       kUnsupported,
       0,
       32,
       0,
       0},
      {"noDirectDraw",
       m24,
       24,
       1,
       0,
       Failing(&DisplayFaults::create_object),
       {"DirectX 7 がインストールされていません。"},
       plat::kDisplayNoDriver,
       0,
       0,
       0,
       0},
      {"exclusiveLevelFails",
       m24,
       24,
       1,
       0,
       Failing(&DisplayFaults::exclusive_level),
       {"SetCooperativeLevel FAILED"},
       kFailed,
       0,
       24,
       0,
       0},
      {"normalLevelFails",
       m24,
       24,
       0,
       0,
       Failing(&DisplayFaults::normal_level),
       {"SetCooperativeLevel FAILED"},
       kFailed,
       1,
       24,
       0,
       0},
      {"primaryFailsFull",
       m24,
       24,
       1,
       0,
       Failing(&DisplayFaults::primary),
       {"CreateSurface FAILED"},
       kFailed,
       0,
       24,
       0,
       0},
      {"attachedFails",
       m24,
       24,
       1,
       0,
       Failing(&DisplayFaults::attached),
       {"GetAttachedSurface FAILED"},
       kFailed,
       0,
       24,
       0,
       0},
      {"primaryFailsWindowed",
       m24,
       24,
       0,
       0,
       Failing(&DisplayFaults::primary),
       {"CreateSurface FAILED"},
       kFailed,
       1,
       24,
       0,
       0},
      {"backFailsWindowed",
       m24,
       24,
       0,
       0,
       Failing(&DisplayFaults::offscreen),
       {"CreateSurface2 FAILED"},
       kFailed,
       1,
       24,
       0,
       0},
      {"clipperFails", m24, 24, 0, 0, Failing(&DisplayFaults::clipper), {"CreateClipper FAILED"}, kFailed, 1, 24, 0, 0},
  };
}

TEST_F(DisplayDeviceTest, InitSettlesTheModeAsTheScenarioTableSays) {
  for (const Scenario& s : Scenarios()) {
    SCOPED_TRACE(s.name);
    // Every scenario starts from a fresh display, window style and call log; otherwise the mode or
    // the boxes of the one before would count in this one.
    plat::headless::ResetDisplay();
    plat::SetWindowStyle(window, kWindowStyle, 0);  // as the window was made
    plat::TakeCallLog();
    Offer(s.modes);
    plat::headless::SetDisplayFaults(s.faults);
    // The answers are queued before Init, because the boxes come up while it runs.
    for (const std::string& text : s.boxes) ExpectBox(text);
    DisplayDevice d(16);
    EXPECT_EQ(d.Init(window, 800, 600, s.bits, s.full, 0, s.refresh), s.result);
    // No answer left over means that each expected box came; the count below means that no other
    // one did.
    EXPECT_EQ(plat::headless::PendingMessageBoxAnswers(), 0u);
    std::vector<std::string> boxes = Calls("msgbox");
    ASSERT_EQ(boxes.size(), s.boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
      // The caption tells the two kinds of box apart: a set-up step that failed has the English
      // one, a fallback to another mode the Japanese one.
      bool setup_failure = s.boxes[i].find("FAILED") != std::string::npos || s.boxes[i].find("DirectX") == 0;
      EXPECT_NE(boxes[i].find(setup_failure ? "'DirectDraw Initialize'" : "'DirectDraw 初期化'"), std::string::npos)
          << boxes[i];
    }
    if (s.result != 0) {
      EXPECT_EQ(d.direct_draw(), nullptr) << "a failed start releases the device";
      EXPECT_EQ(plat::GetWindowStyle(window), kWindowStyle) << "and restores the window";
      EXPECT_FALSE(plat::headless::DisplayIsFullScreen());
      continue;
    }
    EXPECT_EQ(d.windowed(), s.windowed);
    EXPECT_EQ(d.bits(), s.stored_bits);
    EXPECT_EQ(d.refresh(), s.stored_refresh);
    EXPECT_EQ(d.width(), 800);
    EXPECT_NE(d.primary(), nullptr);
    EXPECT_NE(d.back(), nullptr);
    // A clipper belongs to the windowed set-up only; in full screen it must be null.
    EXPECT_EQ(d.clipper() != nullptr, s.windowed == 1);
    EXPECT_EQ(plat::headless::DisplayIsFullScreen(), s.shown_bits != 0);
    if (s.shown_bits) {
      EXPECT_EQ(plat::headless::DisplayCurrentMode().bits, s.shown_bits);
    }
    // The | binds tighter than the conditional, so popup and visible together are the full-screen
    // style.
    EXPECT_EQ(plat::GetWindowStyle(window), s.windowed ? kWindowStyle : plat::kWsPopup | plat::kWsVisible);
  }
}

// The search starts at the depth asked for and goes only deeper, never back to a shallower one: 24
// tries 24 and 32, and 32 has a single try.
TEST_F(DisplayDeviceTest, SetDisplayModeTriesTheDeeperDepthsInOrder) {
  struct {
    int32_t bits;
    std::set<int32_t> refused;
    std::vector<std::string> tried;
    const char* box;
  } cases[] = {
      {16, {16}, {"800x600x16@0 -> 8876024E", "800x600x24@0 -> ok"}, nullptr},
      {16,
       {16, 24, 32},
       {"800x600x16@0 -> 8876024E", "800x600x24@0 -> 8876024E", "800x600x32@0 -> 8876024E"},
       "SetDisplayMode(3) FAILED (8876024E)"},
      {24, {24}, {"800x600x24@0 -> 8876024E", "800x600x32@0 -> ok"}, nullptr},
      {32, {32}, {"800x600x32@0 -> 8876024E"}, "SetDisplayMode(1) FAILED (8876024E)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.bits);
    plat::headless::ResetDisplay();
    plat::SetWindowStyle(window, kWindowStyle, 0);
    // All three depths are listed, so the refused set alone decides where the search stops.
    Offer(Modes({{800, 600, 16, 60}, {800, 600, 24, 60}, {800, 600, 32, 60}}));
    plat::headless::SetDisplayFaults(Refusing(c.refused));
    if (c.box) ExpectBox(c.box);
    plat::TakeCallLog();
    DisplayDevice d(16);
    // The result is not checked, as some cases succeed and others fail; the attempts in the log
    // are what counts.
    d.Init(window, 800, 600, c.bits, 1, 0, 0);
    std::vector<std::string> tried;
    // Other display calls are in the log too; only the mode lines are kept, without their prefix,
    // as size, depth, refresh rate and outcome.
    for (const std::string& call : Calls("display"))
      if (call.rfind("mode ", 0) == 0) tried.push_back(call.substr(5));
    EXPECT_EQ(tried, c.tried);
    EXPECT_EQ(d.bits(), c.bits) << "the stored depth stays as asked";
  }
}

// The answers are 0 for a match, 1 when size and depth are there but not the refresh rate, 2 when
// the size is there but not the depth, and 3 when the size is missing. A refresh rate of 0 matches
// any.
TEST_F(DisplayDeviceTest, FindDisplayModeAnswersInTheOrderOfItsPasses) {
  // 75 Hz is offered at depth 32 only, so 16 at 75 must answer 1: the parts of a match have to
  // come from one and the same entry.
  Offer(Modes({{800, 600, 16, 60}, {800, 600, 32, 75}, {640, 480, 24, 60}}));
  // FindDisplayMode is given no list, so Init has to run first; a windowed start does that without
  // setting a mode.
  ASSERT_EQ(device.Init(window, 800, 600, 16, 0, 0, 0), 0);
  struct {
    int32_t w, h, bits, refresh, want;
  } cases[] = {
      {800, 600, 16, 60, 0}, {800, 600, 16, 75, 1}, {800, 600, 24, 60, 2},  {800, 600, 24, 0, 2},
      {800, 600, 32, 0, 0},  {1024, 768, 16, 0, 3}, {1024, 768, 16, 60, 3}, {640, 480, 24, 0, 0},
  };
  for (auto& c : cases) EXPECT_EQ(FindDisplayMode(c.w, c.h, c.bits, c.refresh), c.want) << c.w << " " << c.bits;
}

TEST_F(DisplayDeviceTest, TheModeTableStopsAtItsCapacity) {
  std::vector<DisplayModeInfo> many;
  // The widths run from 320 to 1419, all with height 200, so none of these entries can pass for
  // 800 x 600. The box and the window below therefore show that the last entry did not get in.
  for (int32_t i = 0; i < 1100; ++i) many.push_back({320 + i, 200, 32, 60});
  many.push_back({800, 600, 32, 60});  // beyond the table: not offered
  Offer(many);
  ExpectBox("ウィンドウモードに変更します。");
  ASSERT_EQ(device.Init(window, 800, 600, 32, 1, 0, 0), 0);
  EXPECT_EQ(g_display_mode_count, kMaxDisplayModes);
  EXPECT_EQ(device.windowed(), 1);
}

TEST_F(DisplayDeviceTest, SwitchingToFullScreenAndBackRestoresTheWindow) {
  ASSERT_EQ(device.Init(window, 800, 600, 24, 0, 0, 0), 0);
  plat::WindowRect before = plat::GetWindowRect(window);
  // Reading the log also empties it, so the next check sees only what SetFullScreen does.
  Calls("display");

  device.SetFullScreen(0);  // already windowed
  EXPECT_TRUE(Calls("display").empty());

  device.SetFullScreen(1);
  EXPECT_EQ(device.windowed(), 0);
  EXPECT_TRUE(plat::headless::DisplayIsFullScreen());
  // 24 was asked for, but the mode set is 32 deep; the refresh rate 0 leaves the choice to the
  // display.
  EXPECT_EQ(plat::headless::DisplayCurrentMode(), (DisplayModeInfo{800, 600, 32, 0}));
  EXPECT_EQ(plat::GetWindowStyle(window), plat::kWsPopup | plat::kWsVisible);
  Calls("display");

  device.SetFullScreen(1);  // already full screen
  EXPECT_TRUE(Calls("display").empty());

  device.SetFullScreen(0);
  EXPECT_EQ(device.windowed(), 1);
  EXPECT_FALSE(plat::headless::DisplayIsFullScreen());
  EXPECT_EQ(plat::GetWindowStyle(window), kWindowStyle);
  plat::WindowRect after = plat::GetWindowRect(window);
  // The full-screen switch changes the style and the place of the window, so both have to be put
  // back.
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_NE(device.clipper(), nullptr);
  EXPECT_NE(device.back(), nullptr);
  // Only the device's own surfaces live: nothing leaked by the switches.
  EXPECT_EQ(plat::headless::LiveDisplaySurfaces(), 2);
}

TEST_F(DisplayDeviceTest, AFailedSwitchFallsBackToAWindow) {
  Offer(Modes({{800, 600, 24, 60}, {800, 600, 32, 60}}));
  ASSERT_EQ(device.Init(window, 800, 600, 24, 0, 0, 0), 0);
  // The faults come after Init, so the windowed start succeeds and only the switch meets them.
  // Both depths that a search from 24 can try are refused.
  plat::headless::SetDisplayFaults(Refusing({24, 32}));
  ExpectBox("SetDisplayMode(2) FAILED (8876024E)");
  device.SetFullScreen(1);
  EXPECT_EQ(device.windowed(), 1);
  EXPECT_NE(device.primary(), nullptr);
  EXPECT_NE(device.back(), nullptr);
  EXPECT_EQ(plat::GetWindowStyle(window), kWindowStyle);
}

// A failure after the mode was set releases the whole device, so the way back to a window has to
// create the object again and not just its surfaces.
TEST_F(DisplayDeviceTest, AFallbackAfterTheDeviceWasReleasedMakesANewOne) {
  ASSERT_EQ(device.Init(window, 800, 600, 24, 0, 0, 0), 0);
  DisplayFaults faults;
  // Only full screen asks for an attached surface, so this fault can stay on while the windowed
  // set-up that follows succeeds.
  faults.attached = true;
  plat::headless::SetDisplayFaults(faults);
  ExpectBox("GetAttachedSurface FAILED");
  device.SetFullScreen(1);
  EXPECT_EQ(device.windowed(), 1);
  ASSERT_NE(device.direct_draw(), nullptr);
  EXPECT_NE(device.primary(), nullptr);
  EXPECT_NE(device.back(), nullptr);
  EXPECT_FALSE(plat::headless::DisplayIsFullScreen());

  // When no new one can be made, the window stays without surfaces and nothing uses them.
  faults.create_object = true;
  // Now both faults are on: the first breaks the switch and releases the device, the second keeps
  // a new one from being made.
  plat::headless::SetDisplayFaults(faults);
  ExpectBox("GetAttachedSurface FAILED");
  device.SetFullScreen(1);
  EXPECT_EQ(device.windowed(), 1);
  EXPECT_EQ(device.direct_draw(), nullptr);
  EXPECT_EQ(device.primary(), nullptr);
  // Both calls run with null pointers in the device and must return without touching a surface.
  device.ClearBackBuffer(0);
  device.SetFullScreen(1);
  EXPECT_EQ(device.windowed(), 1);
}

TEST_F(DisplayDeviceTest, ClearBackBufferFillsTheWholeBackSurface) {
  ASSERT_EQ(device.Init(window, 800, 600, 24, 0, 0, 0), 0);
  device.ClearBackBuffer(0x00123456);
  plat::SurfaceLock lock;
  ASSERT_EQ(plat::LockSurface(device.back(), 0, &lock), 0);
  // Rows are `pitch` bytes apart, which need not be 800 * 4, and a pixel has four bytes; this is
  // the pixel at 799, 599. First and last pixel together show that the fill spans the surface.
  const uint8_t* last = lock.bits + 599 * lock.pitch + 799 * 4;
  // Blue is stored first, so 0x123456 lies in memory as 56 34 12. The fourth byte is left out of
  // the comparison.
  EXPECT_EQ(lock.bits[0] | lock.bits[1] << 8 | lock.bits[2] << 16, 0x123456);
  EXPECT_EQ(last[0] | last[1] << 8 | last[2] << 16, 0x123456);
  plat::UnlockSurface(device.back());
}

TEST_F(DisplayDeviceTest, SuspendAndResumeOnlyKeepAFlag) {
  ASSERT_EQ(device.Init(window, 800, 600, 24, 0, 0, 0), 0);
  // Drops the calls made by Init, so that the last check covers Suspend and Resume alone.
  Calls("display");
  device.Suspend();
  EXPECT_EQ(device.suspended(), 1);
  device.Resume();
  EXPECT_EQ(device.suspended(), 0);
  EXPECT_TRUE(Calls("display").empty());
}

TEST_F(DisplayDeviceTest, TheLostPrimaryReportsItselfUntilRestored) {
  ASSERT_EQ(device.Init(window, 800, 600, 24, 0, 0, 0), 0);
  EXPECT_EQ(plat::IsSurfaceLost(device.primary()), 0);
  plat::headless::LoseDisplaySurfaces();
  EXPECT_EQ(plat::IsSurfaceLost(device.primary()), plat::kDisplaySurfaceLost);
  plat::SurfaceLock lock;
  // The lock fails on a lost surface, so there is nothing to unlock afterwards.
  EXPECT_EQ(plat::LockSurface(device.back(), 0, &lock), plat::kDisplaySurfaceLost);
  EXPECT_EQ(plat::RestoreSurface(device.primary()), 0);
  EXPECT_EQ(plat::IsSurfaceLost(device.primary()), 0);
  EXPECT_EQ(plat::IsSurfaceLost(device.back()), plat::kDisplaySurfaceLost) << "each surface is restored on its own";
}

// Stands in for the dialog that asks for a driver. Its state is static because Choose has no
// object to keep it in, and so it outlasts a test: set `answer` before each use.
struct Chooser {
  static inline int32_t answer = -1;
  static inline std::vector<std::string> offered;
  static int32_t Choose(const std::vector<std::string>& descriptions) {
    offered = descriptions;
    return answer;
  }
};

TEST_F(DisplayDeviceTest, TheDriverChooserPicksTheDriverAndCancelTakesTheFirst) {
  plat::headless::DisplayFixture f = plat::headless::DefaultDisplayFixture();
  plat::DisplayDriverInfo second;
  second.description = "Second Display";
  second.name = "display2";
  second.has_guid = true;
  // Any value that is not 0 will do; it marks the GUID so that the check below can tell whose it
  // is.
  second.guid[0] = 7;
  f.drivers.push_back(second);
  plat::headless::SetDisplayFixture(f);
  g_driver_chooser = Chooser::Choose;

  Chooser::answer = 1;
  // The sixth argument, 1 here and 0 in the other tests, makes Init ask the chooser.
  ASSERT_EQ(device.Init(window, 800, 600, 24, 0, 1, 0), 0);
  EXPECT_EQ(Chooser::offered, (std::vector<std::string>{"Primary Display Driver", "Second Display"}));
  ASSERT_NE(g_chosen_driver_guid, nullptr);
  EXPECT_EQ(g_chosen_driver_guid[0], 7);
  EXPECT_EQ(Calls("display")[0], "create object 1 -> ok");

  // A cancelled choice also has to clear the GUID left by the choice before; null stands for the
  // first driver, which has none.
  Chooser::answer = -1;
  DisplayDevice other(16);
  ASSERT_EQ(other.Init(window, 800, 600, 24, 0, 1, 0), 0);
  EXPECT_EQ(g_chosen_driver_guid, nullptr);

  g_driver_chooser = nullptr;  // empty seam: the first driver
  SelectDisplayDriver();
  EXPECT_EQ(g_chosen_driver_guid, nullptr);
}

TEST_F(DisplayDeviceTest, TheDriverTableHoldsThirtyTwoAndAnEmptyListKeepsThePrimary) {
  plat::headless::DisplayFixture f = plat::headless::DefaultDisplayFixture();
  std::string long_name;
  for (int i = 0; i < 100; ++i) long_name += plat::Utf8ToCp932(u8"表");  // 200 bytes of two-byte characters
  // Forty drivers join the default one, more than the table holds. Entry 0 stays the default
  // driver, so entry 1 is the first with the long name.
  for (int i = 0; i < 40; ++i) {
    plat::DisplayDriverInfo d;
    d.description = long_name;
    d.has_guid = true;
    d.guid[0] = uint8_t(i + 1);
    f.drivers.push_back(d);
  }
  plat::headless::SetDisplayFixture(f);
  Chooser::answer = 99;  // outside the table
  g_driver_chooser = Chooser::Choose;
  SelectDisplayDriver();
  EXPECT_EQ(g_display_driver_count, kMaxDisplayDrivers);
  EXPECT_EQ(Chooser::offered.size(), 32u);
  // 127 bytes would end in the first half of the 64th character, so the cut falls back to 63 whole
  // characters, 126 bytes.
  EXPECT_EQ(std::string(g_display_drivers[1].description).size(), 126u) << "cut at a character boundary";
  EXPECT_EQ(g_chosen_driver_guid, nullptr) << "an index outside the table takes the first entry";

  f.drivers.clear();
  plat::headless::SetDisplayFixture(f);
  // With no drivers even index 0 is outside the table, so the choice must not read an entry.
  Chooser::answer = 0;
  SelectDisplayDriver();
  EXPECT_EQ(g_display_driver_count, 0);
  EXPECT_EQ(g_chosen_driver_guid, nullptr);
  // The chooser is a global, so it is taken out again for the tests that follow.
  g_driver_chooser = nullptr;
}

TEST_F(DisplayDeviceTest, TheErrorBoxCutsItsTextAtACharacterBoundary) {
  std::string text;
  for (int i = 0; i < 80; ++i) text += plat::Utf8ToCp932(u8"画");
  // The caption is expected here, not the text, since the text is the part that gets cut.
  ExpectBox("DirectDraw Initialize");
  // The leading x shifts the two-byte characters by one, so 1 + 63 * 2 = 127 bytes fit exactly.
  // The code passed in comes back as the result, which lets a caller show the box and return in
  // one step.
  EXPECT_EQ(DisplayErrorBox(window, 0x1234, "x%s", text.c_str()), 0x1234);
  std::vector<std::string> boxes = Calls("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  std::string expected = "x";
  for (int i = 0; i < 63; ++i) expected += "画";  // 127 bytes in Shift-JIS
  // The quotes on both sides make the match exact: a text one character longer or shorter would
  // not be found.
  EXPECT_NE(boxes[0].find("'" + expected + "'"), std::string::npos) << boxes[0];
}

TEST_F(DisplayDeviceTest, TheVersionProbeAnswersAsDirectX7AndStopsAtTheFirstFailure) {
  EXPECT_EQ(GetDXVersion(), 0x700);
  EXPECT_EQ(plat::headless::TakeDebugOutput(), "");
  using plat::DxProbe;
  // A failed probe mostly leaves the version proved so far: without DDraw2 it is 0x100, without
  // DInput 0x200. The cooperative level and the primary surface are exceptions that answer 0,
  // although the probes before them passed.
  struct {
    DxProbe probe;
    int32_t version;
    const char* line;
  } cases[] = {
      {DxProbe::kLoadDDraw, 0, ""},
      {DxProbe::kFindDirectDrawCreate, 0, "Couldn't LoadLibrary DDraw\r\n"},
      {DxProbe::kCreateDDraw, 0, "Couldn't create DDraw\r\n"},
      {DxProbe::kQueryDDraw2, 0x100, "Couldn't QI DDraw2\r\n"},
      {DxProbe::kLoadDInput, 0x200, "Couldn't LoadLibrary DInput\r\n"},
      {DxProbe::kFindDInputCreate, 0x200, "Couldn't GetProcAddress DInputCreate\r\n"},
      {DxProbe::kSetNormalLevel, 0, "Couldn't Set coop level\r\n"},
      {DxProbe::kCreatePrimary, 0, "Couldn't CreateSurface\r\n"},
      {DxProbe::kQuerySurface3, 0x300, ""},
      {DxProbe::kQuerySurface4, 0x500, ""},
      {DxProbe::kCreateDirectMusic, 0x600, "Couldn't create CLSID_DirectMusic\r\n"},
      {DxProbe::kCreateDDraw7, 0x601, ""},
  };
  for (auto& c : cases) {
    DisplayFaults f;
    f.failing_probes = {c.probe, DxProbe::kCreateDDraw7};  // a later failure never decides
    if (c.probe == DxProbe::kCreateDDraw7) f.failing_probes = {c.probe};
    plat::headless::SetDisplayFaults(f);
    EXPECT_EQ(GetDXVersion(), c.version) << int(c.probe);
    // Taking the output empties it, so each case is compared with its own line and not with those
    // before it.
    EXPECT_EQ(plat::headless::TakeDebugOutput(), c.line);
  }
}

}  // namespace
