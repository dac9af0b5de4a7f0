// The shared call log; guarded because the sound thread records too.
#include "platform/call_log.h"

#include <mutex>
#include <utility>

#include "platform/backend.h"

namespace plat {
namespace {
std::mutex g_mutex;
std::vector<std::string> g_log;
}  // namespace

void LogCall(std::string_view piece, std::string_view detail) {
  if (!IsHeadless()) return;
  std::string line;
  line.reserve(piece.size() + 2 + detail.size());
  line.append(piece).append(": ").append(detail);
  std::lock_guard lock(g_mutex);
  g_log.push_back(std::move(line));
}

std::vector<std::string> PeekCallLog() {
  std::lock_guard lock(g_mutex);
  return g_log;
}

std::vector<std::string> TakeCallLog() {
  std::lock_guard lock(g_mutex);
  return std::exchange(g_log, {});
}

}  // namespace plat
