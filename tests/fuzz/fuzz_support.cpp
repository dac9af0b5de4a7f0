// The fuzz targets' log draining and scratch folder.
#include "fuzz/fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/call_log.h"
#include "platform/headless/headless.h"

namespace fuzz {
namespace {

void RemoveFolder();

// Made on first use and kept to the end of the process, when the folder goes.
const std::string& Folder() {
  static const std::string& folder = []() -> const std::string& {
    std::string pattern = (std::filesystem::temp_directory_path() / "quoral-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::atexit(RemoveFolder);
    return *new std::string(pattern);
  }();
  return folder;
}

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
}

}  // namespace

DrainLogsAfterInput::~DrainLogsAfterInput() {
  plat::TakeCallLog();
  plat::headless::TakeDebugOutput();
}

std::string ScratchPath(const std::string& name) { return Folder() + "/" + name; }

bool WriteScratchFile(const std::string& path, std::span<const uint8_t> bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace fuzz
