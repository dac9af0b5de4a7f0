// Hand-computed results of single pixels for each operation, run in both forms over a 5 x 2
// picture (one four-pixel group and one remaining pixel per row), and the key modes.
#include <cctype>
#include <ostream>
#include <string>

#include "blit_fixture.h"

namespace blit16_test {
namespace {

// The table holds single-pixel cases: operation, marker variant, key bits, level, input words and
// the word the destination must end up with. The parameterized test spreads one case over whole
// pictures, looks up the routine in the plain and then the MMX table by the low byte of the flags,
// and checks the pixels and the canary border. Two further tests cover what a single row can't: a
// blit repeated on its own output, and companion routines called directly instead of through a
// table. The lookups rely on the fixture's suite set-up having run InitBlitTables first.
constexpr uint16_t kWhite = 0x7FFF;
constexpr uint16_t kBlack = 0;
// Equal red, green and blue, so one number describes the result in all three fields. Keep v within
// 0 to 31: Rgb does not mask its arguments, and Grey(32) would spill into the neighbouring fields
// and set bit 15, the marker.
constexpr uint16_t Grey(int v) { return Rgb(v, v, v); }

// Rows are filled in by position, so a row that needs a late member must spell out the ones before
// it. A key colour therefore follows an explicit mask of 0, and a row using the last member gives
// both mask and key colour first.
struct Case {
  const char* what;
  BlitOp op;
  MarkerVariant variant;
  // ORed into the flags over the operation and variant, so a value here must stay clear of the low
  // byte that selects the routine.
  uint32_t key;
  // Narrowed to a byte when the parameters are built, so rows above an operation's range, such as
  // 200, must still fit in 255.
  int level;
  // Full words with the marker in bit 15. Expressions such as 0x8000 | Grey(7) are ints, which the
  // braces accept because they are constants that fit in 16 bits.
  uint16_t src, dest, want;
  uint16_t mask = 0;
  uint16_t keyColour = 0;
  uint16_t other = 0;  // destColour of BlendOntoColour, andColour of AndColour
};

using V = MarkerVariant;
using Op = BlitOp;

// Fields are worked out separately and rounded down to whole steps. Blending red over blue at
// level 8 gives red 31*8/32 = 7.75, kept as 7, and blue 31*24/32 = 23.25, kept as 23. Adding white
// at level 1 gives 31/32, so black stays black. A row that expects a skipped pixel wants the old
// destination word including its marker, whatever the variant. Names feed the test names, so they
// must stay distinct after punctuation and spaces become underscores.
const Case kCases[] = {
    // Copy, Xor, AndColour
    {"copy keeps the marker", Op::Copy, V::MarkSrc, 0, 0, 0x8123, 0x0456, 0x8123},
    {"copy skip-both writes an unkeyed pixel", Op::Copy, V::MarkSrc, KeySkipBoth, 0, 0x001E, 0x0456, 0x001E, 0, 0x1F},
    {"copy skip-both leaves out the key", Op::Copy, V::MarkSrc, KeySkipBoth, 0, 0x001F, 0x0456, 0x0456, 0, 0x1F},
    {"copy skip-colour leaves out a marked key", Op::Copy, V::MarkSrc, KeySkipColour, 0, 0x801F, 0x0456, 0x0456, 0,
     0x1F},
    {"key colour bit 15 is ignored", Op::Copy, V::MarkSrc, KeySkipColour, 0, 0x0005, 0x0456, 0x0456, 0, 0x8005},
    {"copy invert onto marked", Op::Copy, V::MarkInvert, 0, 0, 0x8123, 0x8456, 0x0123},
    {"copy invert onto unmarked", Op::Copy, V::MarkInvert, 0, 0, 0x0123, 0x0456, 0x8123},
    {"xor of equal colours", Op::Xor, V::MarkClear, 0, 0, 0x8123, 0x0123, 0x0000},
    {"xor source marker, unmarked source", Op::Xor, V::MarkSrc, KeySkipColour, 0, 0x0001, 0x8003, 0x0002},
    {"xor source marker, marked source", Op::Xor, V::MarkSrc, KeySkipColour, 0, 0x8001, 0x0003, 0x8002},
    {"and keeps red", Op::AndColour, V::MarkClear, 0, 0, 0x7FFF, 0, 0x7C00, 0, 0, 0xFC00},
    {"and with 0 keeps the source marker", Op::AndColour, V::MarkSrc, 0, 0, 0xFFFF, 0x1234, 0x8000, 0, 0, 0x8000},
    // Add, Subtract
    {"add 32 clamps", Op::Add, V::MarkClear, 0, 32, Grey(20), Grey(20), Grey(31)},
    {"add 32", Op::Add, V::MarkClear, 0, 32, Grey(3), Rgb(10, 5, 0), Rgb(13, 8, 3)},
    {"add 16", Op::Add, V::MarkClear, 0, 16, kWhite, kBlack, Grey(15)},
    {"add 1", Op::Add, V::MarkClear, 0, 1, kWhite, kBlack, kBlack},
    {"add 0 rewrites only the marker", Op::Add, V::MarkSet, 0, 0, kWhite, Grey(7), 0x8000 | Grey(7)},
    {"add source marker", Op::Add, V::MarkSrc, 0, 16, 0x8000 | kWhite, kBlack, 0x8000 | Grey(15)},
    {"subtract 32", Op::Subtract, V::MarkClear, 0, 32, Rgb(5, 25, 31), Rgb(10, 20, 31), Rgb(5, 0, 0)},
    {"subtract 16", Op::Subtract, V::MarkClear, 0, 16, kWhite, kWhite, Grey(15)},
    {"subtract 1", Op::Subtract, V::MarkClear, 0, 1, kWhite, kWhite, Grey(30)},
    {"subtract never negative", Op::Subtract, V::MarkClear, 0, 16, Grey(1), kBlack, kBlack},
    {"subtract above 32 acts as 32", Op::Subtract, V::MarkClear, 0, 40, Rgb(5, 25, 31), Rgb(10, 20, 31), Rgb(5, 0, 0)},
    // Brightness and its marked forms
    {"brightness 32 is the source", Op::Brightness, V::MarkClear, 0, 32, Rgb(1, 2, 3), kWhite, Rgb(1, 2, 3)},
    {"brightness 0 is black", Op::Brightness, V::MarkSet, 0, 0, kWhite, kWhite, 0x8000},
    {"brightness 64 is white", Op::Brightness, V::MarkClear, 0, 64, Rgb(1, 2, 3), kBlack, kWhite},
    {"brightness above 64 acts as 64", Op::Brightness, V::MarkClear, 0, 200, Rgb(1, 2, 3), kBlack, kWhite},
    {"brightness 16", Op::Brightness, V::MarkClear, 0, 16, Rgb(31, 20, 1), kBlack, Rgb(15, 10, 0)},
    {"brightness 48 grey", Op::Brightness, V::MarkClear, 0, 48, Grey(10), kBlack, Grey(20)},
    {"brightness 48 black", Op::Brightness, V::MarkClear, 0, 48, kBlack, kBlack, Grey(15)},
    {"brightness 33 black", Op::Brightness, V::MarkClear, 0, 33, kBlack, kWhite, kBlack},
    {"brightness 33 white", Op::Brightness, V::MarkClear, 0, 33, kWhite, kBlack, kWhite},
    {"brightness 33 mid", Op::Brightness, V::MarkClear, 0, 33, Grey(16), kBlack, Grey(16)},
    {"brightness high inverts the marker", Op::Brightness, V::MarkInvert, 0, 50, kBlack, 0x8000, Grey(17)},
    {"brightness skips marked", Op::Brightness, V::MarkClear, KeySkipMarked, 16, 0x8000 | kWhite, 0x1234, 0x1234},
    {"add-marked, unmarked source", Op::BrightnessAddMarked, V::MarkClear, 0, 16, kWhite, Grey(9), Grey(15)},
    {"add-marked, marked source", Op::BrightnessAddMarked, V::MarkClear, 0, 16, 0x8000 | kWhite, Grey(10), Grey(25)},
    {"add-marked ignores skip-marked", Op::BrightnessAddMarked, V::MarkClear, KeySkipMarked, 16, 0x8000 | kWhite,
     Grey(10), Grey(25)},
    {"add-marked ignores skip-both", Op::BrightnessAddMarked, V::MarkClear, KeySkipBoth, 16, kWhite, Grey(10), Grey(15),
     0, kWhite},
    {"add-marked honours skip-colour", Op::BrightnessAddMarked, V::MarkClear, KeySkipColour, 16, 0x8000 | kWhite,
     Grey(10), Grey(10), 0, kWhite},
    {"sub-marked, marked source", Op::BrightnessSubMarked, V::MarkClear, 0, 16, 0x8000 | kWhite, Grey(20), Grey(4)},
    {"sub-marked, unmarked source", Op::BrightnessSubMarked, V::MarkClear, 0, 16, kWhite, Grey(3), Grey(15)},
    // Blends
    {"blend 16", Op::Blend, V::MarkSrc, 0, 16, kWhite, kBlack, Grey(15)},
    {"blend 31", Op::Blend, V::MarkSet, 0, 31, kWhite, kBlack, 0x8000 | Grey(30)},
    {"blend 1", Op::Blend, V::MarkClear, 0, 1, kWhite, kBlack, kBlack},
    {"blend red over blue", Op::Blend, V::MarkClear, 0, 8, Rgb(31, 0, 0), Rgb(0, 0, 31), Rgb(7, 0, 23)},
    {"blend 0 inverts the marker", Op::Blend, V::MarkInvert, 0, 0, kWhite, Grey(3), 0x8000 | Grey(3)},
    {"blend above 32 acts as 32", Op::Blend, V::MarkClear, 0, 99, Rgb(1, 2, 3), kWhite, Rgb(1, 2, 3)},
    {"blend skip-colour leaves out a marked key", Op::Blend, V::MarkClear, KeySkipColour, 16, 0x8003, kWhite, kWhite, 0,
     3},
    {"blend skip-marked keeps an unmarked key", Op::Blend, V::MarkClear, KeySkipMarked, 32, 0x0003, kWhite, 0x0003, 0,
     3},
    {"copy-blend leaves out an unmarked key", Op::CopyBlendMarked, V::MarkClear, 0, 16, 0x0003, kWhite, kWhite, 0, 3},
    {"copy-blend blends a marked key", Op::CopyBlendMarked, V::MarkClear, KeySkipColour, 16, 0x8000 | kWhite, kBlack,
     Grey(15), 0, kWhite},
    {"copy-blend copies unmarked", Op::CopyBlendMarked, V::MarkSrc, 0, 16, Grey(9), kBlack, Grey(9), 0, 3},
    {"onto-unmarked copies onto marked at 0", Op::BlendOntoUnmarked, V::MarkSrc, 0, 0, 0x8000 | Grey(9), 0x8000,
     0x8000 | Grey(9)},
    {"onto-unmarked inverts: copy path", Op::BlendOntoUnmarked, V::MarkInvert, 0, 16, Grey(9), 0x8000, Grey(9)},
    {"onto-unmarked inverts: blend path", Op::BlendOntoUnmarked, V::MarkInvert, 0, 16, kWhite, kBlack,
     0x8000 | Grey(15)},
    {"onto-colour matches a marked destination", Op::BlendOntoColour, V::MarkClear, 0, 16, kWhite, 0x8000, Grey(15), 0,
     0, 0x0000},
    {"onto-colour ignores bit 15 of destColour", Op::BlendOntoColour, V::MarkClear, 0, 16, kWhite, kBlack, Grey(15), 0,
     0, 0x8000},
    {"onto-colour copies elsewhere", Op::BlendOntoColour, V::MarkClear, 0, 16, kWhite, Grey(1), kWhite, 0, 0, 0},
    // Mask fade and wipe: white over black
    {"fade 32, mask 0", Op::MaskFade, V::MarkClear, 0, 32, kWhite, kBlack, kBlack, 0},
    {"fade 32, mask 31", Op::MaskFade, V::MarkClear, 0, 32, kWhite, kBlack, kWhite, 31},
    {"fade 32, mask 1 is level 2", Op::MaskFade, V::MarkClear, 0, 32, kWhite, kBlack, Grey(1), 1},
    {"fade 32, mask 15 is level 16", Op::MaskFade, V::MarkClear, 0, 32, kWhite, kBlack, Grey(15), 15},
    {"fade 40, mask 20 is level 29", Op::MaskFade, V::MarkClear, 0, 40, kWhite, kBlack, Grey(28), 20},
    {"fade 1, mask 30 stays", Op::MaskFade, V::MarkClear, 0, 1, kWhite, Grey(31), Grey(31), 30},
    {"fade 1, mask 31 is level 1", Op::MaskFade, V::MarkClear, 0, 1, kBlack, Grey(31), Grey(30), 31},
    {"fade 63, mask 0 is level 31", Op::MaskFade, V::MarkClear, 0, 63, kWhite, kBlack, Grey(30), 0},
    {"fade 64, mask 0 is level 32", Op::MaskFade, V::MarkClear, 0, 64, kWhite, kBlack, kWhite, 0},
    {"fade 200 acts as 64", Op::MaskFade, V::MarkClear, 0, 200, kWhite, kBlack, kWhite, 0},
    {"fade inverted mask 31 acts as 0", Op::MaskFade, V::MarkClear, InvertMask, 32, kWhite, kBlack, kBlack, 31},
    {"fade counts only blue", Op::MaskFade, V::MarkClear, 0, 32, kWhite, kBlack, kBlack, 0x7FE0},
    {"fade marked blue mask is 31", Op::MaskFade, V::MarkClear, 0, 32, kWhite, kBlack, kWhite, 0x801F},
    {"fade 0 inverts the marker", Op::MaskFade, V::MarkInvert, 0, 0, kWhite, 0x8000 | Grey(2), Grey(2), 31},
    {"fade skip-marked", Op::MaskFade, V::MarkClear, KeySkipMarked, 64, 0x8000 | kWhite, 0x8000, 0x8000, 0},
    {"wipe 1, mask 0", Op::MaskWipe, V::MarkClear, 0, 1, kWhite, kBlack, kWhite, 0},
    {"wipe 1, mask 1", Op::MaskWipe, V::MarkClear, 0, 1, kWhite, kBlack, kBlack, 1},
    {"wipe 32, mask 31", Op::MaskWipe, V::MarkClear, 0, 32, kWhite, kBlack, kWhite, 31},
    {"wipe 100 acts as 32", Op::MaskWipe, V::MarkClear, 0, 100, kWhite, kBlack, kWhite, 31},
    {"wipe inverted mask 0 acts as 31", Op::MaskWipe, V::MarkClear, InvertMask, 31, kWhite, kBlack, kBlack, 0},
    {"wipe inverted mask 31 acts as 0", Op::MaskWipe, V::MarkSet, InvertMask, 1, kWhite, kBlack, 0xFFFF, 31},
    // Key modes: InvertMask is removed before the comparison
    {"0x60000 is skip-colour", Op::Copy, V::MarkClear, 0x60000, 0, 0x0007, 0x1234, 0x1234, 0, 7},
    {"0x30000 is skip-marked", Op::Copy, V::MarkClear, 0x30000, 0, 0x8007, 0x1234, 0x1234},
    {"0x20000 filters nothing", Op::Copy, V::MarkSrc, 0x20000, 0, 0x8007, 0x1234, 0x8007},
    {"0x80000 filters nothing", Op::Copy, V::MarkSrc, 0x80000, 0, 0x8007, 0x1234, 0x8007, 0, 7},
    {"0x90000 filters nothing", Op::Copy, V::MarkSrc, 0x90000, 0, 0x8007, 0x1234, 0x8007, 0, 7},
};

// Deriving from Blit16Test as well as the parameter interface keeps its suite set-up, without
// which the tables would be read before InitBlitTables had run.
class Blit16Cases : public Blit16Test, public ::testing::WithParamInterface<Case> {};

// The destination is bottom-up while source and mask are top-down, so a routine has to step each
// picture by its own pitch. As each picture is one flat colour, a wrong step shows up through
// canary words being read or overwritten.
TEST_P(Blit16Cases, BothFormsWriteTheExpectedWord) {
  const Case& c = GetParam();
  BlitParams p;
  p.flags = Flags(c.op, c.variant, c.key);
  p.level = uint8_t(c.level);
  p.keyColour = c.keyColour;
  // One table column serves both parameters; a row sets it for whichever of the two its operation
  // uses.
  p.destColour = c.other;
  p.andColour = c.other;
  // Inversion needs the XOR pattern as well as the flag. With all ones, a mask of 31 becomes 0 in
  // its low five bits, which is why the inverted fade at level 32 expects black to stay.
  if (c.key & InvertMask) p.maskInvert[0] = p.maskInvert[1] = 0xFFFFFFFF;
  for (const BlitRoutine* table : {g_blitRoutines, g_blitRoutinesMmx}) {
    // Built anew for each table, since the first run overwrites the destination and blends would
    // otherwise start from its result.
    Picture src(5, 2), dest(5, 2, true), mask(5, 2);
    src.FillWith(c.src);
    dest.FillWith(c.dest);
    mask.FillWith(c.mask);
    // Bits 0 to 3 hold the operation and bits 4 and 5 the variant, so MarkSet adds 0x20 to the
    // index. The key bits lie higher and must be masked off, or the index would run far past the
    // table.
    RunBlit(table[p.flags & 0xFF], dest, src, &mask, p);
    for (uint32_t y = 0; y < 2; ++y)
      for (uint32_t x = 0; x < 5; ++x)
        EXPECT_EQ(dest.At(x, y), c.want) << c.what << (table == g_blitRoutines ? " plain" : " mmx") << " at " << x;
    EXPECT_TRUE(dest.CanariesIntact());
  }
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing parameter is printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// GoogleTest rejects parameter names with spaces or punctuation, and duplicates too. "fade 32,
// mask 0" becomes "fade_32__mask_0".
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  // The cast matters where char is signed: isalnum is undefined for negative values other than
  // EOF.
  for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Pixels, Blit16Cases, ::testing::ValuesIn(kCases), CaseName);

// The second pass cancels the first in the colour bits, and inverting the destination's marker
// twice brings it back. Source 0x0123 over 0x0456 gives 0x8575, and the same source over that
// gives 0x0456 again.
TEST_F(Blit16Test, XorWithMarkInvertTwiceRestoresTheDestination) {
  BlitParams p;
  p.flags = Flags(BlitOp::Xor, MarkerVariant::MarkInvert);
  for (const BlitRoutine* table : {g_blitRoutines, g_blitRoutinesMmx}) {
    Picture src(7, 3), dest(7, 3);
    for (uint32_t y = 0; y < 3; ++y) {
      for (uint32_t x = 0; x < 7; ++x) {
        // The factors are odd, so the low 16 bits differ for every pixel of the picture, and a
        // pixel written to the wrong place can't pass unnoticed.
        src.At(x, y) = uint16_t(0x9E37 * (x + 7 * y + 1));
        dest.At(x, y) = uint16_t(0x7F4A * (x + 7 * y + 3));
      }
    }
    // Copies the border too, so the final comparison also covers the canary words.
    Picture before = dest;
    RunBlit(table[p.flags], dest, src, nullptr, p);
    // Guards against a routine that writes nothing, which would pass the restore check below.
    EXPECT_NE(dest.words, before.words);
    RunBlit(table[p.flags], dest, src, nullptr, p);
    EXPECT_EQ(dest.words, before.words);
  }
}

// The MMX form of Brightness hands high levels to its companion unchanged.
TEST_F(Blit16Test, BrightnessCompanionsLightenTowardsWhite) {
  // Order is significant: the index picks the routine, its expected word and, cast to
  // MarkerVariant, the variant in the flags.
  const BlitRoutine companions[] = {Blit16Mmx_BrightnessHigh_MarkSrc, Blit16Mmx_BrightnessHigh_MarkClear,
                                    Blit16Mmx_BrightnessHigh_MarkSet, Blit16Mmx_BrightnessHigh_MarkInvert};
  // Each field is (10*16 + 31*16)/32 = 20.5, kept as 20. Source and destination are both marked,
  // so taking the source's marker sets bit 15 and inverting the destination's clears it.
  const uint16_t want[] = {0x8000 | Grey(20), Grey(20), 0x8000 | Grey(20), Grey(20)};
  for (int v = 0; v < 4; ++v) {
    BlitParams p;
    p.flags = Flags(BlitOp::Brightness, MarkerVariant(v));
    // Above 32 the result mixes the source with 31 instead of darkening it; 48 is halfway, with
    // weights of 16 each.
    p.level = 48;
    Picture src(6, 1), dest(6, 1);
    src.FillWith(0x8000 | Grey(10));
    dest.FillWith(0x8000);
    RunBlit(companions[v], dest, src, nullptr, p);
    for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(dest.At(x, 0), want[v]) << v;
  }
}

}  // namespace
}  // namespace blit16_test
