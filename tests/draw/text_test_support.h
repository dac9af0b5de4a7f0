// What the text suites share: a pixel-operation object that records the draws a text call
// makes (the coverage passes and the rectangle fills) and hands every operation on to the
// real ones, installed for both depths while the fixture lives; and the IPA font the tests
// render with.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixel/dib_surface.h"
#include "pixel/font.h"
#include "pixel/ops/pixel_ops.h"
#include "platform/sjis.h"
#include "support/harness.h"

namespace texttest {

struct Pass {
  Rect dst;   // as DrawOp passed it, before clipping
  Rect mask;  // the mask rectangle
  uint32_t flags = 0;
  uint32_t color = 0;
  DibSurface* src = nullptr;
};

class TextPixelOps final : public PixelOps {
 public:
  std::vector<Pass> passes;  // CoverageCompose calls
  std::vector<Rect> fills;   // FillRect calls
  PixelOps* real8 = nullptr;
  PixelOps* real32 = nullptr;

#define TEXTTEST_FORWARD(name)                                                              \
  int name(DibSurface* d, Rect* r, DibSurface* s, Rect* sr, const DrawParams* p) override { \
    PixelOps* real = Real(d);                                                               \
    return real ? real->name(d, r, s, sr, p) : 0;                                           \
  }
  TEXTTEST_FORWARD(Blur)
  TEXTTEST_FORWARD(MaskCopy)
  TEXTTEST_FORWARD(Copy)
  TEXTTEST_FORWARD(RuleTransition)
  TEXTTEST_FORWARD(Blend)
  TEXTTEST_FORWARD(AlphaBlend)
  TEXTTEST_FORWARD(Compose)
  TEXTTEST_FORWARD(AlphaCompose)
  TEXTTEST_FORWARD(BlurCoverageFill)
  TEXTTEST_FORWARD(MaskFill)
  TEXTTEST_FORWARD(ColorFill)
  TEXTTEST_FORWARD(CoverageFill)
  TEXTTEST_FORWARD(ColorCompose)
#undef TEXTTEST_FORWARD
#define TEXTTEST_FORWARD_EFFECT(name)                                                          \
  int name(DibSurface* d, Rect* r, DibSurface* s, Point* sp, const EffectParams* p) override { \
    PixelOps* real = Real(d);                                                                  \
    return real ? real->name(d, r, s, sp, p) : 0;                                              \
  }
  TEXTTEST_FORWARD_EFFECT(Greyscale)
  TEXTTEST_FORWARD_EFFECT(ColorBalance)
  TEXTTEST_FORWARD_EFFECT(AdjustHls)
  TEXTTEST_FORWARD_EFFECT(Negative)
#undef TEXTTEST_FORWARD_EFFECT

  int FillRect(DibSurface* d, Rect* r, DibSurface* s, Rect* sr, const DrawParams* p) override {
    fills.push_back(*r);
    PixelOps* real = Real(d);
    return real ? real->FillRect(d, r, s, sr, p) : 0;
  }
  int CoverageCompose(DibSurface* d, Rect* r, DibSurface* s, Rect* sr, const DrawParams* p) override {
    passes.push_back(Pass{*r, *sr, p->flags, p->color, s});
    PixelOps* real = Real(d);
    return real ? real->CoverageCompose(d, r, s, sr, p) : 0;
  }

 private:
  PixelOps* Real(const DibSurface* d) const { return d->bit_depth() == 8 ? real8 : real32; }
};

// Installs TextPixelOps (surfaces made during the test take it) and resets the platform.
class TextTest : public support::EngineTest {
 protected:
  // In the constructor, so that surfaces among a derived fixture's members take them too.
  TextTest();
  ~TextTest() override;

  // A 32-bit top-down surface cleared to transparent black.
  static void Make32(DibSurface* s, int32_t w, int32_t h);
  // Pixel (x, y) of a 32-bit surface, or the byte of an 8-bit one.
  static uint32_t Pixel(const DibSurface& s, int32_t x, int32_t y);
  static uint8_t Byte(const DibSurface& s, int32_t x, int32_t y) { return s.view().Row(y)[x]; }
  // The surface's pixels as a golden picture.
  static void ExpectGolden(const std::string& name, const DibSurface& s);

  TextPixelOps ops;

 private:
  PixelOps* old8_;
  PixelOps* old32_;
};

// "ＭＳ ゴシック" (IPAGothic) at the given character height.
void InitGothic(Font* font, int32_t pixels);

}  // namespace texttest
