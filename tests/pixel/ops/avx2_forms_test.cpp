// The AVX2 forms against the plain and MMX forms. Random draws: sizes that leave every length
// of a row's last partial step, rectangles at every alignment inside larger surfaces, opacities
// and alphas with 0 and 255 frequent, runs of nothing and of full strength, and destinations that
// are opaque, transparent or mixed, so that each short cut of the wide routines is taken and
// left. Then every channel pair and every pair of destination and effective alpha.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "pixel/ops/pixel_ops_common.h"
#include "pixel_fixtures.h"

namespace {

using namespace pixtest;

// How the alpha bytes (or coverage bytes) of a random picture are set.
enum class Alphas { kRandom, kZero, kFull, kRuns };

void Paint(DibSurface& s, std::mt19937& rng, Alphas alphas) {
  Randomize(s, rng);
  const int step = s.view().bit_count() / 8;
  for (int y = 0; y < s.height(); ++y) {
    uint32_t run = 0, value = 0;
    for (int x = 0; x < s.width(); ++x) {
      uint8_t& v = s.view().Row(y)[x * step + step - 1];
      switch (alphas) {
        case Alphas::kRandom: break;
        case Alphas::kZero: v = 0; break;
        case Alphas::kFull: v = 255; break;
        case Alphas::kRuns:
          // Runs of 0 or 255 as in text and sprites, broken now and then by an edge value.
          if (run == 0) run = 1 + rng() % 24, value = rng() % 2 ? 255 : 0;
          --run;
          v = rng() % 10 ? uint8_t(value) : uint8_t(rng());
          break;
      }
    }
  }
}

Alphas AnyAlphas(std::mt19937& rng) { return Alphas(rng() % 4); }

struct DrawCase {
  const char* name;
  uint32_t flags;
  int src_depth;  // 0: no source
  bool any_mode;
};

constexpr DrawCase kSameSize[] = {
    {"Blend", kDrawOpacity, 32, true},
    {"Blend of an 8-bit source", kDrawOpacity, 8, false},
    {"AlphaBlend", kDrawPerPixelWeight | kDrawOpacity, 32, true},
    {"Compose", kDrawCompose | kDrawOpacity, 32, false},
    {"AlphaCompose", kDrawCompose | kDrawPerPixelWeight | kDrawOpacity, 32, false},
    {"ColorFill", kDrawColorSource, 0, true},
    {"CoverageFill", kDrawColorSource | kDrawPerPixelWeight, 8, true},
    {"ColorCompose", kDrawColorSource | kDrawCompose, 0, false},
    {"CoverageCompose", kDrawColorSource | kDrawCompose | kDrawPerPixelWeight, 8, false},
};

uint32_t AnyLevel(std::mt19937& rng) {
  switch (rng() % 4) {
    case 0: return 0;
    case 1: return 255;
    default: return rng() % 256;
  }
}

class Avx2Forms : public PixelTest {
 protected:
  void SetUp() override {
    PixelTest::SetUp();
    if (!ProcessorHasAvx2()) GTEST_SKIP() << "the processor has no AVX2";
  }

  struct Outcome {
    int result;
    std::vector<uint32_t> pixels;
  };

  // The same draw on a copy of dst in the plain (0), MMX (1) and AVX2 (2) forms; a null src
  // with a source rectangle draws the copy onto itself.
  std::array<Outcome, 3> AllForms(const DibSurface& dst, DibSurface* src, const Rect& d, const Rect* s,
                                  const DrawParams& p) {
    std::array<Outcome, 3> out;
    for (int form = 0; form < 3; ++form) {
      if (form < 2)
        UseMmx(form == 1);
      else
        UseAvx2();
      auto copy = MakeSurface(32, dst.width(), dst.height());
      CopyPixels(dst, *copy);
      out[form].result = copy->DrawOp(&d, src || !s ? src : copy.get(), s, &p);
      out[form].pixels = Pixels(*copy);
    }
    return out;
  }
};

TEST_F(Avx2Forms, SameSizeDrawsOnRandomPictures) {
  std::mt19937 rng(33);
  int compared_with_plain = 0;
  for (int round = 0; round < 6000; ++round) {
    const DrawCase& c = kSameSize[rng() % std::size(kSameSize)];
    const int w = 1 + int(rng() % 70), h = 1 + int(rng() % 5);
    const int dx = int(rng() % 9), dy = int(rng() % 3), sx = int(rng() % 9), sy = int(rng() % 3);
    auto dst = MakeSurface(32, dx + w + int(rng() % 3), dy + h + 1, rng() % 2);
    Paint(*dst, rng, AnyAlphas(rng));
    std::unique_ptr<DibSurface> src;
    // Now and then a 32-bit source is the destination itself, at another place or the same.
    const bool onto_itself = c.src_depth == 32 && rng() % 8 == 0;
    if (c.src_depth && !onto_itself) {
      src = MakeSurface(c.src_depth, sx + w + int(rng() % 3), sy + h + 1, rng() % 2);
      Paint(*src, rng, AnyAlphas(rng));
    }
    const uint32_t mode = c.any_mode ? rng() % 7 : 0;
    DrawParams p;
    p.flags = c.flags | mode | (rng() % 2 ? uint32_t(kDrawNoShortcut) : 0u);
    p.opacity = AnyLevel(rng);
    p.color = (uint32_t(rng()) & 0x00FFFFFF) | AnyLevel(rng) << 24;
    const Rect d{dx, dy, dx + w, dy + h};
    const Rect s = onto_itself && rng() % 2 ? d : Rect{sx % 3, sy % 2, sx % 3 + w, sy % 2 + h};
    auto out = AllForms(*dst, src.get(), d, c.src_depth ? &s : nullptr, p);
    const std::string what = std::string(c.name) + " mode " + std::to_string(mode) + " opacity " +
                             std::to_string(p.opacity) + " colour alpha " + std::to_string(p.color >> 24) + " size " +
                             std::to_string(w) + "x" + std::to_string(h) + " round " + std::to_string(round);
    ASSERT_EQ(out[2].result, out[0].result) << what;
    ASSERT_EQ(out[2].pixels, out[1].pixels) << what << ": AVX2 against MMX";
    // The MMX forms of Multiply and Screen round their own way, and a draw onto another place of
    // its own surface depends on the order of the steps; everything else equals plain.
    if (mode == kBlendMultiply || mode == kBlendScreen || (onto_itself && !(s == d))) continue;
    ASSERT_EQ(out[2].pixels, out[0].pixels) << what << ": AVX2 against plain";
    ++compared_with_plain;
  }
  EXPECT_GT(compared_with_plain, 4500);
}

// Every pair of destination and source channel, in every mode at a table of opacities, for the
// constant and the per-pixel blends and the colour blends.
TEST_F(Avx2Forms, BlendsOverEveryChannelPair) {
  auto dst = MakeSurface(32, 256, 256);
  auto src = MakeSurface(32, 256, 256, true);
  auto coverage = MakeSurface(8, 256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      SetPx(*dst, x, y, uint32_t((x ^ y) & 0xFF) << 24 | uint32_t(255 - x) << 16 | uint32_t(y) << 8 | x);
      SetPx(*src, x, y, uint32_t((x * 3 + y * 5) & 0xFF) << 24 | uint32_t(y) << 16 | uint32_t(x) << 8 | y);
      SetByte(*coverage, x, y, uint8_t(x * 5 + y));
    }
  const uint32_t kinds[] = {kDrawOpacity | kDrawNoShortcut, kDrawOpacity | kDrawPerPixelWeight,
                            kDrawColorSource | kDrawNoShortcut, kDrawColorSource | kDrawPerPixelWeight};
  for (uint32_t kind : kinds) {
    const bool colour = kind & kDrawColorSource;
    DibSurface* source = !colour ? src.get() : (kind & kDrawPerPixelWeight) ? coverage.get() : nullptr;
    for (uint32_t mode = 0; mode < 7; ++mode) {
      for (uint32_t level : {1u, 2u, 64u, 128u, 200u, 254u, 255u}) {
        DrawParams p;
        p.flags = kind | mode;
        p.opacity = level;
        p.color = level << 24 | 0x3080C0;
        const Rect whole{0, 0, 256, 256};
        auto out = AllForms(*dst, source, whole, source ? &whole : nullptr, p);
        ASSERT_EQ(out[2].result, 1);
        ASSERT_EQ(out[2].pixels, out[1].pixels) << "kind " << std::hex << kind << std::dec << " mode " << mode
                                                << " level " << level << ": AVX2 against MMX";
        if (mode != kBlendMultiply && mode != kBlendScreen) {
          ASSERT_EQ(out[2].pixels, out[0].pixels) << "kind " << std::hex << kind << std::dec << " mode " << mode
                                                  << " level " << level << ": AVX2 against plain";
        }
      }
    }
  }
}

// Every pair of destination alpha and source (or coverage) alpha through the compositions, with
// the destination alpha constant along each row (the opaque and transparent rows go whole) and
// varying along it (each step mixes them).
TEST_F(Avx2Forms, CompositionsOverEveryAlphaPair) {
  for (bool along_rows : {false, true}) {
    auto dst = MakeSurface(32, 256, 256);
    auto src = MakeSurface(32, 256, 256, true);
    auto coverage = MakeSurface(8, 256, 256);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const uint32_t da = uint32_t(along_rows ? x : y), a = uint32_t(along_rows ? y : x);
        SetPx(*dst, x, y, da << 24 | uint32_t(x * 7 & 255) << 16 | uint32_t(255 - x) << 8 | uint32_t(y));
        SetPx(*src, x, y, a << 24 | 0x80u << 16 | uint32_t(255 - y) << 8 | uint32_t(x));
        SetByte(*coverage, x, y, uint8_t(a));
      }
    struct Case {
      uint32_t flags;
      DibSurface* source;
    } cases[] = {{kDrawCompose | kDrawPerPixelWeight | kDrawOpacity, src.get()},
                 {kDrawCompose | kDrawOpacity, src.get()},
                 {kDrawColorSource | kDrawCompose | kDrawPerPixelWeight, coverage.get()},
                 {kDrawColorSource | kDrawCompose, nullptr}};
    for (const Case& c : cases) {
      for (uint32_t level : {1u, 99u, 128u, 255u}) {
        DrawParams p;
        p.flags = c.flags;
        p.opacity = level;
        p.color = level << 24 | 0x123456;
        const Rect whole{0, 0, 256, 256};
        auto out = AllForms(*dst, c.source, whole, c.source ? &whole : nullptr, p);
        ASSERT_EQ(out[2].result, 1);
        ASSERT_EQ(out[2].pixels, out[0].pixels)
            << "flags " << std::hex << c.flags << std::dec << " level " << level << " along rows " << along_rows;
      }
    }
  }
}

struct StretchCase {
  const char* name;
  uint32_t flags;
  int src_depth;
  bool agrees_with_plain;  // else only where no sample is transparent
};

constexpr StretchCase kStretches[] = {
    {"nearest copy", 0, 32, true},
    {"bilinear copy", kDrawBilinear, 32, false},
    {"nearest blend", kDrawOpacity | kDrawNoShortcut, 32, true},
    {"bilinear blend", kDrawOpacity | kDrawNoShortcut | kDrawBilinear, 32, false},
    {"nearest alpha blend", kDrawPerPixelWeight | kDrawOpacity, 32, true},
    {"bilinear alpha blend", kDrawPerPixelWeight | kDrawOpacity | kDrawBilinear, 32, true},
    {"dead-zone alpha blend", kDrawPerPixelWeight | kDrawOpacity | kDrawBilinear | kDrawDeadZone, 32, true},
    {"8-bit nearest copy", 0, 8, true},
    {"8-bit bilinear copy", kDrawBilinear, 8, true},
};

TEST_F(Avx2Forms, StretchesOnRandomPictures) {
  std::mt19937 rng(44);
  int compared_with_plain = 0;
  for (int round = 0; round < 3000; ++round) {
    const StretchCase& c = kStretches[rng() % std::size(kStretches)];
    // Now and then rows wider than the chunks an enlarging stretch works in.
    const bool wide = round % 10 == 0;
    const int sw = wide ? 200 + int(rng() % 500) : 1 + int(rng() % 40), sh = 1 + int(rng() % 10);
    auto src = MakeSurface(c.src_depth, sw, sh, rng() % 2);
    Paint(*src, rng, AnyAlphas(rng));
    const int dw = wide ? 500 + int(rng() % 700) : 1 + int(rng() % 80), dh = 1 + int(rng() % 8);
    auto dst = MakeSurface(32, dw + 6, dh + 3, rng() % 2);
    Paint(*dst, rng, AnyAlphas(rng));
    Rect d{int(rng() % 6) - 2, int(rng() % 3) - 1, 0, 0};
    d.right = d.left + dw, d.bottom = d.top + dh;
    Rect s{int(rng() % 3) - 1, int(rng() % 3) - 1, 0, 0};
    s.right = s.left + 1 + int(rng() % sw), s.bottom = s.top + 1 + int(rng() % sh);
    if (!SizeDiffers(d, s)) continue;
    DrawParams p;
    p.flags = c.flags;
    p.opacity = (c.flags & kDrawNoShortcut) || rng() % 2 ? 1 + rng() % 255 : 255;
    auto out = AllForms(*dst, src.get(), d, &s, p);
    const std::string what = std::string(c.name) + " opacity " + std::to_string(p.opacity) + " from " +
                             std::to_string(sw) + "x" + std::to_string(sh) + " to " + std::to_string(dw) + "x" +
                             std::to_string(dh) + " round " + std::to_string(round);
    ASSERT_EQ(out[2].result, out[0].result) << what;
    ASSERT_EQ(out[2].pixels, out[1].pixels) << what << ": AVX2 against MMX";
    if (!c.agrees_with_plain && out[1].pixels != out[0].pixels) continue;  // a transparent sample
    ASSERT_EQ(out[2].pixels, out[0].pixels) << what << ": AVX2 against plain";
    ++compared_with_plain;
  }
  EXPECT_GT(compared_with_plain, 2000);
}

}  // namespace
