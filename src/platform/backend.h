// Which platform backend runs: the real one (SDL) or the deterministic one for tests.
#pragma once

namespace plat {

enum class Backend { kSdl, kHeadless };

// Chosen once, on first use: QUORAL_BACKEND=headless selects the headless backend.
Backend ActiveBackend();
inline bool IsHeadless() { return ActiveBackend() == Backend::kHeadless; }

// Tests pick a backend explicitly before anything else runs.
void SelectBackend(Backend backend);

}  // namespace plat
