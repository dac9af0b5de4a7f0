// What a test gives the save-file stand-in: the slot files LoadSaveFile restores from, by file
// number (until the save-file module exists, no file is read from disk).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/scene_records.h"

namespace stand_in {

struct SaveSlot {
  int32_t page = -1;
  std::vector<std::pair<std::string, int32_t>> variables;
  SceneRecord records[kSceneRecordCount] = {};
  std::vector<std::string> backlog;
};

// A test that fills it empties it again.
extern std::map<int32_t, SaveSlot> g_save_slots;

}  // namespace stand_in
