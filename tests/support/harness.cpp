// The shared fixture.
#include "support/harness.h"

#include <stdlib.h>

#include <filesystem>

#include "platform/backend.h"
#include "platform/call_log.h"
#include "platform/cpu.h"
#include "platform/files.h"
#include "platform/headless/headless.h"

namespace support {

// Brings process-wide platform state to a known start before a test, and TearDown undoes the hooks
// and overrides that would leak into the next one. The backend is chosen before the headless
// settings are made, and the unexpected-event handler turns a report into a test failure.
void EngineTest::SetUp() {
  plat::SelectBackend(plat::Backend::kHeadless);
  plat::headless::Reset();
  plat::TakeCallLog();
  plat::ClearCpuFeatureOverride();
  plat::headless::SetUnexpectedHandler([](const std::string& what) { ADD_FAILURE() << what; });
  plat::headless::SetFrameCap(100000);  // a hung wait fails instead of running forever

  std::string pattern = (std::filesystem::temp_directory_path() / "quoral-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  // mkdtemp has replaced the X's in place, so pattern now names the real folder.
  program_folder_ = pattern + "/";
  setenv("QUORAL_LOCK_DIR", pattern.c_str(), 1);
}

void EngineTest::TearDown() {
  EXPECT_EQ(plat::headless::PendingMessageBoxAnswers(), 0u) << "scripted answers were never asked for";
  plat::headless::SetUnexpectedHandler(nullptr);
  plat::headless::SetFrameHook(nullptr);
  plat::ClearCpuFeatureOverride();
  plat::SetDiskSpaceLimit(std::nullopt);  // the real disk again for the next test
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of TearDown.
  std::filesystem::remove_all(program_folder_, ignored);
}

}  // namespace support
