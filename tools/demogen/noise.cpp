// The seeded generator (a 64-bit LCG with an output mix) and lattice value noise.
#include "demogen/noise.h"

#include <cmath>

namespace demogen {

namespace {

// Turns seeds and coordinates into repeatable pseudo-random values. Random advances one 64-bit
// state per Next, from which its other methods draw, so the order of calls decides the results.
// The noise functions keep no state: they hash lattice corners and blend between them.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

float Lattice(int32_t x, int32_t y, uint32_t seed) { return float(Hash(x, y, seed) & 0xFFFF) / 32767.5f - 1.0f; }

float Smooth(float t) { return t * t * (3 - 2 * t); }

}  // namespace

uint32_t Random::Next() {
  state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
  uint64_t x = state_;
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  return uint32_t(x);
}

// Keeps 24 bits, which a float holds exactly, so the result stays below 1.
float Random::Uniform() { return float(Next() >> 8) / 16777216.0f; }

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

// Needs hi >= lo; lo = hi + 1 would divide by zero.
int Random::Int(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }

// The small offset keeps log away from 0.
float Random::Gauss() {
  float u = Uniform() + 1e-7f, v = Uniform();
  return std::sqrt(-2.0f * std::log(u)) * std::cos(6.2831853f * v);
}

float ValueNoise(float x, float y, uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y);
  int32_t ix = int32_t(fx), iy = int32_t(fy);
  float tx = Smooth(x - fx), ty = Smooth(y - fy);
  float a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
  float c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
  float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

// Dividing by the summed weights (0.875 for three octaves) keeps the range at -1..1. Needs at
// least one octave.
float FractalNoise(float x, float y, uint32_t seed, int octaves) {
  float sum = 0, amplitude = 0.5f, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += ValueNoise(x, y, seed + uint32_t(i) * 101u) * amplitude;
    total += amplitude;
    x *= 2.03f, y *= 2.03f, amplitude *= 0.5f;
  }
  return sum / total;
}

}  // namespace demogen
