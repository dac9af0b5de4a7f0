// Controls of the headless display, for tests: the drivers and modes it offers, failures to
// inject into single calls, lost surfaces, and what the screen shows now. Every display call
// is recorded in the call log as "display: ...".
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "platform/display.h"

namespace plat::headless {

struct DisplayFixture {
  std::vector<DisplayDriverInfo> drivers;  // empty: no driver at all
  std::vector<DisplayModeInfo> modes;      // every driver offers these
  DisplayModeInfo desktop{1024, 768, 32, 60};
};

// One primary display driver offering 640 x 480, 800 x 600 and 1024 x 768 at 16 and 32 bits,
// each at 60 and 75 Hz.
DisplayFixture DefaultDisplayFixture();

struct DisplayFaults {
  bool create_object = false;
  bool normal_level = false;
  bool exclusive_level = false;
  std::set<int32_t> refused_depths;  // SetDisplayMode refuses these depths
  bool primary = false;
  bool attached = false;
  bool offscreen = false;
  bool clipper = false;
  bool get_dc = false;
  bool restore = false;
  bool memory_dc = false;  // no memory context can be made
  int32_t lock_busy = 0;   // Lock answers "still drawing" this many times before it works
  bool lock = false;       // Lock fails outright
  std::set<DxProbe> failing_probes;
};

// Back to the default fixture, no faults, windowed; live surfaces stay live.
void ResetDisplay();
void SetDisplayFixture(const DisplayFixture& fixture);
void SetDisplayFaults(const DisplayFaults& faults);
// Every live surface reports itself lost until restored.
void LoseDisplaySurfaces();

// The mode shown in full screen, or nothing while windowed.
bool DisplayIsFullScreen();
DisplayModeInfo DisplayCurrentMode();
int32_t LiveDisplaySurfaces();

}  // namespace plat::headless
