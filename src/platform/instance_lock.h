// The single-instance lock, named after the window class. It is a lock on a file, so the
// system releases it when the process dies, however it dies.
#pragma once

#include <string_view>

namespace plat {

// Takes the lock "<name>.lock" in the lock folder: $QUORAL_LOCK_DIR, else $XDG_RUNTIME_DIR,
// else /tmp. False when another holder has it (also another holder in this process).
bool AcquireInstanceLock(std::string_view name);

// Gives the lock up (normally the process end does this).
void ReleaseInstanceLock();

}  // namespace plat
