// Small surfaces with direct pixel access and the processor forms the effects tests run under.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pixel/dib_surface.h"
#include "platform/cpu.h"

namespace effects_test {

// A top-down (or bottom-up) surface of the given depth, filled with a seed's random bytes.
class TestSurface {
 public:
  TestSurface(int depth, int32_t w, int32_t h, uint32_t seed = 1, bool bottom_up = false) : surface(depth) {
    EXPECT_EQ(surface.Create(w, bottom_up ? h : -h), 1);
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w * (depth / 8); ++x) surface.view().Row(y)[x] = uint8_t(rng());
  }
  uint32_t& px(int32_t x, int32_t y) { return reinterpret_cast<uint32_t*>(surface.view().Row(y))[x]; }
  uint8_t& byte(int32_t x, int32_t y) { return surface.view().Row(y)[x]; }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    const int32_t row = surface.width() * (surface.bit_depth() / 8);
    for (int32_t y = 0; y < surface.height(); ++y)
      out.insert(out.end(), surface.view().Row(y), surface.view().Row(y) + row);
    return out;
  }
  DibSurface* get() { return &surface; }
  DibSurface surface;
};

enum class Form { kPlain, kMmx, k3DNow };

inline void UseForm(Form form) {
  plat::CpuFeatures f;
  f.sse2 = true;
  f.mmx = form != Form::kPlain;
  f.amd3dnow = form == Form::k3DNow;
  plat::SetCpuFeatureOverride(f);
}

inline const char* FormName(Form form) { return form == Form::kPlain ? "plain" : form == Form::kMmx ? "mmx" : "3dnow"; }

// d + floor((s - d) * w / 256) per colour channel with w the weight of alpha a; d's alpha kept.
inline uint32_t RefStep(uint32_t d, uint32_t s, uint32_t a) {
  const int w = a ? int(a) + 1 : 0;
  uint32_t out = d & 0xFF000000u;
  for (int sh = 0; sh < 24; sh += 8) {
    int dc = int(d >> sh & 0xFF), sc = int(s >> sh & 0xFF);
    int v = dc + (sc - dc) * w / 256 - (((sc - dc) * w % 256) < 0 ? 1 : 0);
    out |= uint32_t(v) << sh;
  }
  return out;
}

inline uint32_t RefMul(uint32_t a, uint32_t v) { return (a * v + 127) / 255; }

}  // namespace effects_test
