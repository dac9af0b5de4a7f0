// Stand-in for the save files until they are built: no file is ever there.
#include "game/save_files.h"

int32_t SaveExists(int32_t) { return 0; }
int32_t ReadSaveHeader(int32_t, SaveHeader*) { return 0; }
int32_t ReadSaveThumbnail(int32_t, std::span<uint8_t, kThumbnailAreaSize>) { return 0; }
int32_t DeleteSave(int32_t) { return -1; }
void SetSaveComment(int32_t, const char*) {}
int32_t SaveToSlot(int32_t, const char*) { return 0; }
int32_t WriteSaveFile(std::string_view, const char*) { return 0; }
int32_t QuickSave() { return 0; }
int32_t FindNewestQuickSave() { return -1; }
void LoadSaveFile(int32_t) {}
void ReadGlobalSave(GameScriptStateGroup&) {}
void WriteGlobalSave(GameScriptStateGroup&) {}
