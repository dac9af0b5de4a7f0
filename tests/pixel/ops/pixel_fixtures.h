// Small pictures, the choice of plain or MMX forms, and reference arithmetic written straight
// from the blend formulas, for the pixel-operation tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "pixel/dib_surface.h"
#include "pixel/ops/pixel_ops.h"
#include "platform/cpu.h"
#include "support/harness.h"

namespace pixtest {

// A surface of the given depth; bottom-up unless asked otherwise, like most pictures.
inline std::unique_ptr<DibSurface> MakeSurface(int depth, int32_t w, int32_t h, bool top_down = false) {
  auto s = std::make_unique<DibSurface>(depth);
  EXPECT_EQ(s->Create(w, top_down ? -h : h), 1);
  return s;
}

inline uint32_t Px(const DibSurface& s, int32_t x, int32_t y) {
  uint32_t v;
  std::memcpy(&v, s.view().Row(y) + 4 * x, 4);
  return v;
}
inline void SetPx(DibSurface& s, int32_t x, int32_t y, uint32_t v) { std::memcpy(s.view().Row(y) + 4 * x, &v, 4); }
inline uint8_t Byte(const DibSurface& s, int32_t x, int32_t y) { return s.view().Row(y)[x]; }
inline void SetByte(DibSurface& s, int32_t x, int32_t y, uint8_t v) { s.view().Row(y)[x] = v; }

inline std::vector<uint32_t> Pixels(const DibSurface& s) {
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t x = 0; x < s.width(); ++x) out.push_back(Px(s, x, y));
  return out;
}

inline void Randomize(DibSurface& s, std::mt19937& rng) {
  for (int32_t y = 0; y < s.height(); ++y) {
    uint8_t* row = s.view().Row(y);
    for (int32_t i = 0; i < s.width() * s.view().bit_count() / 8; ++i) row[i] = uint8_t(rng());
  }
}

inline void CopyPixels(const DibSurface& from, DibSurface& to) {
  for (int32_t y = 0; y < from.height(); ++y)
    std::memcpy(to.view().Row(y), from.view().Row(y), size_t(from.width()) * from.view().bit_count() / 8);
}

// Chooses the plain (mmx = false) or MMX forms of the routines until the test ends.
class PixelTest : public support::EngineTest {
 protected:
  void UseMmx(bool mmx) {
    plat::CpuFeatures f;
    f.mmx = mmx;
    f.sse2 = true;
    plat::SetCpuFeatureOverride(f);
  }
  // The AVX2 forms; false (and nothing changed) on a processor without AVX2.
  bool UseAvx2() {
    if (!ProcessorHasAvx2()) return false;
    plat::CpuFeatures f;
    f.mmx = f.sse2 = f.avx2 = true;
    plat::SetCpuFeatureOverride(f);
    return true;
  }
  static bool ProcessorHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
  }
  void TearDown() override {
    plat::ClearCpuFeatureOverride();
    support::EngineTest::TearDown();
  }
};

// ---- reference arithmetic ----

inline uint32_t RefMul(uint32_t a, uint32_t v) { return (a * v + 127) / 255; }
inline uint32_t RefWeight(uint32_t a) { return a == 0 ? 0 : a + 1; }
inline int FloorDiv256(int v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }
inline uint32_t Step(uint32_t d, uint32_t r, uint32_t w) {
  return uint32_t(int(d) + FloorDiv256((int(r) - int(d)) * int(w)));
}
// The MMX product: q = floor(a * b / 256), then q + 1 when q >= 128.
inline uint32_t MmxProduct(uint32_t a, uint32_t b) {
  uint32_t q = a * b / 256;
  return q >= 128 ? q + 1 : q;
}

inline uint32_t RefChannel(uint32_t mode, uint32_t d, uint32_t s, uint32_t w, bool mmx) {
  switch (mode) {
    case 0: return Step(d, s, w);
    case 1: return std::min(255u, d + s * w / 256);
    case 2: return uint32_t(std::max(0, int(d) - int(s * w / 256)));
    case 3: return Step(d, mmx ? MmxProduct(s, d) : RefMul(s, d), w);
    case 4: return Step(d, 255 - (mmx ? MmxProduct(255 - s, 255 - d) : RefMul(255 - s, 255 - d)), w);
    case 5: return Step(d, std::max(s, d), w);
    default: return Step(d, std::min(s, d), w);
  }
}

inline uint32_t RefBlend(uint32_t mode, uint32_t d, uint32_t s, uint32_t w, bool mmx) {
  uint32_t out = d & 0xFF000000u;
  for (int sh = 0; sh < 24; sh += 8) out |= RefChannel(mode, d >> sh & 0xFF, s >> sh & 0xFF, w, mmx) << sh;
  return out;
}

// The share of a source of alpha s composed over a destination of alpha d, exactly.
inline uint32_t ExactOverWeight(uint32_t d, uint32_t s) {
  if (d == 0) return 255;
  uint64_t num = 255ull * 255 * s, den = 255ull * s + uint64_t(d) * (255 - s);
  return uint32_t(std::min<uint64_t>(255, num / den));
}

}  // namespace pixtest
