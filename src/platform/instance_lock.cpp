// The single-instance lock through flock on a file of its own.
#include "platform/instance_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/debug_output.h"
#include "platform/sjis.h"

namespace plat {
namespace {
int g_lock_fd = -1;

std::string Env(const char* var) {
  const char* value = std::getenv(var);
  return value && *value ? value : "";
}

// The folders of other users' locks are never shared: a name in the common temporary folder
// carries the user id.
std::string LockPath(std::string_view name) {
  for (const char* var : {"QUORAL_LOCK_DIR", "XDG_RUNTIME_DIR"})
    if (std::string dir = Env(var); !dir.empty()) return dir + "/" + std::string(name) + ".lock";
  std::string tmp = Env("TMPDIR");
  if (tmp.empty()) tmp = "/tmp";
  return tmp + "/" + std::string(name) + "-" + std::to_string(::geteuid()) + ".lock";
}

InstanceLock NoLock(const std::string& path, const char* why) {
  DebugOutput(Utf8ToCp932("Instance lock '" + path + "': " + why + "; starting without it\n"));
  return InstanceLock::kUnavailable;
}

}  // namespace

InstanceLock AcquireInstanceLock(std::string_view name) {
  std::string path = LockPath(name);
  // Never through a link, and never a file another user made: either could keep us out.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return NoLock(path, std::strerror(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return NoLock(path, "not a file of this user");
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return InstanceLock::kHeld;
    return NoLock(path, std::strerror(error));
  }
  ReleaseInstanceLock();
  g_lock_fd = fd;
  return InstanceLock::kTaken;
}

void ReleaseInstanceLock() {
  if (g_lock_fd >= 0) ::close(g_lock_fd);
  g_lock_fd = -1;
}

}  // namespace plat
