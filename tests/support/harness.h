// The test harness every suite uses: a fixture that resets the headless platform, gives the
// test its own program folder, and fails the test on anything a person was not scripted to
// see or do.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/person.h"

namespace support {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh folder for this test (settings file, "save" folder, the instance lock);
  // removed after the test. Ends with '/'.
  const std::string& program_folder() const { return program_folder_; }
  // A path inside the program folder.
  std::string InFolder(const std::string& name) const { return program_folder_ + name; }

  ScriptedPerson person;

 private:
  std::string program_folder_;
};

}  // namespace support
