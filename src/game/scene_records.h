// The five scene records a save file keeps so that a load can rebuild the scene: the picture,
// the left character, the music and the two effects.
#pragma once

#include <cstdint>
#include <string_view>

// Stored as is in save files.
struct SceneRecord {
  uint8_t mode = 0;
  char name[31] = {};  // NUL-terminated, at most 30 bytes
};
static_assert(sizeof(SceneRecord) == 32);

// In save order.
enum SceneRecordIndex : int {
  kPictureRecord = 0,        // 0 black, 1 white, 2 event picture, 3 character composition
  kLeftCharacterRecord = 1,  // 0 none, 1 character composition
  kMusicRecord = 2,          // 0 none, 1 playing
  kEffect1Record = 3,        // 0 none, 1 played once, 2 looping
  kEffect2Record = 4,
  kSceneRecordCount = 5,
};
extern SceneRecord g_scene_records[kSceneRecordCount];

// Every mode 0; the names stay.
void ClearSceneRecords();
// Mode and name, the name cut at a character boundary to 30 bytes.
void SetSceneRecord(SceneRecord& record, uint8_t mode, std::string_view name);

// A word a script could have written (letters, digits, '_' and '@'): the only names a scene
// record may take into a picture or sound path.
bool IsScriptWord(std::string_view name);
// After the records were read from a save file: every name ends inside its field, and a record
// whose mode uses a name that is no script word is cleared to mode 0.
void CheckRestoredSceneRecords();
