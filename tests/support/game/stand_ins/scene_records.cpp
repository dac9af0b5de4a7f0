// Stand-in for the scene records until they are built.
#include "game/scene_records.h"

SceneRecord g_scene_records[kSceneRecordCount];
void ClearSceneRecords() {
  for (SceneRecord& record : g_scene_records) record.mode = 0;
}
void SetSceneRecord(SceneRecord& record, uint8_t mode, std::string_view) { record.mode = mode; }
