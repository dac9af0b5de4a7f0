// Processor features. MMX and SSE2 are always there on x86-64; 3DNow! never is on current
// processors; AVX2 is asked of the processor and the system. Tests override the detected set to
// reach the plain and MMX forms of the routines.
#pragma once

namespace plat {

struct CpuFeatures {
  bool mmx = false;
  bool sse2 = false;
  bool amd3dnow = false;
  bool avx2 = false;
};

// The detected features, or the override while one is set. Cheap enough for every drawing call:
// no lock is taken.
CpuFeatures GetCpuFeatures();

// Test seam: replaces the detected features until cleared.
void SetCpuFeatureOverride(const CpuFeatures& features);
void ClearCpuFeatureOverride();

}  // namespace plat
