// Copies with mirror and flip, copies within one surface, masked copies, and stretches against
// a reference walk of their own.
#include <gtest/gtest.h>

#include <random>

#include "pixel/ops/pixel_ops_common.h"
#include "pixel_fixtures.h"

namespace {

using namespace pixtest;

// Draws small surfaces through DrawOp, or straight through Copy for moves within one surface, and
// compares the resulting pixels with values worked out in the tests. The fixed cases use pictures
// whose pixels encode their own coordinates, so a wrong position shows up as a wrong colour. The
// random cases use fixed seeds and so repeat exactly. In the stretch test PrepareStretch supplies
// the clipped rectangles and steps, and the test computes the samples and blends from them itself.
// UseMmx has to come before the draw whose form it selects.
class CopyStretch : public PixelTest {};

// Blue holds x and green holds y, so a pixel names its own place. Alpha runs through 0x11, 0x22 up
// to 0xFF and is never 0, which keeps transparent-sample handling out of the tests that use this
// picture.
std::unique_ptr<DibSurface> Numbered(int32_t w, int32_t h, bool top_down = false) {
  auto s = MakeSurface(32, w, h, top_down);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPx(*s, x, y, 0x11000000u * uint32_t(1 + (x + y) % 15) | uint32_t(y) << 8 | x);
  return s;
}

TEST_F(CopyStretch, MirrorFlipAndBoth) {
  auto src = Numbered(3, 2);
  // The destination is top-down while the source is bottom-up, so the copy must also cope with
  // rows stored in opposite orders.
  auto dst = MakeSurface(32, 3, 2, true);
  for (bool mmx : {false, true}) {
    UseMmx(mmx);
    for (uint32_t flags : {uint32_t(kDrawMirror), uint32_t(kDrawFlip), uint32_t(kDrawMirror | kDrawFlip)}) {
      DrawParams p;
      p.flags = flags;
      ASSERT_EQ(dst->DrawOp(nullptr, src.get(), nullptr, &p), 1);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
          // With three columns, mirroring swaps 0 and 2 and leaves column 1 in place; with two
          // rows, flipping swaps them.
          int sx = flags & kDrawMirror ? 2 - x : x, sy = flags & kDrawFlip ? 1 - y : y;
          EXPECT_EQ(Px(*dst, x, y), Px(*src, sx, sy)) << flags << " at " << x << "," << y;
        }
    }
  }
}

TEST_F(CopyStretch, ClippedMirrorLosesTheSourcesRightEdge) {
  auto src = Numbered(6, 1);
  auto dst = MakeSurface(32, 6, 1);
  dst->SetOrigin(-2, 0);  // two columns fall off the left side
  DrawParams p;
  p.flags = kDrawMirror;
  // The rectangle is given before the origin shift, so its column i lands on surface column i - 2.
  // Mirrored, i shows source column 5 - i, hence surface column x shows 5 - (x + 2) = 3 - x, and
  // source columns 5 and 4 are the ones lost.
  Rect d{0, 0, 6, 1};
  ASSERT_EQ(dst->DrawOp(&d, src.get(), nullptr, &p), 1);
  // Destination columns 0..3 show source columns 3, 2, 1, 0.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Px(*dst, x, 0), Px(*src, 3 - x, 0)) << x;
}

TEST_F(CopyStretch, EightBitSourcesGoThroughTheirColorTable) {
  auto grey = MakeSurface(8, 6, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) SetByte(*grey, x, y, uint8_t(40 * x + y));
  auto dst = MakeSurface(32, 6, 2);
  ASSERT_EQ(dst->DrawOp(nullptr, grey.get(), nullptr, nullptr), 1);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(Px(*dst, x, 1), uint32_t(40 * x + 1) * 0x010101u);  // alpha 0
  // A table with its own fourth bytes: mirrored or not, every pixel takes the entry's alpha.
  auto* table = reinterpret_cast<RgbQuad*>(const_cast<BitmapInfoHeader*>(grey->info()) + 1);
  // The colour table lies directly behind the bitmap header, which is how the pointer above
  // reaches it. Giving entry i the alpha 255 - i ties alpha to the index: byte 41 must come out as
  // 0xD6292929.
  for (int i = 0; i < 256; ++i) table[i].reserved = uint8_t(255 - i);
  for (bool mmx : {false, true}) {
    UseMmx(mmx);
    for (uint32_t flags : {0u, uint32_t(kDrawMirror), uint32_t(kDrawMirror | kDrawFlip)}) {
      DrawParams p;
      p.flags = flags;
      ASSERT_EQ(dst->DrawOp(nullptr, grey.get(), nullptr, &p), 1);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) {
          int sx = flags & kDrawMirror ? 5 - x : x, sy = flags & kDrawFlip ? 1 - y : y;
          uint32_t v = Byte(*grey, sx, sy);
          EXPECT_EQ(Px(*dst, x, y), (255 - v) << 24 | v * 0x010101u) << flags << " " << x << "," << y;
        }
    }
  }
}

TEST_F(CopyStretch, MaskCopy) {
  auto coverage = MakeSurface(8, 5, 1);
  auto picture = Numbered(5, 1);
  auto dst = MakeSurface(32, 5, 1);
  for (int x = 0; x < 5; ++x) SetByte(*coverage, x, 0, uint8_t(50 * x + 3));
  for (bool mmx : {false, true}) {
    UseMmx(mmx);
    for (int x = 0; x < 5; ++x) SetPx(*dst, x, 0, 0x11223344);
    DrawParams p;
    p.flags = kDrawChannelMask, p.channel_mask = 0xFF000000;
    // With an 8-bit source the byte itself goes into the masked channel. The coverage bytes 3, 53,
    // 103, 153 and 203 become alpha, and the colour 0x223344 stays.
    ASSERT_EQ(dst->DrawOp(nullptr, coverage.get(), nullptr, &p), 1);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Px(*dst, x, 0), uint32_t(50 * x + 3) << 24 | 0x223344u);
    p.channel_mask = 0x00FF00FF;
    // This draw builds on the previous one: red and blue come from the picture, while green 0x33
    // and the alpha just written must survive.
    ASSERT_EQ(dst->DrawOp(nullptr, picture.get(), nullptr, &p), 1);
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(Px(*dst, x, 0), (uint32_t(50 * x + 3) << 24 | 0x003300u) | (Px(*picture, x, 0) & 0x00FF00FF));
    std::vector<uint32_t> before = Pixels(*dst);
    p.channel_mask = 0;
    // An empty mask is still a successful draw, it just changes nothing.
    ASSERT_EQ(dst->DrawOp(nullptr, picture.get(), nullptr, &p), 1);
    EXPECT_EQ(Pixels(*dst), before);
    Rect smaller{0, 0, 4, 1};
    p.channel_mask = 0xFFFFFFFF;
    // A masked copy does not stretch: a 4 x 1 source for a 5 x 1 destination returns 0 and leaves
    // the pixels alone, even with a full mask.
    EXPECT_EQ(dst->DrawOp(nullptr, picture.get(), &smaller, &p), 0);
    EXPECT_EQ(Pixels(*dst), before);
  }
}

// A copy within one surface gives what a copy from a snapshot of it gives.
TEST_F(CopyStretch, CopyWithinASurfaceReadsTheSourceFirst) {
  std::mt19937 rng(12);
  for (int round = 0; round < 400; ++round) {
    const int w = 1 + int(rng() % 9), h = 1 + int(rng() % 9);
    auto surface = Numbered(w, h, rng() % 2);
    auto snapshot = MakeSurface(32, w, h);
    CopyPixels(*surface, *snapshot);
    auto expected = MakeSurface(32, w, h);
    CopyPixels(*surface, *expected);
    // The size is picked first and the corners from what room is left, so both rectangles always
    // lie inside the surface and often overlap.
    int cw = 1 + int(rng() % w), ch = 1 + int(rng() % h);
    int sx = int(rng() % (w - cw + 1)), sy = int(rng() % (h - ch + 1));
    int dx = int(rng() % (w - cw + 1)), dy = int(rng() % (h - ch + 1));
    bool mirror = rng() % 2, flip = rng() % 2;
    Rect s{sx, sy, sx + cw, sy + ch};
    // Swapped edges in the source rectangle are how Copy is asked to mirror or flip.
    if (mirror) std::swap(s.left, s.right);
    if (flip) std::swap(s.top, s.bottom);
    Rect d{dx, dy, dx + cw, dy + ch};
    // Each call gets its own rectangles, because Copy takes them by non-const pointer and a change
    // made by the first call must not reach the second.
    Rect d1 = d, s1 = s, d2 = d, s2 = s;
    UseMmx(rng() % 2);
    ASSERT_EQ(expected->pixel_ops()->Copy(expected.get(), &d2, snapshot.get(), &s2, nullptr), 1);
    ASSERT_EQ(surface->pixel_ops()->Copy(surface.get(), &d1, surface.get(), &s1, nullptr), 1);
    ASSERT_EQ(Pixels(*surface), Pixels(*expected))
        << "round " << round << " " << w << "x" << h << " src " << sx << "," << sy << " dst " << dx << "," << dy
        << " size " << cw << "x" << ch << " mirror " << mirror << " flip " << flip;
  }
}

TEST_F(CopyStretch, TwoByTwoToFourByFourSamplesQuarterSteps) {
  auto src = MakeSurface(32, 2, 2);
  SetPx(*src, 0, 0, 0xFF000000), SetPx(*src, 1, 0, 0xFF0000FF);
  SetPx(*src, 0, 1, 0xFF00FF00), SetPx(*src, 1, 1, 0xFF00FFFF);
  auto dst = MakeSurface(32, 4, 4);
  for (bool mmx : {false, true}) {
    UseMmx(mmx);
    DrawParams p;
    p.flags = kDrawBilinear;
    ASSERT_EQ(dst->DrawOp(nullptr, src.get(), nullptr, &p), 1);
    // Bilinear sampling gives up the last source column and row as starting points, so four
    // destination pixels span one source step: 0, 64, 128 and 192 out of 256. Blue and green
    // therefore read 0, 63, 127 and 191 and never reach 255.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(Px(*dst, x, y), 0xFF000000u | uint32_t(y * 64 * 255 / 256) << 8 | uint32_t(x * 64 * 255 / 256))
            << x << "," << y;
  }
}

// Stretch through the operation against a walk computed here: positions as start + i x step,
// samples by the formulas, neighbours substituted where the form does it.
uint32_t RefLerp(uint32_t a, uint32_t b, uint32_t f) {
  uint32_t out = 0;
  // Alpha is stepped like the three colours, each byte by itself.
  for (int sh = 0; sh < 32; sh += 8) out |= Step(a >> sh & 0xFF, b >> sh & 0xFF, f) << sh;
  return out;
}

TEST_F(CopyStretch, StretchesMatchAReferenceWalkAndStayInside) {
  std::mt19937 rng(7);
  int checked = 0;
  for (int round = 0; round < 4000; ++round) {
    const bool eight = rng() % 4 == 0;
    const int sw = 1 + int(rng() % 12), sh = 1 + int(rng() % 12);
    auto src = MakeSurface(eight ? 8 : 32, sw, sh, rng() % 2);
    Randomize(*src, rng);
    if (!eight && rng() % 2)  // some transparent samples
      for (int i = 0; i < 6; ++i) SetPx(*src, int(rng() % sw), int(rng() % sh), uint32_t(rng()) & 0x00FFFFFF);
    const int dw = 1 + int(rng() % 20), dh = 1 + int(rng() % 20);
    auto dst = MakeSurface(32, dw, dh, rng() % 2);
    Randomize(*dst, rng);
    auto before = MakeSurface(32, dw, dh);
    CopyPixels(*dst, *before);
    // On a small destination this clip can be empty or reversed; then nothing may be drawn.
    Rect clip{int(rng() % 4), int(rng() % 4), dw - int(rng() % 4), dh - int(rng() % 4)};
    dst->SetClip(&clip);
    dst->SetOrigin(int(rng() % 7) - 3, int(rng() % 7) - 3);
    // The source rectangle may start up to two pixels outside the source and run past its far
    // edges, so clipping has to move both rectangles together.
    Rect s{int(rng() % (sw + 4)) - 2, int(rng() % (sh + 4)) - 2, 0, 0};
    s.right = s.left + 1 + int(rng() % 12), s.bottom = s.top + 1 + int(rng() % 12);
    Rect d{int(rng() % 8) - 3, int(rng() % 8) - 3, 0, 0};
    d.right = d.left + 1 + int(rng() % 24), d.bottom = d.top + 1 + int(rng() % 24);
    // Equal sizes do not stretch, so such rounds are skipped.
    if (!SizeDiffers(d, s)) continue;
    const bool mmx = rng() % 2;
    const int kind = eight ? 0 : int(rng() % 4);  // 0 copy, 1 blend, 2 alpha blend, 3 dead-zone alpha blend
    DrawParams p;
    p.flags = (rng() % 3 ? uint32_t(kDrawBilinear) : 0u) | (kind == 1 ? uint32_t(kDrawOpacity | kDrawNoShortcut) : 0u) |
              (kind >= 2 ? uint32_t(kDrawPerPixelWeight | kDrawOpacity) : 0u) |
              (kind == 3 ? uint32_t(kDrawDeadZone) : 0u);
    if (kind == 0 && !p.flags) p.flags = kDrawOpacity;  // a draw with opacity 255 is a copy
    p.opacity = kind == 0 ? 255 : 1 + rng() % 255;
    UseMmx(mmx);
    // PrepareStretch changes its rectangles in place, so it works on copies and the draw gets the
    // originals.
    Rect rd = d, rs = s;
    ASSERT_EQ(dst->DrawOp(&d, src.get(), &s, &p), 1);
    // What the operation was to draw.
    bool bilinear = (p.flags & kDrawBilinear) && !(kind == 1 && eight);
    StretchSteps st;
    bool any = PrepareStretch(dst.get(), &st, &rd, src.get(), &rs, &bilinear);
    for (int y = 0; y < dh; ++y) {
      for (int x = 0; x < dw; ++x) {
        uint32_t old = Px(*before, x, y);
        bool inside = any && x >= rd.left && x < rd.right && y >= rd.top && y < rd.bottom;
        if (!inside) {
          ASSERT_EQ(Px(*dst, x, y), old) << "round " << round << " outside at " << x << "," << y;
          continue;
        }
        // Positions are fixed point with 32 fraction bits, and the wide type keeps the product
        // from wrapping. With a step of 0x80000000, half a source pixel, the fourth pixel is at
        // 0x180000000: one whole pixel on, with a fraction of 128.
        unsigned __int128 px = st.x_start_fraction + (unsigned __int128)(x - rd.left) * st.x_step();
        unsigned __int128 py = st.y_start_fraction + (unsigned __int128)(y - rd.top) * st.y_step();
        int ix = rs.left + int(px >> 32), iy = rs.top + int(py >> 32);
        uint32_t fx = uint32_t(px >> 24) & 0xFF, fy = uint32_t(py >> 24) & 0xFF;
        // Bilinear sampling also reads the pixel to the right and the one below, so those must
        // exist too. The checks come before the reads.
        ASSERT_LT(ix + (bilinear ? 1 : 0), sw) << "round " << round;
        ASSERT_LT(iy + (bilinear ? 1 : 0), sh) << "round " << round;
        ASSERT_GE(ix, 0);
        ASSERT_GE(iy, 0);
        auto at = [&](int sx, int sy) { return eight ? 0x00010101u * Byte(*src, sx, sy) : Px(*src, sx, sy); };
        uint32_t sample = at(ix, iy);
        if (bilinear) {
          uint32_t tl = sample, tr = at(ix + 1, iy), bl = at(ix, iy + 1), br = at(ix + 1, iy + 1);
          // Alpha blends without the dead zone substitute in both forms, copies and plain blends
          // only in the plain form, and dead-zone blends in neither. 8-bit samples carry alpha 0
          // throughout, so they are left out.
          bool substitute = !eight && (kind == 2 || (kind <= 1 && !mmx));
          if (substitute) {
            // A sample with alpha 0 takes its row neighbour's colour but keeps alpha 0, so its
            // hidden colour does not bleed into the mix. Because alpha stays 0, the row test
            // further down still recognises a wholly transparent row and takes the other row's
            // colours.
            auto t = [](uint32_t v) { return (v >> 24) == 0; };
            auto c = [](uint32_t v) { return v & 0x00FFFFFF; };
            if (t(tl))
              tl = c(tr);
            else if (t(tr))
              tr = c(tl);
            if (t(bl))
              bl = c(br);
            else if (t(br))
              br = c(bl);
            if (t(tl) && t(tr))
              tl = c(bl), tr = c(br);
            else if (t(bl) && t(br))
              bl = c(tl), br = c(tr);
          }
          // Across first, then down: every step rounds, so the other order could give different
          // bytes.
          sample = RefLerp(RefLerp(tl, tr, fx), RefLerp(bl, br, fx), fy);
        }
        uint32_t want = sample;
        if (kind == 1) want = RefBlend(0, old, sample, RefWeight(p.opacity), false);
        if (kind >= 2) {
          uint32_t a = RefMul(p.opacity, sample >> 24);
          // Only a bilinear dead-zone draw drops small weights: a = 2 gives 0 and a = 3 gives 4.
          // Without bilinear, kind 3 weighs like kind 2.
          uint32_t w = kind == 3 && bilinear ? (a < 3 ? 0 : a + 1) : RefWeight(a);
          want = RefBlend(0, old, sample, w, false);
        }
        ASSERT_EQ(Px(*dst, x, y), want) << "round " << round << " kind " << kind << " mmx " << mmx << " bilinear "
                                        << bilinear << " at " << x << "," << y;
        ++checked;
      }
    }
  }
  // Skipped rounds and empty clips check nothing inside, so this makes sure enough pixels were
  // really compared.
  EXPECT_GT(checked, 10000);
}

TEST_F(CopyStretch, BilinearOnlyWhenTheDestinationIsMoreThanHalf) {
  auto src = MakeSurface(32, 300, 300);
  std::mt19937 rng(3);
  Randomize(*src, rng);
  // Half of 300 is 150, so 100 falls back to single samples and 151 stays bilinear. Staying
  // bilinear shortens the source to 299 columns, leaving the last one as right-hand neighbour.
  for (int n : {100, 151}) {
    Rect d{0, 0, n, n}, s{0, 0, 300, 300};
    bool bilinear = true;
    StretchSteps st;
    auto dst = MakeSurface(32, n, n);
    ASSERT_TRUE(PrepareStretch(dst.get(), &st, &d, src.get(), &s, &bilinear));
    EXPECT_EQ(bilinear, n == 151);
    EXPECT_EQ(s.right, n == 151 ? 299 : 300);
  }
  // The destination is larger here, so size is not the reason: a source one column wide has no
  // right-hand neighbour to mix with.
  auto thin = MakeSurface(32, 1, 8);
  auto dst = MakeSurface(32, 4, 16);
  Rect d{0, 0, 4, 16}, s{0, 0, 1, 8};
  bool bilinear = true;
  StretchSteps st;
  ASSERT_TRUE(PrepareStretch(dst.get(), &st, &d, thin.get(), &s, &bilinear));
  EXPECT_FALSE(bilinear);
}

}  // namespace
