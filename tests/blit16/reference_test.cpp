// Every routine, plain and MMX, against a model written from the per-field formulas (no
// lookup tables): all operations, marker variants, key modes and levels (beyond each range
// too, where the level is clamped), on random pictures of many widths, both row orders, with
// the canary words around the destination untouched.
#include <algorithm>
#include <iterator>
#include <random>

#include "blit_fixture.h"

namespace blit16_test {
namespace {

// Expected computes the word one pixel should hold, in three stages: decide whether the key leaves
// the pixel out, work out the colour field by field, then apply the marker variant. The
// parameterized test runs both forms on copies of one random destination and compares each with
// that model; the wide-picture test compares the forms only with each other. Division by 32 rounds
// towards minus infinity, so -1 gives -1 and not 0, and subtraction clamps afterwards.
int Floor32(int x) { return x >= 0 ? x / 32 : -((-x + 31) / 32); }

// Bit 15 is dropped from both inputs and the result is unmarked. f must return 0 to 31, because
// Rgb does not mask its arguments.
template <class F>
uint16_t PerField(uint16_t s, uint16_t d, F f) {
  return Rgb(f(s >> 10 & 31, d >> 10 & 31), f(s >> 5 & 31, d >> 5 & 31), f(s & 31, d & 31));
}

// Both products are summed before the one division. Rounding them separately would turn 31 over 31
// at level 16 into 15 + 15 = 30.
uint16_t BlendOf(uint16_t s, uint16_t d, int a) {
  return PerField(s, d, [a](int sf, int df) { return Floor32(sf * a + df * (32 - a)); });
}
// The two halves meet at level 32, where both formulas give the source; 0 gives black and 64 gives
// 31 in each field.
uint16_t BrightnessOf(uint16_t s, int L) {
  return PerField(s, 0,
                  [L](int sf, int) { return L <= 32 ? Floor32(sf * L) : Floor32(sf * (64 - L) + 31 * (L - 32)); });
}
uint16_t AddOf(uint16_t s, uint16_t d, int L) {
  return PerField(s, d, [L](int sf, int df) { return std::min(31, Floor32(32 * df + sf * L)); });
}
// Source 1 over destination 0 at level 16 gives -16, floored to -1 and then raised to 0.
uint16_t SubOf(uint16_t s, uint16_t d, int L) {
  return PerField(s, d, [L](int sf, int df) { return std::max(0, Floor32(32 * df - sf * L)); });
}

int MaxLevel(BlitOp op) { return op == BlitOp::Brightness || op == BlitOp::MaskFade ? 64 : 32; }

// The word the destination holds after the blit of one pixel.
uint16_t Expected(const BlitParams& p, uint16_t S, uint16_t D, uint16_t M) {
  const BlitOp op = BlitOp(p.flags & 15);
  const uint32_t variant = p.flags >> 4 & 3;
  // InvertMask is taken out first, and the rest is compared as a whole value, not bit by bit:
  // 0x60000 acts as skip-colour, but 0x90000 matches no mode.
  const uint32_t mode = p.flags & 0xFF0000 & ~InvertMask;
  const uint16_t key = p.keyColour & 0x7FFF;
  const bool marked = S & 0x8000;
  bool out = false;
  // Here the marker chooses between brightness and add or subtract, so the modes that skip marked
  // pixels have no effect.
  if (op == BlitOp::BrightnessAddMarked || op == BlitOp::BrightnessSubMarked) {
    out = mode == KeySkipColour && (S & 0x7FFF) == key;
  } else if (op != BlitOp::CopyBlendMarked) {
    if (mode == KeySkipMarked) out = marked;
    if (mode == KeySkipColour) out = (S & 0x7FFF) == key;
    // The whole word can be compared, since a marked source is already out and key has bit 15
    // clear.
    if (mode == KeySkipBoth) out = marked || S == key;
  }
  // A skipped pixel keeps its own marker, so this must come before the variant is applied.
  if (out) return D;
  const int L = std::min<int>(p.level, MaxLevel(op));
  const uint16_t s = S & 0x7FFF, d = D & 0x7FFF;
  uint16_t c = 0;
  switch (op) {
    case BlitOp::Copy: c = s; break;
    case BlitOp::Xor: c = s ^ d; break;
    case BlitOp::AndColour: c = s & p.andColour & 0x7FFF; break;
    case BlitOp::Brightness: c = BrightnessOf(s, L); break;
    case BlitOp::Blend: c = BlendOf(s, d, L); break;
    case BlitOp::Add: c = AddOf(s, d, L); break;
    case BlitOp::Subtract: c = SubOf(s, d, L); break;
    case BlitOp::BrightnessAddMarked: c = marked ? AddOf(s, d, L) : BrightnessOf(s, L); break;
    case BlitOp::BrightnessSubMarked: c = marked ? SubOf(s, d, L) : BrightnessOf(s, L); break;
    case BlitOp::CopyBlendMarked:
      // This operation filters its unmarked key colour in every key mode, while a marked pixel of
      // that colour is blended.
      if (!marked && S == key) return D;
      c = marked ? BlendOf(s, d, L) : s;
      break;
    case BlitOp::BlendOntoUnmarked: c = (D & 0x8000) ? s : BlendOf(s, d, L); break;
    case BlitOp::BlendOntoColour: c = d == (p.destColour & 0x7FFF) ? BlendOf(s, d, L) : s; break;
    case BlitOp::MaskFade: {
      int m = (M ^ p.maskInvert[0]) & 31;
      // Stretches 1..31 to 2..32 so that a full mask reaches level 32. Mask 20 at level 40 gives
      // 21 + 40 - 32 = 29.
      int stretched = m == 0 ? 0 : m + 1;
      c = BlendOf(s, d, std::clamp(stretched + L - 32, 0, 32));
      break;
    }
    // The comparison is strict: level 0 shows no source and 32 shows it everywhere. Pixels that
    // keep their colour still get the variant's marker.
    case BlitOp::MaskWipe: c = int((M ^ p.maskInvert[0]) & 31) < L ? s : d; break;
  }
  switch (variant) {
    case 0: return c | (S & 0x8000);
    case 1: return c;
    case 2: return c | 0x8000;
    default: return c | (~D & 0x8000);
  }
}

const uint32_t kKeyModes[] = {0, 0x10000, 0x40000, 0x50000, 0x20000, 0x30000, 0x60000, 0x70000, 0x80000, 0x90000};

class Blit16Reference : public Blit16Test, public ::testing::WithParamInterface<int> {};

TEST_P(Blit16Reference, BothFormsMatchTheModel) {
  const BlitOp op = BlitOp(GetParam());
  const bool usesLevel = op != BlitOp::Copy && op != BlitOp::Xor && op != BlitOp::AndColour;
  std::vector<int> levels;
  // Goes four past the maximum to cover the clamp; operations that ignore the level run once, at
  // 0.
  for (int L = 0; L <= (usesLevel ? MaxLevel(op) + 4 : 0); ++L) levels.push_back(L);
  if (usesLevel) levels.insert(levels.end(), {100, 255});
  uint32_t run = 0;
  for (uint32_t variant = 0; variant < 4; ++variant) {
    for (uint32_t mode : kKeyModes) {
      for (int L : levels) {
        ++run;
        // Seeded from the run and the operation, so a failure recurs with the same pictures.
        std::mt19937 rng(run * 7919 + GetParam());
        // Widths 1 to 14 cover zero to three groups of four with each possible remainder.
        const uint32_t w = 1 + run % 14, h = 1 + run % 3;
        BlitParams p;
        p.flags = Flags(op, MarkerVariant(variant), mode);
        p.level = uint8_t(L);
        p.keyColour = uint16_t(rng());
        p.destColour = uint16_t(rng());
        p.andColour = uint16_t(rng() | (run & 1 ? 0x8000 : 0));
        if (mode & InvertMask) p.maskInvert[0] = p.maskInvert[1] = 0xFFFFFFFF;
        // Sources hit the key colour and destinations the destination colour often.
        auto pixel = [&](uint16_t special) {
          uint16_t v = uint16_t(rng());
          if (rng() % 3 == 0) v = (special & 0x7FFF) | (v & 0x8000);
          return v;
        };
        Picture src(w, h, run & 2), mask(w, h, run & 4), plain(w, h, run & 8);
        for (uint32_t y = 0; y < h; ++y) {
          for (uint32_t x = 0; x < w; ++x) {
            src.At(x, y) = pixel(p.keyColour);
            mask.At(x, y) = uint16_t(rng());
            plain.At(x, y) = pixel(p.destColour);
          }
        }
        // The model needs the destination as it was, and both forms must start from the same
        // words.
        Picture before = plain, mmx = plain;
        const bool masked = op == BlitOp::MaskFade || op == BlitOp::MaskWipe;
        const uint32_t index = p.flags & 0xFF;
        RunBlit(g_blitRoutines[index], plain, src, masked ? &mask : nullptr, p);
        RunBlit(g_blitRoutinesMmx[index], mmx, src, masked ? &mask : nullptr, p);
        ASSERT_TRUE(plain.CanariesIntact() && mmx.CanariesIntact()) << run;
        for (uint32_t y = 0; y < h; ++y) {
          for (uint32_t x = 0; x < w; ++x) {
            uint16_t want = Expected(p, src.At(x, y), before.At(x, y), mask.At(x, y));
            ASSERT_EQ(plain.At(x, y), want) << "plain flags " << std::hex << p.flags << std::dec << " level " << L
                                            << " at " << x << "," << y << " width " << w;
            ASSERT_EQ(mmx.At(x, y), want) << "mmx flags " << std::hex << p.flags << std::dec << " level " << L << " at "
                                          << x << "," << y << " width " << w;
          }
        }
      }
    }
  }
}

// Wider pictures: the two forms write the same words for every routine of the tables.
TEST_F(Blit16Test, FormsAgreeWordForWordOnWidePictures) {
  std::mt19937 rng(99);
  for (uint32_t index = 0; index < 64; ++index) {
    // Indexes without a routine hold null and are passed over.
    if (!g_blitRoutines[index]) continue;
    for (int round = 0; round < 4; ++round) {
      // Widths 57 to 60 leave remainders of 1, 2, 3 and 0 after groups of four.
      const uint32_t w = 57 + round, h = 4;
      BlitParams p;
      p.flags = index | kKeyModes[rng() % std::size(kKeyModes)];
      p.level = uint8_t(rng() % 66);
      // Uses the same few bits as the pixels below, so that matches are frequent.
      p.keyColour = uint16_t(rng() & 0x0303);
      p.destColour = uint16_t(rng() & 0x0303);
      p.andColour = uint16_t(rng() | 0x8000);
      if (p.flags & InvertMask) p.maskInvert[0] = p.maskInvert[1] = 0xFFFFFFFF;
      Picture src(w, h, round & 1), mask(w, h), plain(w, h, round & 2);
      for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
          src.At(x, y) = uint16_t(rng() & 0x8303);  // few colours, so keys and colour matches occur
          mask.At(x, y) = uint16_t(rng());
          plain.At(x, y) = uint16_t(rng() & 0x8303);
        }
      }
      Picture mmx = plain;
      RunBlit(g_blitRoutines[index], plain, src, &mask, p);
      RunBlit(g_blitRoutinesMmx[index], mmx, src, &mask, p);
      ASSERT_EQ(plain.words, mmx.words) << "flags " << std::hex << p.flags << std::dec << " level " << int(p.level);
    }
  }
}

// The end is exclusive: operations 0 to 13.
INSTANTIATE_TEST_SUITE_P(AllOps, Blit16Reference, ::testing::Range(0, 14));

}  // namespace
}  // namespace blit16_test
