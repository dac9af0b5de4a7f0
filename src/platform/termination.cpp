// The termination signals: a handler that sets two flags, nothing else (it may interrupt
// anything).
#include "platform/termination.h"

#include <signal.h>

#include <atomic>

namespace plat {
namespace {

// Turns signals into two flags: g_requested stays up until watching stops, while g_untaken falls
// with the first TakeTerminationRequest, so one request can be polled many times but taken once.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_previous[3];
bool g_watching = false;

std::atomic<bool> g_requested{false};
std::atomic<bool> g_untaken{false};
static_assert(std::atomic<bool>::is_always_lock_free, "flags set by a signal handler");

void OnSignal(int) {
  g_requested.store(true);
  g_untaken.store(true);
}

}  // namespace

void WatchTerminationSignals() {
  // A second pass would save OnSignal as the previous handler and lose the real one.
  if (g_watching) return;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  // SA_RESETHAND restores the default action after one delivery.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
  g_watching = true;
}

void StopWatchingTerminationSignals() {
  if (!g_watching) return;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  g_watching = false;
  g_requested.store(false);
  g_untaken.store(false);
}

bool TerminationRequested() { return g_requested.load(); }

bool TakeTerminationRequest() { return g_untaken.exchange(false); }

}  // namespace plat
