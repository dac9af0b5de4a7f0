// Stand-in for the save files until they are built: the slot files are the ones a test put in
// stand_in::g_save_slots, and the system save file is an empty "save00.dat" written at the end
// of a run (so a test can tell whether it was written).
#include "game/save_files.h"

#include <cstring>

#include "game/game_state.h"
#include "platform/files.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "support/game/stand_ins/save_files.h"

namespace stand_in {
std::map<int32_t, SaveSlot> g_save_slots;
}  // namespace stand_in

int32_t SaveExists(int32_t number) { return stand_in::g_save_slots.count(number) ? 1 : 0; }
int32_t ReadSaveHeader(int32_t, SaveHeader*) { return 0; }
int32_t ReadSaveThumbnail(int32_t, std::span<uint8_t, kThumbnailAreaSize>) { return 0; }
int32_t DeleteSave(int32_t) { return -1; }
void SetSaveComment(int32_t, const char*) {}
int32_t SaveToSlot(int32_t, const char*) { return 0; }
int32_t WriteSaveFile(std::string_view, const char*) { return 0; }
int32_t QuickSave() { return 0; }
int32_t FindNewestQuickSave() { return -1; }

void LoadSaveFile(int32_t number) {
  auto slot = stand_in::g_save_slots.find(number);
  if (slot == stand_in::g_save_slots.end()) return;
  std::memcpy(g_scene_records, slot->second.records, sizeof g_scene_records);
  BacklogList.assign(slot->second.backlog.begin(), slot->second.backlog.end());
  g_script_variables.RemoveAll();
  for (const auto& [name, value] : slot->second.variables) g_script_variables.Set(name, value);
  SnapshotVariables();
  StartPage = slot->second.page;
}

void ReadGlobalSave(GameScriptStateGroup&) {}
void WriteGlobalSave(GameScriptStateGroup&) { plat::WriteFileAtomic("save00.dat", {}); }
