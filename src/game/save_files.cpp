// Save files on disk: the slot files in "save", the quick-save ring and "save00.dat", all in
// the program folder (the current directory). Every write replaces its file whole or leaves it
// as it was.
#include "game/save_files.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/source.h"
#include "base/exception.h"
#include "game/game_host.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/picture_loader.h"
#include "game/save_format.h"
#include "game/scene_records.h"
#include "pixel/dib_surface.h"
#include "platform/files.h"
#include "platform/time.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "shell/app_state.h"

namespace {

// Larger files are not the game's: only this much of one is read, and a slot file that large
// never has its comment rewritten.
constexpr uint64_t kMaxSlotFileBytes = uint64_t(64) << 20;
constexpr uint64_t kMaxGlobalFileBytes = uint64_t(16) << 20;

constexpr const char* kGlobalSavePath = "save00.dat";
constexpr const char* kQuickSavePath = "save/quick.dat";

// Set while "save00.dat" exists but could not be read: the player's names and read marks in
// it must not be replaced by the defaults at the end of the run.
bool g_global_save_unreadable = false;

bool IsFileNumber(int32_t number) { return number >= 1 && number <= kSaveSlotCount; }

std::string SlotPath(int32_t number) {
  char path[32];
  std::snprintf(path, sizeof path, "save/save%02d.dat", number);
  return path;
}

// The name a file has on disk, whatever the case of the name asked for; the name itself
// when there is none yet.
std::string OnDisk(std::string_view path) {
  std::optional<std::string> found = plat::FindPathNoCase(path);
  return found ? *found : plat::ToNativePath(path);
}

SaveTime LocalSaveTime() {
  plat::LocalTime t = plat::LocalTimeNow();
  return {t.year, t.month, t.day_of_week, t.day, t.hour, t.minute, t.second, t.milliseconds};
}

// The picture a thumbnail is made from: an event picture's own thumbnail picture when the
// script source holds one (a damaged one is passed over), else null for the screen.
std::unique_ptr<DibSurface> EventThumbnailPicture() {
  const SceneRecord& record = g_scene_records[kPictureRecord];
  if (record.mode != 2 || !g_sources.script) return nullptr;
  std::string base = "thumb/G" + std::string(record.name, strnlen(record.name, 3)) + "_1";
  if (!SourceExists(g_sources.script, base + ".tif")) return nullptr;
  try {
    return LoadImage(g_sources.script, base, 1, 0, nullptr);
  } catch (const ExceptionHandle&) {
    return nullptr;
  }
}

// The thumbnail area: the picture scaled to 90 x 68 by a plain copy, as a packed DIB; left
// zero when there is nothing to scale.
void MakeThumbnail(std::span<uint8_t, kThumbnailAreaSize> area) {
  std::unique_ptr<DibSurface> picture = EventThumbnailPicture();
  DibSurface* source = picture ? picture.get() : ScreenSurface;
  if (!source) return;
  DibSurface small(32);
  if (!small.Create(kThumbnailWidth, kThumbnailHeight) || !small.DrawOp(nullptr, source, nullptr, nullptr)) return;
  std::memcpy(area.data(), small.info(), sizeof(BitmapInfoHeader));
  std::memcpy(area.data() + sizeof(BitmapInfoHeader), small.view().bits(), kThumbnailBytes - sizeof(BitmapInfoHeader));
}

}  // namespace

int32_t SaveExists(int32_t number) { return IsFileNumber(number) && plat::IsRegularFile(SlotPath(number)) ? 1 : 0; }

int32_t ReadSaveHeader(int32_t number, SaveHeader* header) {
  std::vector<uint8_t> bytes;
  if (!IsFileNumber(number) || !header || !plat::ReadFilePrefix(SlotPath(number), bytes, kSaveHeaderSize)) return 0;
  ReadSlotHeader(bytes, *header);
  return 1;
}

int32_t ReadSaveThumbnail(int32_t number, std::span<uint8_t, kThumbnailAreaSize> area) {
  if (!IsFileNumber(number)) return 0;
  std::unique_ptr<plat::ReadFile> file = plat::ReadFile::Open(SlotPath(number));
  if (!file) return 0;
  file->ReadAt(kThumbnailOffset, area.data(), area.size());  // what lies past the end stays
  return 1;
}

int32_t DeleteSave(int32_t number) {
  if (!IsFileNumber(number)) return -1;
  return plat::RemoveFile(OnDisk(SlotPath(number))) ? 0 : -1;
}

void SetSaveComment(int32_t number, const char* comment) {
  std::vector<uint8_t> bytes;
  if (!IsFileNumber(number) || !plat::ReadWholeFile(SlotPath(number), bytes, kMaxSlotFileBytes)) return;
  if (bytes.size() < kSaveHeaderSize) return;  // no whole header to write back
  // Only the comment field changes; the file is replaced whole.
  SaveHeader header;
  SetHeaderComment(header, comment ? comment : "");
  std::memcpy(bytes.data() + 4, header.comment, sizeof header.comment);
  plat::WriteFileAtomic(OnDisk(SlotPath(number)), bytes);
}

int32_t SaveToSlot(int32_t number, const char* comment) {
  return IsFileNumber(number) ? WriteSaveFile(SlotPath(number), comment) : 0;
}

int32_t WriteSaveFile(std::string_view path, const char* comment) {
  SaveHeader header;
  SetHeaderComment(header, comment ? comment : "");
  header.saved = LocalSaveTime();
  auto thumbnail = std::make_unique<uint8_t[]>(kThumbnailAreaSize);
  MakeThumbnail(std::span<uint8_t, kThumbnailAreaSize>(thumbnail.get(), kThumbnailAreaSize));
  std::vector<uint8_t> bytes = BuildSlotFile(
      header, uint32_t(CurrentPage), std::span<const uint8_t, kThumbnailAreaSize>(thumbnail.get(), kThumbnailAreaSize),
      g_scene_records, g_variable_snapshot);
  return plat::WriteFileAtomic(OnDisk(path), bytes) ? 1 : 0;
}

int32_t QuickSave() {
  if (!WriteSaveFile(kQuickSavePath, "")) return 0;
  // The oldest goes first; while it cannot, the ring stays as it is and the new save waits
  // in "quick.dat".
  std::string oldest = SlotPath(kSaveSlotCount);
  if (plat::PathExists(oldest) && !plat::RemoveFile(OnDisk(oldest))) return 0;
  // Each moves one place on without ever replacing a file (a failed move leaves both).
  for (int32_t number = kSaveSlotCount - 1; number >= kFirstQuickSave; --number) {
    std::string from = SlotPath(number);
    if (plat::PathExists(from)) plat::RenameFileNoReplace(OnDisk(from), SlotPath(number + 1));
  }
  return plat::RenameFileNoReplace(OnDisk(kQuickSavePath), SlotPath(kFirstQuickSave)) ? 1 : 0;
}

int32_t FindNewestQuickSave() {
  for (int32_t number = kFirstQuickSave; number <= kSaveSlotCount; ++number)
    if (SaveExists(number)) return number - 1;
  return -1;
}

void LoadSaveFile(int32_t number) {
  std::vector<uint8_t> bytes;
  if (!IsFileNumber(number) || !plat::ReadFilePrefix(SlotPath(number), bytes, kMaxSlotFileBytes)) return;
  SlotFileState state;
  std::copy(std::begin(g_scene_records), std::end(g_scene_records), state.records);
  ReadSlotFile(bytes, state);
  std::copy(std::begin(state.records), std::end(state.records), g_scene_records);
  BacklogList = std::move(state.backlog);

  // Set in file order as ScriptVariableTable::Set would, through an index of the names set
  // so far, so that a file of many variables loads in linear time.
  g_script_variables.RemoveAll();
  std::unordered_map<std::string, ScriptVariable*> set;
  for (SavedVariable& saved : state.variables) {
    ScriptVariable*& entry = set[NameKey(saved.name)];
    if (entry) {
      entry->value = saved.value;
    } else {
      entry = new ScriptVariable(0, saved.name, saved.value);
      g_script_variables.Append(entry);
    }
  }
  SnapshotVariables();
  StartPage = int32_t(state.page);
}

void ReadGlobalSave(GameScriptStateGroup& host) {
  g_global_save_unreadable = false;
  if (!plat::PathExists(kGlobalSavePath)) {
    WriteGlobalSave(host);
    return;
  }
  std::vector<uint8_t> bytes;
  if (!plat::ReadFilePrefix(kGlobalSavePath, bytes, kMaxGlobalFileBytes)) {
    g_global_save_unreadable = true;
    return;
  }
  std::vector<std::string> sfs_names, seen_pictures;
  ReadGlobalSaveFile(bytes, g_global_save, sfs_names, seen_pictures);
  for (const std::string& name : sfs_names) host.AddSfsName(name);
  // The run starts with none seen, and the file's codes come each once.
  SeenEventPictures = std::move(seen_pictures);
}

void WriteGlobalSave(GameScriptStateGroup& host) {
  if (g_global_save_unreadable) return;
  plat::WriteFileAtomic(OnDisk(kGlobalSavePath), BuildGlobalSave(g_global_save, host.sfs_names, SeenEventPictures));
}
