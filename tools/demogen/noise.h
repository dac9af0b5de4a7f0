// Reproducible randomness for the art and the sounds: a small seeded generator and smooth
// value noise, so every run makes the same bytes.
#pragma once

#include <cstdint>

namespace demogen {

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next();
  float Uniform();                  // 0..1
  float Range(float lo, float hi);  // lo..hi
  int Int(int lo, int hi);          // lo..hi inclusive
  float Gauss();                    // mean 0, deviation 1

 private:
  uint64_t state_;
};

// Smooth noise in -1..1 on a lattice of unit cells; octaves add finer detail.
float ValueNoise(float x, float y, uint32_t seed);
float FractalNoise(float x, float y, uint32_t seed, int octaves);

}  // namespace demogen
