// The byte layout of the save files: a slot file and the system save file built from the
// game's state, and read back with every field, name and list bounded. Little-endian, no
// magic number; a field the file is too short for keeps the value it had, and a list ends
// where the file ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_state.h"
#include "game/save_files.h"
#include "game/scene_records.h"

class ScriptVariableTable;

// Slot file offsets.
constexpr size_t kSlotPageOffset = 56;
constexpr size_t kThumbnailOffset = 60;
constexpr size_t kSceneRecordsOffset = kThumbnailOffset + kThumbnailAreaSize;  // 57700
constexpr size_t kSlotListsOffset = kSceneRecordsOffset + kSceneRecordCount * sizeof(SceneRecord);
// The thumbnail inside its area: a 40-byte header, then 68 rows of 90 pixels, bottom row first.
constexpr int32_t kThumbnailWidth = 90;
constexpr int32_t kThumbnailHeight = 68;
constexpr size_t kThumbnailBytes = 40 + size_t(kThumbnailWidth) * kThumbnailHeight * 4;
// The fixed block at the start of "save00.dat".
constexpr size_t kGlobalBlockSize = 4 + 64 + 64 + kPageCount / 8;  // 2180

// Longest comment a header holds, and the longest text or name kept from a slot file and
// from the system save file (bytes before the NUL; longer ones are cut at a character).
constexpr size_t kCommentLimit = 35;
constexpr size_t kSlotNameLimit = 127;
constexpr size_t kGlobalNameLimit = 31;
// Most names kept from each list of the system save file.
constexpr size_t kGlobalListLimit = 4096;

struct SavedVariable {
  std::string name;
  int32_t value = 0;
};

// A name as the game compares names: ASCII letters without regard to case.
std::string NameKey(std::string_view name);

// A whole slot file: header (comment cut to kCommentLimit at a character), page, thumbnail
// area, the five records, an empty backlog list and the variables in table order.
std::vector<uint8_t> BuildSlotFile(const SaveHeader& header, uint32_t page,
                                   std::span<const uint8_t, kThumbnailAreaSize> thumbnail,
                                   std::span<const SceneRecord, kSceneRecordCount> records,
                                   const ScriptVariableTable& variables);

// The comment as the header's field holds it: cut to kCommentLimit at a character, the rest
// of the field zero.
void SetHeaderComment(SaveHeader& header, std::string_view comment);

// The header fields the file holds; answers how many of the 56 header bytes it holds.
size_t ReadSlotHeader(std::span<const uint8_t> file, SaveHeader& header);

// What a load takes from a slot file. page and records come in with the values they keep
// when the file is too short for them (the page then becomes 0); the backlog (its newest
// kBacklogCapacity texts) and the variables (in file order) are filled from nothing.
struct SlotFileState {
  uint32_t page = 0;
  SceneRecord records[kSceneRecordCount];
  std::deque<std::string> backlog;
  std::vector<SavedVariable> variables;
};
void ReadSlotFile(std::span<const uint8_t> file, SlotFileState& state);

// "save00.dat": the block, then the SFS names and the event pictures seen.
std::vector<uint8_t> BuildGlobalSave(const GlobalSave& block, const std::vector<std::string>& sfs_names,
                                     const std::vector<std::string>& seen_pictures);
// Reads over block the fields the file holds (a last saved slot outside -1..98 counts as
// none) and fills the two lists, each without repeats (case ignored) and at most
// kGlobalListLimit long.
void ReadGlobalSaveFile(std::span<const uint8_t> file, GlobalSave& block, std::vector<std::string>& sfs_names,
                        std::vector<std::string>& seen_pictures);
