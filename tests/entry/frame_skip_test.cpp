// Draw speed through the whole program: which frames present, and that only those are paced.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/entry_fixture.h"
#include "platform/headless/headless.h"
#include "shell/frame_step.h"

namespace entry_test {
namespace {

using ::testing::ElementsAreArray;

// Draw speed through the whole program: which of 32 frames present, and that only those wait.
class FrameSkip : public EntryTest {};

struct SkipCase {
  const char* name;
  int32_t skip_frame;
  uint32_t present_ms;
  std::vector<int> presented;  // frame indexes, from 0
};

TEST_F(FrameSkip, DrawSpeedDecidesWhichFramesPresent) {
  auto every = [](int first, int step) {
    std::vector<int> v;
    for (int i = first; i < 32; i += step) v.push_back(i);
    return v;
  };
  const SkipCase cases[] = {
      {"every frame", 1, 0, every(0, 1)},
      {"every second", 2, 0, every(1, 2)},
      {"every sixteenth", 16, 0, every(15, 16)},
      {"automatic, 15 ms presents", 0, 15, every(1, 1)},
      {"automatic, 40 ms presents", 0, 40, every(1, 3)},
      {"automatic, 100 ms presents", 0, 100, every(1, 7)},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProcessState();
    plat::headless::Reset();
    plat::headless::SetFrameCap(100000);
    parts = &support::InstallEntryStandIns();
    WriteSettings("SkipFrame=" + std::to_string(c.skip_frame) + "\r\n");
    parts->present_ms = c.present_ms;
    int frame = 0;
    std::vector<int> presented;
    parts->on_present = [&] { presented.push_back(frame); };
    parts->run_game = [&](const char*, int32_t) {
      for (frame = 0; frame < 32; ++frame) PumpFrame();
      return 0;
    };
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_THAT(presented, ElementsAreArray(c.presented));
    EXPECT_EQ(plat::headless::FrameCount(), presented.size()) << "only presented frames are paced";
  }
}

}  // namespace
}  // namespace entry_test
