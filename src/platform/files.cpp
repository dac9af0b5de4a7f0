// Files on the local file system (the same for every backend).
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include "platform/sjis.h"

namespace plat {
namespace {

bool IsSeparator(uint8_t c) { return c == '\\' || c == '/'; }

// Splits at '\' and '/' between characters (a 0x5C second byte stays in its character).
std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> parts(1);
  for (size_t i = 0, n; (n = SjisCharLength(path, i)) != 0; i += n) {
    if (n == 1 && IsSeparator(uint8_t(path[i])))
      parts.emplace_back();
    else
      parts.back().append(path.substr(i, n));
  }
  return parts;
}

// A ".." component, with the name split at every separator byte whatever character it may
// belong to: no reading of the bytes as Shift-JIS can make the file system see a ".." that
// this misses.
bool HasDotDotComponent(std::string_view name) {
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !IsSeparator(uint8_t(name[i]))) continue;
    if (name.substr(start, i - start) == "..") return true;
    start = i + 1;
  }
  return false;
}

std::mutex g_disk_mutex;
std::optional<uint64_t> g_disk_space;  // the full-disk seam; nullopt: the real disk

// How much of a write of `wanted` bytes the disk takes.
size_t TakeDiskSpace(size_t wanted) {
  std::lock_guard lock(g_disk_mutex);
  if (!g_disk_space) return wanted;
  size_t n = size_t(std::min<uint64_t>(*g_disk_space, wanted));
  *g_disk_space -= n;
  return n;
}

// A rename is only lasting once the folder that holds the name is flushed too.
void SyncFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool StatIs(std::string_view path, mode_t type) {
  struct stat st;
  std::string p(path);
  return ::stat(p.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

}  // namespace

std::string ToNativePath(std::string_view path) {
  std::string out(path);
  for (size_t i = 0, n; (n = SjisCharLength(out, i)) != 0; i += n)
    if (n == 1 && out[i] == '\\') out[i] = '/';
  return out;
}

std::optional<std::string> JoinGamePath(std::string_view base, std::string_view relative) {
  if (relative.empty()) return std::nullopt;
  if (IsSeparator(uint8_t(relative[0]))) return std::nullopt;
  if (relative.size() >= 2 && relative[1] == ':') return std::nullopt;
  if (HasDotDotComponent(relative)) return std::nullopt;
  std::string joined(base);
  if (!joined.empty() && !IsSeparator(uint8_t(joined.back()))) joined.push_back('/');
  joined.append(relative);
  return ToNativePath(joined);
}

std::optional<std::string> FindPathNoCase(std::string_view path) {
  std::string native = ToNativePath(path);
  struct stat st;
  if (::stat(native.c_str(), &st) == 0) return native;

  std::vector<std::string> parts = SplitComponents(native);
  std::string found = native.starts_with('/') ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty() || part == ".") continue;
    std::string dir = found.empty() ? "." : found;
    std::string candidate = found + part;
    if (::stat(candidate.c_str(), &st) != 0) {
      DIR* d = ::opendir(dir.c_str());
      if (!d) return std::nullopt;
      std::string match;
      while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, part.c_str()) == 0) {
          match = e->d_name;
          break;
        }
      }
      ::closedir(d);
      if (match.empty()) return std::nullopt;
      candidate = found + match;
    }
    found = candidate;
    if (i + 1 < parts.size()) found.push_back('/');
  }
  if (found.empty() || ::stat(found.c_str(), &st) != 0) return std::nullopt;
  return found;
}

bool IsRegularFile(std::string_view path) {
  auto real = FindPathNoCase(path);
  return real && StatIs(*real, S_IFREG);
}

bool IsDirectory(std::string_view path) {
  auto real = FindPathNoCase(path);
  return real && StatIs(*real, S_IFDIR);
}

std::unique_ptr<ReadFile> ReadFile::Open(std::string_view path) {
  auto real = FindPathNoCase(path);
  if (!real) return nullptr;
  // Without O_NONBLOCK a named pipe in the game folder would block the open until a writer
  // came; the type is checked on the open descriptor, and a regular file ignores the flag.
  int fd = ::open(real->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<ReadFile>(new ReadFile(fd, uint64_t(st.st_size)));
}

ReadFile::~ReadFile() { ::close(fd_); }

size_t ReadFile::ReadAt(uint64_t offset, void* dest, size_t count) const {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(fd_, static_cast<char*>(dest) + done, count - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  return done;
}

bool ReadWholeFile(std::string_view path, std::vector<uint8_t>& out, uint64_t max_size) {
  auto file = ReadFile::Open(path);
  if (!file || file->Size() > max_size) return false;
  out.resize(size_t(file->Size()));
  return file->ReadAt(0, out.data(), out.size()) == out.size();
}

bool ReadFilePrefix(std::string_view path, std::vector<uint8_t>& out, uint64_t max_size) {
  auto file = ReadFile::Open(path);
  if (!file) return false;
  out.resize(size_t(std::min(file->Size(), max_size)));
  // A short read is a failure: a caller would take the part for the whole file.
  return file->ReadAt(0, out.data(), out.size()) == out.size();
}

void SetDiskSpaceLimit(std::optional<uint64_t> bytes) {
  std::lock_guard lock(g_disk_mutex);
  g_disk_space = bytes;
}

bool WriteFileAtomic(std::string_view path, std::span<const uint8_t> bytes) {
  std::string target = ToNativePath(path);
  std::string temp = target + ".tmp";
  // A named pipe in the temporary's place fails at once (no reader) instead of blocking.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    size_t chunk = TakeDiskSpace(bytes.size() - done);
    ssize_t n = chunk == 0 ? -1 : ::write(fd, bytes.data() + done, chunk);
    if (chunk == 0) errno = ENOSPC;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += size_t(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolderOf(target);
  return true;
}

bool MakeDirectory(std::string_view path) {
  std::string p = ToNativePath(path);
  if (::mkdir(p.c_str(), 0755) == 0) return true;
  return errno == EEXIST && StatIs(p, S_IFDIR);
}

bool RenameFile(std::string_view from, std::string_view to) {
  return ::rename(ToNativePath(from).c_str(), ToNativePath(to).c_str()) == 0;
}

bool RenameFileNoReplace(std::string_view from, std::string_view to) {
  std::string a = ToNativePath(from), b = ToNativePath(to);
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link refuses an existing name just the same.
  if (::link(a.c_str(), b.c_str()) != 0) return false;
  ::unlink(a.c_str());
  return true;
}

bool RemoveFile(std::string_view path) { return ::unlink(ToNativePath(path).c_str()) == 0; }

bool PathExists(std::string_view path) { return FindPathNoCase(path).has_value(); }

std::string ExecutableFolder() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "./";
  std::string exe(buffer, size_t(n));
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
}

}  // namespace plat
