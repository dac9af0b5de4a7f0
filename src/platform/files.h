// Files. Paths may use '\' or '/' (never split inside a Shift-JIS character); a path that
// does not exist as written is looked up case-insensitively, folder by folder, as the game's
// data names were written for a case-insensitive file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// '\' turned into '/', Shift-JIS aware (a 0x5C trail byte stays).
std::string ToNativePath(std::string_view path);

// A trusted base the program built itself joined with a relative name from game data.
// Refused (nullopt) when the name is empty, absolute, carries a drive ("C:"), or has a ".."
// component: game data can never reach outside the base.
std::optional<std::string> JoinGamePath(std::string_view base, std::string_view relative);

// The path as it exists on disk, found case-insensitively where the exact spelling is
// missing; nullopt when nothing matches.
std::optional<std::string> FindPathNoCase(std::string_view path);

bool IsRegularFile(std::string_view path);
bool IsDirectory(std::string_view path);

// A regular file opened for positioned reads.
class ReadFile {
 public:
  // Null when the path names no regular file or it cannot be opened.
  static std::unique_ptr<ReadFile> Open(std::string_view path);
  ~ReadFile();
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;

  uint64_t Size() const { return size_; }
  // Reads up to count bytes at offset; returns the number read (short only at the end).
  size_t ReadAt(uint64_t offset, void* dest, size_t count) const;

 private:
  ReadFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  uint64_t size_;
};

// Reads a whole regular file; false when missing or larger than max_size.
bool ReadWholeFile(std::string_view path, std::vector<uint8_t>& out, uint64_t max_size);

// Reads at most max_size bytes from the start of a regular file (all of a shorter one);
// false when the file is missing or cannot be read.
bool ReadFilePrefix(std::string_view path, std::vector<uint8_t>& out, uint64_t max_size);

// Writes a file so that it is either replaced whole or left as it was: the bytes go to a
// temporary file beside it, every write and the close are checked, the file is flushed to
// disk, and only then is it renamed over the target.
bool WriteFileAtomic(std::string_view path, std::span<const uint8_t> bytes);

// Test seam, a full disk: once set, the data of atomic writes that follow may take only this
// many bytes in all before a write fails as on a full disk. nullopt: the real disk again.
void SetDiskSpaceLimit(std::optional<uint64_t> bytes);

bool MakeDirectory(std::string_view path);  // true when created or already a folder
bool RenameFile(std::string_view from, std::string_view to);
// A rename that never replaces: false, and nothing changes, when `to` exists.
bool RenameFileNoReplace(std::string_view from, std::string_view to);
bool RemoveFile(std::string_view path);
// True when something (file, folder or other) is at the path.
bool PathExists(std::string_view path);

// The folder holding the running executable, with a trailing '/'.
std::string ExecutableFolder();

}  // namespace plat
