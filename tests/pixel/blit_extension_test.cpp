// A program that links only the pixel library (and what lies below it) draws the draws that ask
// for the blit extension: the generated blitter comes with the library. Nothing in this suite
// names the blitter's own code, so only the library can have brought it in.
#include <gtest/gtest.h>

#include <vector>

#include "pixel/dib_surface.h"
#include "pixel/draw_params.h"
#include "pixel/jit/reference.h"
#include "support/harness.h"

namespace {

class BlitExtension : public support::EngineTest {};

void Fill(DibSurface& s, uint32_t seed) {
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      ref::SetPixel(s, x, y, seed ^ seed >> 13);
    }
}

TEST_F(BlitExtension, DrawsThatAskForItMatchTheReference) {
  struct Case {
    const char* what;
    uint32_t flags;
    Rect src, dst;
  } cases[] = {
      {"normal, same size", kBlendNormal, {0, 0, 4, 3}, {1, 1, 5, 4}},
      {"additive with opacity and per-pixel alpha",
       uint32_t(kBlendAdd) | kDrawOpacity | kDrawPerPixelWeight,
       {1, 0, 5, 4},
       {0, 0, 4, 4}},
      {"bilinear stretch", uint32_t(kBlendNormal) | kDrawBilinear, {0, 0, 5, 4}, {0, 0, 7, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DibSurface src(32), dst(32);
    ASSERT_EQ(src.Create(5, 4), 1);
    ASSERT_EQ(dst.Create(7, 6), 1);
    ASSERT_NE(dst.blit_extension(), nullptr);
    Fill(src, 7);
    Fill(dst, 3);
    DrawParams p;
    p.flags = kDrawBlitExtension | c.flags;
    p.opacity = 200;
    const std::vector<uint32_t> want = ref::Draw(dst, src, c.dst, c.src, p);
    Rect dst_rect = c.dst, src_rect = c.src;
    ASSERT_EQ(dst.DrawOp(&dst_rect, &src, &src_rect, &p), 1);
    EXPECT_EQ(ref::Pixels(dst), want);
  }
}

}  // namespace
