// Clipping of fills, same-size copies (all four orientations), scaled copies and rectangle
// pairs, checked against brute-force oracles over small ranges.
#include <gtest/gtest.h>

#include <optional>

#include "pixel/dib_surface.h"
#include "support/harness.h"

namespace {

// Checks that clipping cuts a destination and its source together, so that what stays visible
// still shows the right pixels. Same-size copies go through CheckAxis, which compares ClipBlit
// with VisibleRows, a plain loop over every row. Scaled copies go through CheckStretchAxis, which
// follows the returned steps and checks that each position lies inside the source. Both helpers
// set the clip themselves, so one surface serves thousands of cases; the remaining tests use fixed
// rectangles with results worked out by hand.
class Clipping : public support::EngineTest {};

// Which destination rows a same-size copy of one axis shows, by brute force: dst row d (after
// the origin) shows source row src_lo + i (normal) or src_lo - 1 - i (reversed).
struct AxisCase {
  // src_hi below src_lo means a reversed source. The origin shifts the destination but not the
  // clip, and bounds is the source's upper limit, with 0 as the lower one.
  int32_t dst_lo, src_lo, src_hi, origin, clip_lo, clip_hi, bounds;
};

// Returns the visible destination rows as a half-open range, or nothing when no row is left.
std::optional<std::pair<int64_t, int64_t>> VisibleRows(const AxisCase& c) {
  int64_t n = c.src_hi >= c.src_lo ? c.src_hi - c.src_lo : c.src_lo - c.src_hi;
  std::optional<std::pair<int64_t, int64_t>> out;
  for (int64_t i = 0; i < n; ++i) {
    int64_t d = int64_t(c.dst_lo) + c.origin + i;
    // For a source of 6..0, i = 0 shows row 5 and i = 5 shows row 0: the upper value is exclusive
    // in both directions.
    int64_t s = c.src_hi >= c.src_lo ? c.src_lo + i : c.src_lo - 1 - i;
    if (d < c.clip_lo || d >= c.clip_hi || s < 0 || s >= c.bounds) continue;
    if (!out) {
      out = {d, d + 1};
      continue;
    }
    // A range can describe the answer only if the visible rows have no gap between them.
    EXPECT_EQ(out->second, d) << "visible rows are one run";
    out->second = d + 1;
  }
  return out;
}

// Runs one axis case through ClipBlit, on rows (vertical) or columns.
void CheckAxis(DibSurface& s, const AxisCase& c, bool vertical) {
  // The destination gets the length of the source, so the copy is not scaled.
  int32_t n = c.src_hi >= c.src_lo ? c.src_hi - c.src_lo : c.src_lo - c.src_hi;
  // The other axis runs 0..2 inside a clip of 0..4 with origin 0, so only the tested axis is cut.
  Rect clip = vertical ? Rect{0, c.clip_lo, 4, c.clip_hi} : Rect{c.clip_lo, 0, c.clip_hi, 4};
  s.SetClip(&clip);
  s.SetOrigin(vertical ? 0 : c.origin, vertical ? c.origin : 0);
  Rect dst = vertical ? Rect{0, c.dst_lo, 2, c.dst_lo + n} : Rect{c.dst_lo, 0, c.dst_lo + n, 2};
  Rect src = vertical ? Rect{0, c.src_lo, 2, c.src_hi} : Rect{c.src_lo, 0, c.src_hi, 2};
  Rect bounds = vertical ? Rect{0, 0, 2, c.bounds} : Rect{0, 0, c.bounds, 2};
  int got = s.ClipBlit(&dst, &src, &bounds);
  auto want = VisibleRows(c);
  std::string where = "dst " + std::to_string(c.dst_lo) + " src " + std::to_string(c.src_lo) + ".." +
                      std::to_string(c.src_hi) + " origin " + std::to_string(c.origin) + " clip " +
                      std::to_string(c.clip_lo) + ".." + std::to_string(c.clip_hi);
  // ASSERT leaves only this function, so the caller's loops go on with the next case.
  ASSERT_EQ(got != 0, want.has_value()) << where;
  if (!want) return;
  int32_t dlo = vertical ? dst.top : dst.left, dhi = vertical ? dst.bottom : dst.right;
  int32_t slo = vertical ? src.top : src.left, shi = vertical ? src.bottom : src.right;
  EXPECT_EQ(dlo, want->first) << where;
  EXPECT_EQ(dhi, want->second) << where;
  // The source comes back in rising order even when it went in reversed, so the plain difference
  // is its length.
  ASSERT_EQ(shi - slo, dhi - dlo) << where;
  ASSERT_GE(slo, 0) << where;
  ASSERT_LE(shi, c.bounds) << where;
  // The first visible destination row shows the source row the oracle says.
  int64_t i = dlo - (int64_t(c.dst_lo) + c.origin);
  int64_t first = c.src_hi >= c.src_lo ? c.src_lo + i : c.src_lo - 1 - i;
  // In a reversed copy the first visible destination row shows the last row of the returned range,
  // hence shi - 1.
  EXPECT_EQ(c.src_hi >= c.src_lo ? slo : shi - 1, first) << where;
}

TEST_F(Clipping, SameSizeCopiesMatchTheOracleInAllFourOrientations) {
  DibSurface s(32);
  ASSERT_EQ(s.Create(8, 8), 1);
  const int bounds = 4;
  // The ranges reach 3 beyond both ends of the source and include sources of length 0; the clip
  // 3..3 lets nothing through.
  for (bool vertical : {true, false})
    for (int origin : {-2, 0, 1})
      for (auto [clo, chi] : {std::pair{0, 8}, std::pair{2, 5}, std::pair{3, 3}})
        for (int dst_lo = -3; dst_lo <= 8; ++dst_lo)
          for (int src_lo = -3; src_lo <= bounds + 3; ++src_lo)
            for (int src_hi = -3; src_hi <= bounds + 3; ++src_hi)
              CheckAxis(s, {dst_lo, src_lo, src_hi, origin, clo, chi, bounds}, vertical);
}

TEST_F(Clipping, MirroredAndFlippedTogetherClipBothAxes) {
  DibSurface s(32);
  ASSERT_EQ(s.Create(10, 10), 1);
  Rect dst{-2, -1, 4, 5}, src{6, 6, 0, 0}, bounds{0, 0, 5, 5};
  // Both axes are 6 long. The far ends need no cut: destination column 3 shows source column 6 - 1
  // - 3 - 2 = 0, and row 4 shows row 6 - 1 - 4 - 1 = 0.
  ASSERT_NE(s.ClipBlit(&dst, &src, &bounds), 0);
  // Destination column 0 shows source column 6 - 1 - 2 = 3 (the right end of the returned
  // range); row 0 shows row 6 - 1 - 1 = 4.
  EXPECT_EQ(dst, (Rect{0, 0, 4, 5}));
  EXPECT_EQ(src, (Rect{0, 0, 4, 5}));
}

TEST_F(Clipping, FlippedSourceAboveThePictureIsCutFromTheBottom) {
  DibSurface s(32);
  ASSERT_EQ(s.Create(10, 20), 1);
  // Destination row i shows source row 9 - i, so rows 0 to 9 show 9 to 0, while rows 10 to 14
  // would need rows -1 to -5 and are cut.
  Rect dst{0, 0, 10, 15}, src{0, 10, 10, -5}, bounds{0, 0, 10, 10};
  ASSERT_NE(s.ClipBlit(&dst, &src, &bounds), 0);
  EXPECT_EQ(dst, (Rect{0, 0, 10, 10}));
  EXPECT_EQ(src.top, 0);
  EXPECT_EQ(src.bottom, 10);
}

TEST_F(Clipping, ClipRectAddsTheOriginAndSetClipStaysInside) {
  DibSurface s(32);
  ASSERT_EQ(s.Create(640, 8), 1);
  Rect wide{-10, -10, 5000, 5000};
  s.SetClip(&wide);
  EXPECT_EQ(s.clip(), (Rect{0, 0, 640, 8}));
  s.SetOrigin(5, 2);
  // With the origin (5, 2) this becomes -5..15 by 2..5, and the left edge is then cut to 0.
  Rect r{-10, 0, 10, 3};
  ASSERT_EQ(s.ClipRect(&r), 1);
  EXPECT_EQ(r, (Rect{0, 2, 15, 5}));
  // Shifted by 2 the top is 8, the first row below the surface, so nothing is left and the result
  // is 0.
  Rect below{0, 6, 10, 9};
  EXPECT_EQ(s.ClipRect(&below), 0);
  Rect empty{0, 0, 0, 0};
  s.SetClip(&empty);
  Rect any{0, 0, 100, 100};
  EXPECT_EQ(s.ClipRect(&any), 0);
}

// Every source element a scaled copy reads, walking the returned rectangle forward.
void CheckStretchAxis(DibSurface& s, int32_t dst_lo, int32_t dst_n, int32_t src_lo, int32_t src_hi, int32_t bounds,
                      int32_t clip_lo, int32_t clip_hi) {
  Rect clip{0, clip_lo, 4, clip_hi};
  s.SetClip(&clip);
  Rect dst{0, dst_lo, 1, dst_lo + dst_n}, src{0, src_lo, 1, src_hi}, b{0, 0, 1, bounds};
  StretchSteps st;
  std::string where = "dst " + std::to_string(dst_lo) + "+" + std::to_string(dst_n) + " src " + std::to_string(src_lo) +
                      ".." + std::to_string(src_hi) + " clip " + std::to_string(clip_lo) + ".." +
                      std::to_string(clip_hi);
  // When nothing is visible, the rectangles and steps are not looked at.
  if (!s.ClipStretch(&dst, &src, &b, &st)) return;
  ASSERT_GE(dst.top, clip_lo) << where;
  ASSERT_LE(dst.bottom, clip_hi) << where;
  ASSERT_LT(dst.top, dst.bottom) << where;
  for (int32_t k = 0; k < dst.bottom - dst.top; ++k) {
    // Positions are fixed-point numbers with 32 fraction bits. The shift keeps the whole source
    // rows: a step of 2.0 gives 6 for k = 3.
    int64_t pos = int64_t((uint64_t(st.y_start_fraction) + uint64_t(k) * st.y_step()) >> 32);
    // The walk begins at the low end of the returned source for reversed copies too, so one check
    // covers both directions.
    int64_t forward = src.top + pos;
    ASSERT_GE(forward, 0) << where << " row " << k;
    ASSERT_LT(forward, bounds) << where << " row " << k;
  }
}

TEST_F(Clipping, ScaledCopiesNeverSampleOutsideTheSource) {
  DibSurface s(32);
  ASSERT_EQ(s.Create(4, 12), 1);
  const int bounds = 5;
  // Sizes from 1 to 11 on both sides give shrinking as well as enlarging copies. A source of
  // length 0 is left out here and tested as a refusal below.
  for (auto [clo, chi] : {std::pair{0, 12}, std::pair{3, 7}})
    for (int dst_lo = -4; dst_lo <= 12; ++dst_lo)
      for (int dst_n = 1; dst_n <= 11; ++dst_n)
        for (int src_lo = -3; src_lo <= bounds + 3; ++src_lo)
          for (int src_hi = -3; src_hi <= bounds + 3; ++src_hi)
            if (src_hi != src_lo) CheckStretchAxis(s, dst_lo, dst_n, src_lo, src_hi, bounds, clo, chi);
}

TEST_F(Clipping, ScaledCopyStepsAndClipAdvance) {
  DibSurface s(32);
  ASSERT_EQ(s.Create(200, 200), 1);
  Rect clip{0, 3, 200, 200};
  s.SetClip(&clip);
  Rect dst{0, 0, 50, 50}, src{0, 0, 100, 100}, b{0, 0, 100, 100};
  StretchSteps st;
  // 100 source rows on 50 destination rows give a step of exactly 2. The clip removes 3
  // destination rows, so the source starts at 3 x 2 = 6 with no fraction.
  ASSERT_NE(s.ClipStretch(&dst, &src, &b, &st), 0);
  EXPECT_EQ(st.y_step_high, 2u);
  EXPECT_EQ(st.y_step_low, 0u);
  EXPECT_EQ(st.y_start_fraction, 0u);
  EXPECT_EQ(src.top, 6);
  EXPECT_EQ(dst.top, 3);

  // A width of 0 on either side gives no step to work with, so both calls refuse.
  Rect zero_dst{0, 0, 0, 10}, any{0, 0, 5, 5};
  EXPECT_EQ(s.ClipStretch(&zero_dst, &any, &b, &st), 0);
  Rect d2{0, 0, 10, 10}, zero_src{3, 0, 3, 5};
  EXPECT_EQ(s.ClipStretch(&d2, &zero_src, &b, &st), 0);
}

TEST_F(Clipping, RectPairsEndTheSameSize) {
  struct Case {
    Rect dst, src;
    // An empty optional is passed as a null pointer, which means no clip on that side.
    std::optional<Rect> dst_clip, src_clip;
    int result;
    Rect want_dst, want_src;
  };
  // Unequal sizes are cut to the smaller one, 4 x 6. In the second row the destination loses 2
  // columns and 3 rows at its start, so the source starts at (2, 3). In the third the source loses
  // 2 columns, and the destination starts at 2.
  const Case cases[] = {
      {{0, 0, 10, 10}, {0, 0, 4, 6}, std::nullopt, std::nullopt, 1, {0, 0, 4, 6}, {0, 0, 4, 6}},
      {{-2, -3, 8, 7}, {0, 0, 10, 10}, Rect{0, 0, 5, 5}, std::nullopt, 1, {0, 0, 5, 5}, {2, 3, 7, 8}},
      {{0, 0, 10, 10}, {-2, 1, 8, 11}, std::nullopt, Rect{0, 0, 6, 6}, 1, {2, 0, 8, 5}, {0, 1, 6, 6}},
      {{0, 20, 10, 30}, {0, 0, 10, 10}, Rect{0, 0, 10, 10}, std::nullopt, 0, {}, {}},
  };
  for (const Case& c : cases) {
    // ClipRectPair changes its rectangles in place, and the table is const.
    Rect d = c.dst, s = c.src;
    int got = ClipRectPair(&d, &s, c.dst_clip ? &*c.dst_clip : nullptr, c.src_clip ? &*c.src_clip : nullptr);
    ASSERT_EQ(got != 0, c.result != 0);
    if (!got) continue;
    EXPECT_EQ(d, c.want_dst);
    EXPECT_EQ(s, c.want_src);
  }
}

}  // namespace
