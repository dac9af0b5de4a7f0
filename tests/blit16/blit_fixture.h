// Small 16-bit pictures with canary words around them, in either row order, and a way to run
// one routine over them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "blit16/blit_routines.h"
#include "blit16/blit_tables.h"

namespace blit16_test {

constexpr uint16_t kCanary = 0xA55A;

constexpr uint32_t Flags(BlitOp op, MarkerVariant v, uint32_t key = 0) { return uint32_t(op) | uint32_t(v) << 4 | key; }
constexpr uint16_t Rgb(int r, int g, int b) { return uint16_t(r << 10 | g << 5 | b); }

// A w x h rectangle inside a one-word canary border; bottom-up pictures start at their last
// row in memory and step back by a negative pitch.
struct Picture {
  uint32_t w, h;
  bool bottomUp;
  std::vector<uint16_t> words;

  Picture(uint32_t width, uint32_t height, bool bottomUpRows = false)
      : w(width), h(height), bottomUp(bottomUpRows), words(size_t(width + 2) * (height + 2), kCanary) {}

  uint16_t& At(uint32_t x, uint32_t y) {
    uint32_t row = bottomUp ? h - 1 - y : y;
    return words[size_t(row + 1) * (w + 2) + x + 1];
  }
  uint16_t At(uint32_t x, uint32_t y) const { return const_cast<Picture*>(this)->At(x, y); }
  uint16_t* First() { return &At(0, 0); }
  int32_t Pitch() const { return (bottomUp ? -1 : 1) * int32_t((w + 2) * 2); }
  void FillWith(uint16_t v) {
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) At(x, y) = v;
  }
  bool CanariesIntact() const {
    for (size_t i = 0; i < words.size(); ++i) {
      size_t row = i / (w + 2), col = i % (w + 2);
      bool border = row == 0 || row == h + 1 || col == 0 || col == w + 1;
      if (border && words[i] != kCanary) return false;
    }
    return true;
  }
};

inline void RunBlit(BlitRoutine routine, Picture& dest, Picture& src, Picture* mask, const BlitParams& params) {
  routine(dest.First(), src.First(), mask ? mask->First() : nullptr, dest.w, &params, dest.Pitch(), src.Pitch(),
          mask ? mask->Pitch() : 0, dest.h);
}

class Blit16Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBlitTables(); }
};

}  // namespace blit16_test
