// The slot file reader: header, page, scene records, backlog and variables, bounded whatever
// the bytes. Each input is read as it is and with an empty thumbnail area put in after its
// first 60 bytes, so that short inputs reach the records and the lists too.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/save_format.h"
#include "script/variables.h"

namespace {

void Check(std::span<const uint8_t> file) {
  SaveHeader header;
  if (ReadSlotHeader(file, header) > kSaveHeaderSize) __builtin_trap();
  if (std::strlen(header.comment) > kCommentLimit) __builtin_trap();

  SlotFileState state;
  ReadSlotFile(file, state);
  for (const SceneRecord& record : state.records)
    if (std::memchr(record.name, 0, sizeof record.name) == nullptr) __builtin_trap();
  if (state.backlog.size() > kBacklogCapacity) __builtin_trap();
  for (const std::string& text : state.backlog)
    if (text.empty() || text.size() > kSlotNameLimit || text.find('\0') != std::string::npos) __builtin_trap();

  // What was read is written back and read again the same.
  ScriptVariableTable table;
  for (const SavedVariable& v : state.variables) {
    if (v.name.empty() || v.name.size() > kSlotNameLimit || v.name.find('\0') != std::string::npos) __builtin_trap();
    table.Append(new ScriptVariable(0, v.name, v.value));
  }
  std::vector<uint8_t> area(kThumbnailAreaSize);
  std::vector<uint8_t> again =
      BuildSlotFile(header, state.page, std::span<const uint8_t, kThumbnailAreaSize>(area), state.records, table);
  SlotFileState back;
  ReadSlotFile(again, back);
  if (back.page != state.page || back.variables.size() != state.variables.size() || !back.backlog.empty())
    __builtin_trap();
  for (size_t i = 0; i < back.variables.size(); ++i)
    if (back.variables[i].name != state.variables[i].name || back.variables[i].value != state.variables[i].value)
      __builtin_trap();
  for (int i = 0; i < kSceneRecordCount; ++i)
    if (std::memcmp(&back.records[i], &state.records[i], sizeof(SceneRecord)) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DrainLogsAfterInput drain;
  std::span<const uint8_t> input(data, size);
  Check(input);
  std::vector<uint8_t> spread(input.begin(), input.begin() + std::min<size_t>(size, kThumbnailOffset));
  if (size > kThumbnailOffset) {
    spread.resize(kSceneRecordsOffset, 0);
    spread.insert(spread.end(), input.begin() + kThumbnailOffset, input.end());
  }
  Check(spread);
  return 0;
}
