// The single-instance lock through flock on a file of its own.
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace plat {
namespace {
int g_lock_fd = -1;

std::string LockFolder() {
  for (const char* var : {"QUORAL_LOCK_DIR", "XDG_RUNTIME_DIR"})
    if (const char* dir = std::getenv(var); dir && *dir) return dir;
  return "/tmp";
}
}  // namespace

bool AcquireInstanceLock(std::string_view name) {
  std::string path = LockFolder() + "/" + std::string(name) + ".lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  ReleaseInstanceLock();
  g_lock_fd = fd;
  return true;
}

void ReleaseInstanceLock() {
  if (g_lock_fd >= 0) ::close(g_lock_fd);
  g_lock_fd = -1;
}

}  // namespace plat
