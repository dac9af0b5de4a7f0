// Text on surfaces: the 4 x 4 reduction, measuring, the plain and antialiased masks, clipping,
// the scratch mask, and the rendered pictures.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "draw/text.h"
#include "draw/text_test_support.h"
#include "pixel/environment.h"
#include "platform/call_log.h"
#include "platform/gdi.h"

namespace {

using texttest::InitGothic;
using texttest::Pass;

// The tests draw strings on surfaces and check the passes the fixture records, each with its mask
// surface, mask rectangle, destination and colour. Plain text uses a mask at the text's own size;
// antialiased text is rendered at four times the size and reduced, with this function giving the
// value expected for a block with that many samples set. A surface must have been created and
// given a font before it can measure or draw. The mask surface is shared between draws, so its
// contents have to be read before the next one.
uint8_t Reduced(int samples) {
  const int s = 15 * samples;
  // The low three bits are filled from higher ones: 8 samples give 120 | 7 = 127, and 16 give 240
  // | 6 = 246. Full coverage therefore stays below 255.
  return uint8_t(s | ((s >> 3) & 7));
}

TEST(DownsampleText4x4, SampleCountsGiveTheTableValuesInPlaceInEitherRowOrder) {
  EXPECT_EQ(Reduced(0), 0);
  EXPECT_EQ(Reduced(1), 15);
  EXPECT_EQ(Reduced(8), 127);
  EXPECT_EQ(Reduced(16), 246);
  // A 17 x 2 output (68 x 8 mask, rows 72 bytes apart): block (j, i) holds k = (j + 17 i) % 17
  // samples scattered over the block.
  for (int32_t direction : {1, -1}) {
    const int32_t stride = 72, rows = 8;
    std::vector<uint8_t> mask(size_t(stride * rows), 0);
    // For direction -1 the top row is the last one in memory and the step is negative, as in a
    // bottom-up bitmap.
    uint8_t* top = direction > 0 ? mask.data() : mask.data() + (rows - 1) * stride;
    const int32_t step = direction * stride;
    for (int32_t i = 0; i < 2; ++i)
      for (int32_t j = 0; j < 17; ++j) {
        // Row 0 runs through the counts 0 to 16. Row 1 starts at 5 and wraps, so both rows meet
        // every count, at different columns.
        const int k = (j + i * 5) % 17;
        for (int n = 0; n < k; ++n) {
          // 7 and 16 have no common factor, so the cells 0, 7, 14, 5 and so on do not repeat and
          // exactly k samples are set. Cell 7 is row 1, column 3 of its block.
          const int cell = (n * 7) % 16;  // a permutation of the 16 samples
          top[int64_t(4 * i + cell / 4) * step + 4 * j + cell % 4] = 15;
        }
      }
    // The output goes into the first two rows of the same buffer, which are also input rows of the
    // first row of blocks. Each block must be read before its samples are overwritten.
    DownsampleText4x4(top, step, 17, 2);
    for (int32_t i = 0; i < 2; ++i)
      for (int32_t j = 0; j < 17; ++j)
        EXPECT_EQ(top[int64_t(i) * step + j], Reduced((j + i * 5) % 17)) << j << "," << i << " dir " << direction;
  }
}

class TextDraw : public texttest::TextTest {
 protected:
  // The coverage mask of the last pass, as drawn (rows of the mask rectangle).
  std::vector<std::vector<uint8_t>> LastMask() const {
    // Reads the live mask surface, not a copy, so call it before another draw reuses that surface.
    // There must be at least one recorded pass.
    std::vector<std::vector<uint8_t>> rows;
    const Pass& p = ops.passes.back();
    for (int32_t y = p.mask.top; y < p.mask.bottom; ++y) {
      const uint8_t* row = p.src->view().Row(y);
      rows.emplace_back(row + p.mask.left, row + p.mask.right);
    }
    return rows;
  }
};

TEST_F(TextDraw, MeasuresInTheSurfaceFontAtOneTimesTheSize) {
  DibSurface surface(32);
  Make32(&surface, 64, 32);
  Rect r{1, 2, 3, 4};
  EXPECT_EQ(surface.MeasureText("A", &r), 0) << "no font";
  Font font;
  InitGothic(&font, 16);
  surface.SetFont(&font);
  const std::string text = SJIS(u8"あいう漢ｱA");  // 4 full-width and 2 half-width characters
  ASSERT_EQ(surface.MeasureText(text.c_str(), &r), 1);
  // Four characters of 16 and two of 8 make 80. The result always starts at the origin, whatever
  // the rectangle held before, and an empty string below still reports the line height.
  EXPECT_EQ(r, (Rect{0, 0, 80, 17}));
  ASSERT_EQ(surface.MeasureText("", &r), 1);
  EXPECT_EQ(r, (Rect{0, 0, 0, 17}));

  // Antialiased, the four-times font is measured (320 x 69) and the extent rounded up; any
  // nonzero flag means antialiased, for the handle as for the size.
  for (int flag : {1, 2, -1}) {
    plat::TakeCallLog();
    surface.SetTextAntialias(flag);
    ASSERT_EQ(surface.MeasureText(text.c_str(), &r), 1);
    // 320 / 4 is 80 exactly, but 69 / 4 is 17.25 and rounds up to 18, so antialiased text measures
    // one row taller than plain text.
    EXPECT_EQ(r, (Rect{0, 0, 80, 18})) << flag;
    std::vector<std::string> log = plat::TakeCallLog();
    if (flag == 1) {
      // The height is four times 16. The handle is created on the first antialiased measurement
      // and then kept, so the later flags log nothing.
      ASSERT_EQ(log.size(), 1u);
      EXPECT_NE(log[0].find("height -64"), std::string::npos) << log[0];
    } else {
      EXPECT_TRUE(log.empty()) << "the one four-times handle serves every nonzero flag";
    }
  }

  DibSurface uncreated(32);
  // It has a font but was never created, so this failure differs from the missing font above.
  uncreated.SetFont(&font);
  EXPECT_EQ(uncreated.MeasureText("A", &r), 0) << "no memory context";
  EXPECT_EQ(uncreated.DrawTextColor(0, 0, nullptr, "A", 0xFFFFFFFF), 0);
}

TEST_F(TextDraw, EmptyAndFullyClippedStringsDrawNothingAndSucceed) {
  DibSurface surface(32);
  Make32(&surface, 64, 32);
  Font font;
  InitGothic(&font, 16);
  EXPECT_EQ(surface.DrawTextColor(0, 0, nullptr, "A", 0xFFFFFFFF), 0) << "no font";
  surface.SetFont(&font);
  EXPECT_EQ(surface.DrawTextColor(0, 0, nullptr, "", 0xFFFFFFFF), 1);
  const Rect clip{100, 0, 200, 50};
  // Drawing nothing counts as success: 0 is kept for failures such as the missing font, so callers
  // need not test for empty or hidden text.
  EXPECT_EQ(surface.DrawTextColor(0, 0, &clip, "AB", 0xFFFFFFFF), 1);
  EXPECT_TRUE(ops.passes.empty());
}

TEST_F(TextDraw, DrawTextColorComposesTheMaskInTheColor) {
  DibSurface surface(32);
  Make32(&surface, 64, 32);
  Font font;
  InitGothic(&font, 16);
  surface.SetFont(&font);
  const std::string text = SJIS(u8"漢ｱ");
  ASSERT_EQ(surface.DrawTextColor(7, 5, nullptr, text.c_str(), 0x80112233), 1);
  ASSERT_EQ(ops.passes.size(), 1u);
  const Pass& p = ops.passes[0];
  EXPECT_EQ(p.flags, 0x8E0u);
  EXPECT_EQ(p.color, 0x80112233u);
  // The text is 16 + 8 = 24 pixels wide and 17 high, so from (7,5) it ends at (31,22). The colour
  // arrives with its alpha of 0x80 unchanged.
  EXPECT_EQ(p.dst, (Rect{7, 5, 31, 22}));
  EXPECT_EQ(p.mask, (Rect{0, 0, 24, 17}));
  EXPECT_EQ(p.src->bit_depth(), 8);

  // Other flag words reach their own operation; its result is returned.
  DrawParams blend;
  blend.flags = 0x7;  // a blend in a mode that does not exist, refused
  EXPECT_EQ(surface.DrawText(0, 0, nullptr, "A", &blend), 0);
  // Still the one pass from the draw above: the refused operation added none.
  EXPECT_EQ(ops.passes.size(), 1u);
}

TEST_F(TextDraw, AntialiasedCoverageTopsOutAt246WherePlainGives255) {
  DibSurface surface(32);
  Make32(&surface, 64, 40);
  Font font;
  InitGothic(&font, 32);
  surface.SetFont(&font);
  std::set<int> reduced_forms;
  for (int k = 0; k <= 16; ++k) reduced_forms.insert(Reduced(k));
  // The solid square has blocks with all 16 samples set, so the largest value is certain to occur.
  const std::string text = SJIS(u8"■漢");
  for (int antialias : {0, 1}) {
    surface.SetTextAntialias(antialias);
    ASSERT_EQ(surface.DrawTextColor(0, 0, nullptr, text.c_str(), 0xFFFFFFFF), 1);
    std::set<int> values;
    int64_t sum = 0;
    for (const auto& row : LastMask())
      for (uint8_t v : row) values.insert(v), sum += v;
    EXPECT_GT(sum, 0) << "the characters have coverage";
    if (antialias) {
      EXPECT_EQ(*values.rbegin(), 246);
      // A value outside the 17 possible results would mean that something other than the reduction
      // had written to the mask.
      for (int v : values) EXPECT_TRUE(reduced_forms.count(v)) << v;
      EXPECT_GT(values.size(), 4u) << "edges are partly covered";
    } else {
      EXPECT_EQ(values, (std::set<int>{0, 255}));
    }
  }
}

TEST_F(TextDraw, AClipThatCutsColumnsDrawsTheRestOfTheMaskInPlace) {
  Font font;
  InitGothic(&font, 16);
  const std::string text = SJIS(u8"漢字かな");
  for (int antialias : {0, 1}) {
    DibSurface whole(32), clipped(32);
    Make32(&whole, 90, 24);
    Make32(&clipped, 90, 24);
    for (DibSurface* s : {&whole, &clipped}) s->SetFont(&font), s->SetTextAntialias(antialias);
    ASSERT_EQ(whole.DrawTextColor(10, 3, nullptr, text.c_str(), 0xFFFFFFFF), 1);
    // Only the left edge cuts anything. The text spans x 10 to 74, so the pass starts at 15 and
    // the mask at column 5; the other limits lie beyond the text.
    const Rect clip{15, -50, 500, 500};
    ASSERT_EQ(clipped.DrawTextColor(10, 3, &clip, text.c_str(), 0xFFFFFFFF), 1);
    const Pass& p = ops.passes.back();
    const int32_t h = antialias ? 18 : 17;  // antialiased: 69 rows at four times, rounded up
    EXPECT_EQ(p.dst, (Rect{15, 3, 74, 3 + h}));
    EXPECT_EQ(p.mask.left, 5);
    int64_t ink = 0;
    for (int32_t y = 0; y < 24; ++y)
      for (int32_t x = 0; x < 90; ++x) {
        // Comparing with the unclipped drawing catches a mask that is cut but not shifted, which
        // would draw the first columns of the text at x 15.
        uint32_t want = x < 15 ? 0 : Pixel(whole, x, y);
        ASSERT_EQ(Pixel(clipped, x, y), want) << x << "," << y << " aa " << antialias;
        ink += Pixel(whole, x, y) != 0;
      }
    // Guards against two blank surfaces passing the comparison.
    EXPECT_GT(ink, 100);
  }
}

TEST_F(TextDraw, TheScratchMaskIsReusedAndRegrownOnlyWhenTooSmall) {
  DibSurface surface(32);
  Make32(&surface, 64, 32);
  Font font;
  InitGothic(&font, 16);
  surface.SetFont(&font);
  surface.SetTextAntialias(1);
  ASSERT_EQ(surface.DrawTextColor(0, 0, nullptr, "AB", 0xFFFFFFFF), 1);
  DibSurface* first = ops.passes.back().src;
  ASSERT_EQ(surface.DrawTextColor(0, 0, nullptr, "A", 0xFFFFFFFF), 1);
  EXPECT_EQ(ops.passes.back().src, first) << "a smaller mask reuses the scratch surface";
  EXPECT_EQ(Environment::Get()->GetScratchMask(8, 8), first);
  // Wider than any text of the suite: 60 full-width characters at four times 16 pixels.
  std::string wide;
  for (int i = 0; i < 60; ++i) wide += SJIS(u8"あ");
  ASSERT_EQ(surface.DrawTextColor(0, 0, nullptr, wide.c_str(), 0xFFFFFFFF), 1);
  DibSurface* grown = ops.passes.back().src;
  // The mask is held at four times the size: 60 * 64 = 3840 columns, and 69 rows raised to 72 so
  // that they divide into blocks of four.
  EXPECT_GE(grown->width(), 60 * 64);
  EXPECT_GE(grown->height(), 72);
  ASSERT_EQ(surface.DrawTextColor(0, 0, nullptr, "A", 0xFFFFFFFF), 1);
  EXPECT_EQ(ops.passes.back().src, grown);
  // Stale coverage of the long text never shows through a short one.
  for (const auto& row : LastMask())
    for (size_t x = 0; x < row.size(); ++x) ASSERT_LE(row[x], 246);
}

TEST_F(TextDraw, AMaskTooLargeForASurfaceIsRefused) {
  DibSurface surface(32);
  Make32(&surface, 64, 32);
  Font font;
  InitGothic(&font, 16);
  surface.SetFont(&font);
  std::string text;
  for (int i = 0; i < 1100; ++i) text += SJIS(u8"あ");  // 17600 pixels, 70400 at four times
  surface.SetTextAntialias(1);
  // The limit applies to the mask, not to the text on the surface, so the same string is refused
  // antialiased and drawn plain. The refusal comes before any pass.
  EXPECT_EQ(surface.DrawTextColor(0, 0, nullptr, text.c_str(), 0xFFFFFFFF), 0);
  EXPECT_TRUE(ops.passes.empty());
  surface.SetTextAntialias(0);
  EXPECT_EQ(surface.DrawTextColor(0, 0, nullptr, text.c_str(), 0xFFFFFFFF), 1);
  EXPECT_EQ(ops.passes.size(), 1u);
}

TEST_F(TextDraw, RenderedLinesMatchTheirPictures) {
  Font font;
  InitGothic(&font, 20);
  const std::string text = SJIS(u8"漢字とかなｶﾀｶﾅ, ABC");
  for (int antialias : {0, 1}) {
    DibSurface surface(32);
    Make32(&surface, 200, 26);
    surface.SetFont(&font);
    surface.SetTextAntialias(antialias);
    // Five full-width and nine half-width characters take 5 * 20 + 9 * 10 = 190 pixels, so from x
    // 2 the line ends inside the 200-pixel surface.
    ASSERT_EQ(surface.DrawTextColor(2, 2, nullptr, text.c_str(), 0xFF2060C0), 1);
    ExpectGolden(antialias ? "text/line_antialiased" : "text/line_plain", surface);
  }
}

}  // namespace
