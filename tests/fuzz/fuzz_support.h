// What every fuzz target needs around its inputs: the headless backend's logs emptied after
// each one (they would grow for the life of the process), and a scratch folder of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace fuzz {

// Empties the headless backend's call log and captured debug output when it goes out of scope:
// one at the top of LLVMFuzzerTestOneInput drains after every input, however it returns.
struct DrainLogsAfterInput {
  DrainLogsAfterInput() = default;
  DrainLogsAfterInput(const DrainLogsAfterInput&) = delete;
  DrainLogsAfterInput& operator=(const DrainLogsAfterInput&) = delete;
  ~DrainLogsAfterInput();
};

// A path inside a folder of this process alone (made on first use, removed at exit), so that
// runs side by side never write the same file.
std::string ScratchPath(const std::string& name);

// Writes a scratch file plainly: it lives for one input, so it is never flushed to the disk
// (which would make an input cost a disk write).
bool WriteScratchFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace fuzz
