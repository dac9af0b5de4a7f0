// The drawing framework's process-wide singleton: the processor's MMX, 3DNow! and AVX2 flags,
// which every pixel operation reads at each call, and the 8-bit scratch mask text is rendered
// into.
#pragma once

#include <atomic>
#include <cstdint>

class DibSurface;

class Environment {
 public:
  // The singleton, made on the first call (null only when it cannot be allocated). The flags
  // follow plat::GetCpuFeatures, so a test override of the features reaches the plain forms.
  static Environment* Get();

  // An 8-bit surface at least w x h; a larger request replaces it with one of exactly w x h.
  // Null when it cannot be made (none is kept then).
  DibSurface* GetScratchMask(int32_t width, int32_t height);

  int32_t mmx() const { return mmx_.load(std::memory_order_relaxed); }
  int32_t amd3dnow() const { return amd3dnow_.load(std::memory_order_relaxed); }
  // The wider form of the MMX routines, where the operation has one: the same pixels.
  int32_t avx2() const { return avx2_.load(std::memory_order_relaxed); }

  ~Environment();

 private:
  Environment() = default;
  void ReadFeatures();

  DibSurface* scratch_mask_ = nullptr;
  // Atomic because every call re-reads them (see Get), from any thread that draws.
  std::atomic<int32_t> mmx_{0};
  std::atomic<int32_t> amd3dnow_{0};
  std::atomic<int32_t> avx2_{0};
};

int HasMmx();
int HasAmd3DNow();
int HasAvx2();
