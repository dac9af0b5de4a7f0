// What the text suites share: a pixel-operation object for text tests that records every
// draw and carries out the two a text draw reaches (the coverage compose of the glyph passes
// and the rectangle fill of the scroll's cleared line) with a plain "over" formula, installed
// for both depths while the fixture lives; and the IPA fonts the tests render with.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/pixel/dib_surface.h"
#include "draw/pixel/font.h"
#include "pixelops/pixel_ops.h"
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
  std::vector<Pass> passes;
  std::vector<Rect> fills;

#define TEXTTEST_REFUSE(name) \
  int name(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) override { return 0; }
  TEXTTEST_REFUSE(Blur)
  TEXTTEST_REFUSE(MaskCopy)
  TEXTTEST_REFUSE(Copy)
  TEXTTEST_REFUSE(RuleTransition)
  TEXTTEST_REFUSE(Blend)
  TEXTTEST_REFUSE(AlphaBlend)
  TEXTTEST_REFUSE(Compose)
  TEXTTEST_REFUSE(AlphaCompose)
  TEXTTEST_REFUSE(BlurCoverageFill)
  TEXTTEST_REFUSE(MaskFill)
  TEXTTEST_REFUSE(ColorFill)
  TEXTTEST_REFUSE(CoverageFill)
  TEXTTEST_REFUSE(ColorCompose)
#undef TEXTTEST_REFUSE
  int Greyscale(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) override { return 0; }
  int ColorBalance(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) override { return 0; }
  int AdjustHls(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) override { return 0; }
  int Negative(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) override { return 0; }

  int FillRect(DibSurface* dst, Rect* r, DibSurface*, Rect*, const DrawParams* p) override;
  int CoverageCompose(DibSurface* dst, Rect* r, DibSurface* src, Rect* sr, const DrawParams* p) override;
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
