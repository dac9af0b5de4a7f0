// Stand-in for the save files until they are built: a slot file is kept in memory under its
// full path (so every test's program folder has its own), holding what a load restores: the
// page, the scene records, the variables' snapshot and the backlog. The system save file is
// an empty "save00.dat" written at the end of a run, so a test can tell whether it was written.
#include "game/save_files.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/game_state.h"
#include "game/scene_records.h"
#include "platform/files.h"
#include "script/interpreter.h"
#include "script/variables.h"

namespace {

struct SlotFile {
  int32_t page = 0;
  SceneRecord records[kSceneRecordCount] = {};
  std::vector<std::pair<std::string, int32_t>> variables;
  std::deque<std::string> backlog;
};

std::map<std::string, SlotFile>& Files() {
  static std::map<std::string, SlotFile> files;
  return files;
}

std::string Key(std::string_view path) { return std::filesystem::absolute(std::string(path)).lexically_normal(); }

std::string SlotPath(int32_t number) {
  char path[32];
  std::snprintf(path, sizeof path, "save/save%02d.dat", number);
  return path;
}

}  // namespace

int32_t SaveExists(int32_t number) { return Files().count(Key(SlotPath(number))) ? 1 : 0; }
int32_t ReadSaveHeader(int32_t, SaveHeader*) { return 0; }
int32_t ReadSaveThumbnail(int32_t, std::span<uint8_t, kThumbnailAreaSize>) { return 0; }
int32_t DeleteSave(int32_t number) { return Files().erase(Key(SlotPath(number))) ? 0 : -1; }
void SetSaveComment(int32_t, const char*) {}
int32_t SaveToSlot(int32_t number, const char* comment) { return WriteSaveFile(SlotPath(number), comment); }

int32_t WriteSaveFile(std::string_view path, const char*) {
  SlotFile& file = Files()[Key(path)];
  file.page = CurrentPage;
  std::memcpy(file.records, g_scene_records, sizeof file.records);
  file.variables.clear();
  for (ScriptVariable* v = g_variable_snapshot.first(); v; v = v->next_variable())
    file.variables.emplace_back(v->name, v->value);
  file.backlog = BacklogList;
  return 1;
}

int32_t QuickSave() { return 0; }
int32_t FindNewestQuickSave() { return -1; }

void LoadSaveFile(int32_t number) {
  auto found = Files().find(Key(SlotPath(number)));
  if (found == Files().end()) return;
  const SlotFile& file = found->second;
  std::memcpy(g_scene_records, file.records, sizeof g_scene_records);
  BacklogList = file.backlog;
  g_script_variables.RemoveAll();
  for (const auto& [name, value] : file.variables) g_script_variables.Set(name, value);
  SnapshotVariables();
  StartPage = file.page;
}

void ReadGlobalSave(GameScriptStateGroup&) {}
void WriteGlobalSave(GameScriptStateGroup&) { plat::WriteFileAtomic("save00.dat", {}); }
