// Save files: the 99 slot files in "save" (header, thumbnail, page, scene records, backlog,
// variables), the quick-save ring of files 91 (newest) to 99, and the system save file
// "save00.dat" (last saved slot, names, read pages, SFS names, event pictures seen).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

class GameScriptStateGroup;

constexpr int32_t kSaveSlotCount = 99;
constexpr int32_t kFirstQuickSave = 91;  // file numbers 91..99
constexpr size_t kSaveHeaderSize = 56;
constexpr size_t kThumbnailAreaSize = 57640;

// Local time of a save, as the file stores it.
struct SaveTime {
  uint16_t year = 0, month = 0, day_of_week = 0, day = 0;
  uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};

struct SaveHeader {
  uint32_t reserved = 0;
  char comment[36] = {};  // Shift-JIS, NUL-terminated, at most 35 bytes
  SaveTime saved;
};

// File numbers are 1..99 (slot + 1).
int32_t SaveExists(int32_t number);
// The first 56 bytes; 1, or 0 when the file cannot be read.
int32_t ReadSaveHeader(int32_t number, SaveHeader* header);
int32_t ReadSaveThumbnail(int32_t number, std::span<uint8_t, kThumbnailAreaSize> area);
int32_t DeleteSave(int32_t number);
void SetSaveComment(int32_t number, const char* comment);
int32_t SaveToSlot(int32_t number, const char* comment);
int32_t WriteSaveFile(std::string_view path, const char* comment);
int32_t QuickSave();
// The 0-based slot of the newest quick save, or -1.
int32_t FindNewestQuickSave();
// Restores the records, the backlog, the variables and their snapshot, and StartPage; nothing
// when the file is missing.
void LoadSaveFile(int32_t number);

void ReadGlobalSave(GameScriptStateGroup& host);
void WriteGlobalSave(GameScriptStateGroup& host);
