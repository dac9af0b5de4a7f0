// Processor features. MMX and SSE2 are always there on x86-64; 3DNow! never is on current
// processors. Tests override the detected set to reach the plain forms of the routines.
#pragma once

namespace plat {

struct CpuFeatures {
  bool mmx = false;
  bool sse2 = false;
  bool amd3dnow = false;
};

// The detected features, or the override while one is set.
CpuFeatures GetCpuFeatures();

// Test seam: replaces the detected features until cleared.
void SetCpuFeatureOverride(const CpuFeatures& features);
void ClearCpuFeatureOverride();

}  // namespace plat
