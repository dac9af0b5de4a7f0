// Backend selection from the environment, fixed at first use.
#include "platform/backend.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {
// Holds the chosen backend as an int, with -1 meaning undecided until ActiveBackend reads the
// environment or SelectBackend stores one.
std::atomic<int> g_backend{-1};
}

Backend ActiveBackend() {
  int b = g_backend.load(std::memory_order_acquire);
  if (b < 0) {
    const char* env = std::getenv("QUORAL_BACKEND");
    b = (env && std::strcmp(env, "headless") == 0) ? int(Backend::kHeadless) : int(Backend::kSdl);
    int expected = -1;
    // If another thread chose first, the exchange fails and puts its choice in expected.
    if (!g_backend.compare_exchange_strong(expected, b)) b = expected;
  }
  return Backend(b);
}

void SelectBackend(Backend backend) { g_backend.store(int(backend), std::memory_order_release); }

}  // namespace plat
