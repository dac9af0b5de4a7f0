// The system save file reader: the block, the SFS names and the event pictures seen, bounded
// whatever the bytes, and read again the same once written back.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/save_format.h"

namespace {

void CheckNames(const std::vector<std::string>& names) {
  if (names.size() > kGlobalListLimit) __builtin_trap();
  for (const std::string& name : names)
    if (name.empty() || name.size() > kGlobalNameLimit || name.find('\0') != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DrainLogsAfterInput drain;
  GlobalSave block;
  std::vector<std::string> sfs, seen;
  ReadGlobalSaveFile(std::span<const uint8_t>(data, size), block, sfs, seen);
  if (block.last_saved_slot < -1 || block.last_saved_slot >= kSaveSlotCount) __builtin_trap();
  if (!std::memchr(block.family_name, 0, sizeof block.family_name) ||
      !std::memchr(block.given_name, 0, sizeof block.given_name))
    __builtin_trap();
  CheckNames(sfs);
  CheckNames(seen);

  std::vector<uint8_t> again = BuildGlobalSave(block, sfs, seen);
  GlobalSave back;
  std::vector<std::string> sfs_back, seen_back;
  ReadGlobalSaveFile(again, back, sfs_back, seen_back);
  if (std::memcmp(&back, &block, sizeof block) != 0 || sfs_back != sfs || seen_back != seen) __builtin_trap();
  return 0;
}
