// The five scene records, their bounded names, and the check a name read back from a save
// file must pass before it may reach a path.
#include "game/scene_records.h"

#include <cctype>
#include <cstring>

#include "platform/sjis.h"

SceneRecord g_scene_records[kSceneRecordCount];

void ClearSceneRecords() {
  for (SceneRecord& record : g_scene_records) record.mode = 0;
}

void SetSceneRecord(SceneRecord& record, uint8_t mode, std::string_view name) {
  record.mode = mode;
  // The whole field is rewritten, so a save file never carries the tail of an older name.
  std::memset(record.name, 0, sizeof record.name);
  plat::CopySjisTruncated(record.name, sizeof record.name, name);
}

bool IsScriptWord(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '@') return false;
  return true;
}

void CheckRestoredSceneRecords() {
  for (int i = 0; i < kSceneRecordCount; ++i) {
    SceneRecord& record = g_scene_records[i];
    record.name[sizeof record.name - 1] = '\0';
    // Black and white pictures name nothing; every other mode names a picture or a sound.
    const bool named = i == kPictureRecord ? record.mode >= 2 : record.mode != 0;
    if (named && !IsScriptWord(record.name)) record.mode = 0;
  }
}
