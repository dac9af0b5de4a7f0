// The single-instance lock, named after the window class. It is a lock on a file, so the
// system releases it when the process dies, however it dies.
#pragma once

#include <string_view>

namespace plat {

enum class InstanceLock {
  kTaken,        // this process holds it now
  kHeld,         // another holder has it (also another holder in this process)
  kUnavailable,  // no lock could be made: the caller goes on without one
};

// Takes the lock "<name>.lock" in $QUORAL_LOCK_DIR, else in $XDG_RUNTIME_DIR (the user's
// own), else "<name>-<user id>.lock" in the temporary folder ($TMPDIR, else /tmp). A file
// that cannot be opened or locked, or that belongs to another user, makes no lock: the
// debug output says why.
InstanceLock AcquireInstanceLock(std::string_view name);

// Gives the lock up (normally the process end does this).
void ReleaseInstanceLock();

}  // namespace plat
