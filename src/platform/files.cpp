// Files on the local file system (the same for every backend).
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += size_t(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool MakeDirectory(std::string_view path) {
  std::string p = ToNativePath(path);
  if (::mkdir(p.c_str(), 0755) == 0) return true;
  return errno == EEXIST && StatIs(p, S_IFDIR);
}

bool RenameFile(std::string_view from, std::string_view to) {
  return ::rename(ToNativePath(from).c_str(), ToNativePath(to).c_str()) == 0;
}

bool RemoveFile(std::string_view path) { return ::unlink(ToNativePath(path).c_str()) == 0; }

std::string ExecutableFolder() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "./";
  std::string exe(buffer, size_t(n));
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
}

}  // namespace plat
