// Processor feature detection with a test override.
#include "platform/cpu.h"

#include <atomic>
#include <mutex>

namespace plat {
namespace {
std::mutex g_mutex;
bool g_overridden = false;
CpuFeatures g_override;

CpuFeatures Detect() {
  CpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  f.mmx = __builtin_cpu_supports("mmx");
  f.sse2 = __builtin_cpu_supports("sse2");
#endif
  f.amd3dnow = false;  // no current processor has it
  return f;
}
}  // namespace

CpuFeatures GetCpuFeatures() {
  std::lock_guard lock(g_mutex);
  if (g_overridden) return g_override;
  static const CpuFeatures detected = Detect();
  return detected;
}

void SetCpuFeatureOverride(const CpuFeatures& features) {
  std::lock_guard lock(g_mutex);
  g_overridden = true;
  g_override = features;
}

void ClearCpuFeatureOverride() {
  std::lock_guard lock(g_mutex);
  g_overridden = false;
}

}  // namespace plat
