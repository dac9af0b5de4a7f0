// Processor feature detection with a test override.
#include "platform/cpu.h"

#include <atomic>
#include <cstdint>

namespace plat {
namespace {

// The features as bits of one word, so that a reader never sees half an override.
constexpr uint32_t kMmx = 1, kSse2 = 2, k3DNow = 4, kAvx2 = 8, kOverridden = 0x100;

uint32_t Pack(const CpuFeatures& f) {
  return (f.mmx ? kMmx : 0) | (f.sse2 ? kSse2 : 0) | (f.amd3dnow ? k3DNow : 0) | (f.avx2 ? kAvx2 : 0);
}

CpuFeatures Unpack(uint32_t bits) {
  CpuFeatures f;
  f.mmx = bits & kMmx;
  f.sse2 = bits & kSse2;
  f.amd3dnow = bits & k3DNow;
  f.avx2 = bits & kAvx2;
  return f;
}

std::atomic<uint32_t> g_override{0};

CpuFeatures Detect() {
  CpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  f.mmx = __builtin_cpu_supports("mmx");
  f.sse2 = __builtin_cpu_supports("sse2");
  f.avx2 = __builtin_cpu_supports("avx2");  // only when the system saves the wide registers
#endif
  f.amd3dnow = false;  // no current processor has it
  return f;
}

}  // namespace

CpuFeatures GetCpuFeatures() {
  const uint32_t o = g_override.load(std::memory_order_acquire);
  if (o & kOverridden) return Unpack(o);
  static const CpuFeatures detected = Detect();
  return detected;
}

void SetCpuFeatureOverride(const CpuFeatures& features) {
  g_override.store(Pack(features) | kOverridden, std::memory_order_release);
}

void ClearCpuFeatureOverride() { g_override.store(0, std::memory_order_release); }

}  // namespace plat
