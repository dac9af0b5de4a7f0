// The loose-file source: files of one folder, opened by relative name, looked up without
// regard to case and with either separator.
#include "archive/archive.h"
#include "archive/archive_format.h"

// Gives loose files the same interface as an archive. Open only records the folder path, so a
// folder that does not exist shows up later, when OpenEntry finds no file. OpenEntry holds one
// file at a time, and the reads, seeks and size query work on it until CloseEntry or the next
// OpenEntry.
ArchiveFolder::~ArchiveFolder() = default;

int32_t ArchiveFolder::Open(std::string_view path) {
  Close();
  path_ = std::string(path);
  has_path_ = true;
  return 1;
}

void ArchiveFolder::Close() {
  CloseEntry();
  path_.clear();
  has_path_ = false;
}

uint64_t ArchiveFolder::Tell() { return file_ ? file_->position : 0; }

bool ArchiveFolder::OpenEntry(std::string_view name) {
  CloseEntry();
  if (!has_path_) return false;
  // The folder is the program's own choice; the name comes from game data and must stay inside.
  std::optional<std::string> path = plat::JoinGamePath(path_, name);
  if (!path) return false;
  std::unique_ptr<plat::ReadFile> file = plat::ReadFile::Open(*path);
  if (!file) return false;
  file_ = std::make_unique<SourceFile>();
  file_->file = std::move(file);
  return true;
}

uint32_t ArchiveFolder::GetEntrySize() {
  // The result has 32 bits, so a file of 4 GiB or more reports 0 instead of a wrapped size.
  if (!file_ || file_->Size() > UINT32_MAX) return 0;
  return uint32_t(file_->Size());
}

int32_t ArchiveFolder::Read(void* buffer, uint32_t n) {
  if (!file_) return -1;
  return file_->Read(buffer, n) == n ? 1 : 0;
}

uint8_t* ArchiveFolder::ReadByName(std::string_view, std::span<uint8_t>, uint32_t, uint32_t* size_out) {
  if (size_out) *size_out = 0;
  return nullptr;
}

// Ignores the index and reads the open file from its start; a size of 0 asks for the whole file,
// cut to the buffer.
uint8_t* ArchiveFolder::ReadEntry(int32_t, std::span<uint8_t> buffer, uint32_t size, uint32_t* size_out) {
  if (size_out) *size_out = 0;
  if (!file_) return nullptr;
  size_t n = std::min<size_t>(size ? size : GetEntrySize(), buffer.size());
  file_->position = 0;
  size_t got = file_->Read(buffer.data(), n);
  if (size_out) *size_out = uint32_t(got);
  return buffer.data();
}

// Sectors count from the file's start: Seek(3, 0) puts the pointer at byte 6144 and returns 3.
int64_t ArchiveFolder::Seek(int64_t sectors, int32_t origin) {
  if (!file_ || (origin != 0 && origin != 1)) return 0;
  constexpr int64_t kFar = int64_t(1) << 40;
  if (sectors > kFar || sectors < -kFar) return 0;
  int64_t step = sectors * int64_t(saf_format::kSectorBytes);
  int64_t target = origin == 0 ? step : int64_t(file_->position) + step;
  if (target >= 0) file_->position = uint64_t(target);
  return int64_t(file_->position / saf_format::kSectorBytes);
}

const ArchiveEntry* ArchiveFolder::GetDirectory(int32_t* count_out) {
  if (count_out) *count_out = 0;
  return nullptr;
}
