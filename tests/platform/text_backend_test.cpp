// The platform text piece: Shift-JIS decoding, metrics and extent in the IPA fonts, bi-level
// output into DIB sections, the scroll of a context, and the font enumeration.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "platform/text.h"
#include "platform/text_ops.h"
#include "support/golden.h"
#include "support/harness.h"

namespace {

using plat::Dc;
using plat::FontHandle;

// Measures, draws, scrolls and enumerates through the platform's GDI-style calls and checks exact
// numbers and pixels. Most drawing tests select an OwnedFont into the context of a GreyDib, draw,
// and read the palette indices straight from the bitmap's memory. The font is declared before the
// GreyDib, so the context is gone before the font is deleted. Measuring and drawing need a
// selected font, and lengths are passed in bytes, not characters.
struct OwnedFont {
  FontHandle* handle = nullptr;
  explicit OwnedFont(std::u8string_view face, int32_t height) {
    plat::LogFont lf;
    lf.height = height;
    lf.char_set = plat::kDefaultCharset;
    plat::CopySjisTruncated(lf.face_name, sizeof lf.face_name, plat::Utf8ToCp932(face));
    handle = plat::CreateFontIndirect(lf);
  }
  // Also runs with a null handle when the size was refused, so DeleteFont has to accept null.
  ~OwnedFont() { plat::DeleteFont(handle); }
};

// An 8-bit grey-ramp DIB section selected into a new context.
struct GreyDib {
  plat::Bitmap* bitmap = nullptr;
  Dc* dc = nullptr;
  uint8_t* bits = nullptr;
  int32_t width, height;
  GreyDib(int32_t w, int32_t h) : width(w), height(h) {
    // A 40-byte header followed directly by 256 palette entries of 4 bytes each, the layout a
    // packed 8-bit DIB has.
    std::vector<uint8_t> block(40 + 1024);
    auto* info = reinterpret_cast<plat::BitmapInfoHeader*>(block.data());
    // The negative height makes the bitmap top-down, so row 0 comes first in memory and at() needs
    // no flip.
    info->size = 40, info->width = w, info->height = -h, info->planes = 1, info->bit_count = 8;
    auto* colors = reinterpret_cast<plat::RgbQuad*>(block.data() + 40);
    // Entry i is the grey of level i, so a colour's expected index can be read off its value:
    // 0x0F0F0F is 15.
    for (int i = 0; i < 256; ++i) colors[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    void* p = nullptr;
    bitmap = plat::CreateDibSection(info, &p);
    bits = static_cast<uint8_t*>(p);
    dc = plat::CreateMemoryDc();
    plat::SelectBitmap(dc, bitmap);
  }
  ~GreyDib() {
    // The context goes first because the bitmap is still selected into it.
    plat::DeleteDc(dc);
    plat::DeleteBitmap(bitmap);
  }
  // Rows are padded to a multiple of 4 bytes, so the stride and not the width leads to the next
  // row: a 6-pixel row takes 8 bytes.
  uint8_t& at(int32_t x, int32_t y) { return bits[size_t(y) * plat::DibStride(width, 8) + size_t(x)]; }
};

// Adds nothing of its own; it gives the tests below the engine's set-up and tear-down.
class TextBackend : public support::EngineTest {};

TEST_F(TextBackend, ShiftJisCharactersAreTakenWholeAndNeverPastTheEnd) {
  const std::string a = SJIS(u8"あ");  // 82 A0
  const struct {
    std::string bytes;
    size_t view_length;
    std::vector<uint16_t> chars;
  } cases[] = {
      {a + "A", 3, {0x82A0, 'A'}},
      {"\xB1\xDF", 2, {0xB1, 0xDF}},           // half-width katakana are single bytes
      {a, 1, {0x82}},                          // a lead byte cut off by the length stands alone
      {std::string("\x82\0A", 3), 3, {0x82}},  // a lead byte before NUL: the NUL ends the text
      {std::string("A\0B", 3), 3, {'A'}},
      {"\x5C\x81\x5C", 3, {0x5C, 0x815C}},  // 0x5C as a trail byte belongs to its pair
  };
  for (const auto& c : cases) {
    // The view may be shorter than the string. In the third case the trail byte A0 is still in
    // memory past the end, so reading too far would yield 0x82A0 instead of 0x82.
    std::string_view view(c.bytes.data(), c.view_length);
    std::vector<uint16_t> got;
    uint16_t ch = 0;
    // NextSjisChar returns the number of bytes it took, 1 or 2, and 0 at the end or at a NUL,
    // which ends the loop.
    for (size_t pos = 0, n; (n = plat::NextSjisChar(view, pos, &ch)) != 0; pos += n) got.push_back(ch);
    EXPECT_EQ(got, c.chars) << c.bytes;
  }
  EXPECT_EQ(plat::SjisToCodePoint(0x82A0), 0x3042u);
  EXPECT_EQ(plat::SjisToCodePoint(0x8ABF), 0x6F22u);  // 漢
  // Half-width katakana run in step with Unicode from 0xA1 at U+FF61, so 0xB1 is 0x10 further on.
  EXPECT_EQ(plat::SjisToCodePoint(0xB1), 0xFF71u);
  EXPECT_EQ(plat::SjisToCodePoint('A'), 0x41u);
  // Zero stands for no character: 0x80 is not one, and 0x82 is half of a pair.
  EXPECT_EQ(plat::SjisToCodePoint(0x80), 0u);
  EXPECT_EQ(plat::SjisToCodePoint(0x82), 0u);
}

TEST_F(TextBackend, SizesBeyondTheRasteriserAreRefused) {
  // The most negative height is what four times -536870912 wraps to.
  for (int32_t height : {INT32_MIN, INT32_MIN + 1, 5000, -5000}) {
    OwnedFont font(u8"ＭＳ ゴシック", height);
    EXPECT_EQ(font.handle, nullptr) << height;
  }
  plat::LogFont lf;
  // An ordinary height, so that the width alone can be the reason for the refusal.
  lf.height = -16;
  lf.width = INT32_MIN;
  plat::CopySjisTruncated(lf.face_name, sizeof lf.face_name, plat::Utf8ToCp932(u8"ＭＳ ゴシック"));
  EXPECT_EQ(plat::CreateFontIndirect(lf), nullptr);
}

TEST_F(TextBackend, MetricsAndExtentFollowTheWindowsMetricsAndTheAdvances) {
  OwnedFont gothic(u8"ＭＳ ゴシック", -16);
  ASSERT_NE(gothic.handle, nullptr);
  // The Windows face name is served by the IPA font, whose metrics the numbers below come from.
  EXPECT_EQ(plat::FontHandleFamily(gothic.handle), "IPAGothic");
  Dc* dc = plat::CreateMemoryDc();
  plat::TextMetrics m;
  plat::TextSize size;
  EXPECT_FALSE(plat::GetTextMetrics(dc, &m)) << "no font selected";
  EXPECT_FALSE(plat::GetTextExtentPoint32(dc, "A", 1, &size));
  // SelectFont returns the font selected before, and a new context has none.
  EXPECT_EQ(plat::SelectFont(dc, gothic.handle), nullptr);
  ASSERT_TRUE(plat::GetTextMetrics(dc, &m));
  // IPAGothic's usWinAscent and usWinDescent at 16 pixels per em.
  EXPECT_EQ(m.ascent, 14);
  EXPECT_EQ(m.descent, 3);
  // Ascent plus descent, 14 + 3. The internal leading below is what this exceeds the 16-pixel em
  // by.
  EXPECT_EQ(m.height, 17);
  EXPECT_EQ(m.internal_leading, 1);
  EXPECT_EQ(m.italic, 0);
  EXPECT_EQ(m.char_set, plat::kShiftJisCharset);

  // Full-width characters advance 16 pixels and half-width ones 8, so the mixed text is 4 * 16 + 2
  // * 8 = 80.
  const struct {
    std::u8string_view text;
    int32_t cx;
  } cases[] = {{u8"", 0}, {u8"あ", 16}, {u8"ｱ", 8}, {u8"A", 8}, {u8"あいう漢ｱA", 80}, {u8"漢字かなカナ", 96}};
  for (const auto& c : cases) {
    std::string t = plat::Utf8ToCp932(c.text);
    ASSERT_TRUE(plat::GetTextExtentPoint32(dc, t.c_str(), int32_t(t.size()), &size));
    EXPECT_EQ(size.cx, c.cx) << plat::Cp932ToUtf8(t);
    // The height is that of the font, so the empty string has it too.
    EXPECT_EQ(size.cy, 17);
  }
  // A negative length is refused, not taken as a request to measure up to the NUL.
  EXPECT_FALSE(plat::GetTextExtentPoint32(dc, "A", -1, &size));
  // The cache gives the same answers as a fresh load.
  std::string t = SJIS(u8"あいう漢ｱA");
  plat::ClearGlyphCache();
  ASSERT_TRUE(plat::GetTextExtentPoint32(dc, t.c_str(), int32_t(t.size()), &size));
  EXPECT_EQ(size.cx, 80);
  // Deleted by hand before the scope ends, because gothic is deleted there and is still selected
  // here.
  plat::DeleteDc(dc);
}

TEST_F(TextBackend, OutputIsBiLevelInTheNearestPaletteEntryOverTheBackground) {
  OwnedFont gothic(u8"ＭＳ ゴシック", -16);
  GreyDib dib(112, 20);
  // The filler 77 is neither the background 0 nor the ink values 15 and 255, so a pixel that was
  // not written can be recognised.
  std::memset(dib.bits, 77, plat::DibStride(112, 8) * 20);
  plat::SelectFont(dib.dc, gothic.handle);
  plat::SetBkColor(dib.dc, 0);
  plat::SetTextColor(dib.dc, 0x0F0F0F);
  std::string t = SJIS(u8"漢字ｶﾅかなA");
  // Ends at row 18, one past the 17-pixel text height, so two rows at the bottom show whether
  // anything spills over.
  const plat::GdiRect opaque{0, 0, 112, 18};
  ASSERT_TRUE(plat::ExtTextOut(dib.dc, 0, 0, plat::kEtoOpaque, &opaque, t.c_str(), int32_t(t.size())));
  int ink = 0;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 112; ++x) {
      uint8_t v = dib.at(x, y);
      if (y >= 18) {
        EXPECT_EQ(v, 77) << "below the opaque rectangle, untouched";
      } else {
        // Smoothed edges would leave indices between 0 and 15, and a missed pixel would still hold
        // 77.
        ASSERT_TRUE(v == 0 || v == 15) << x << "," << y << " " << int(v);
        ink += v == 15;
      }
    }
  // Without a lower bound on the ink, a blank rectangle would pass the loop above.
  EXPECT_GT(ink, 150);
  std::vector<uint32_t> argb(112 * 20);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 112; ++x) argb[size_t(y * 112 + x)] = 0xFF000000u | dib.at(x, y) * 0x111111u / 15;
  support::ExpectImageMatchesGolden("text/backend_bilevel_16", 112, 20, argb.data(), 112);

  // White text lands as index 255; without kEtoOpaque only the text's cell box is cleared.
  std::memset(dib.bits, 77, plat::DibStride(112, 8) * 20);
  plat::SetTextColor(dib.dc, 0xFFFFFF);
  ASSERT_TRUE(plat::ExtTextOut(dib.dc, 10, 1, 0, nullptr, "A", 1));
  std::set<int> values;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 112; ++x) {
      // The cell of "A" drawn at (10, 1): 8 pixels of advance and 17 of height, so columns 10 to
      // 17 and rows 1 to 17.
      bool in_cell = x >= 10 && x < 18 && y >= 1 && y < 18;
      if (!in_cell)
        EXPECT_EQ(dib.at(x, y), 77);
      else
        values.insert(dib.at(x, y));
    }
  EXPECT_EQ(values, (std::set<int>{0, 255}));
  // Text running off the bitmap is cut, not written past it.
  EXPECT_TRUE(plat::ExtTextOut(dib.dc, 100, 10, 0, nullptr, t.c_str(), int32_t(t.size())));
  // Clipping at the left and top: the text is 88 pixels wide, so from -30 its columns up to 57
  // remain, and rows 0 to 4 of the bitmap.
  EXPECT_TRUE(plat::ExtTextOut(dib.dc, -30, -12, 0, nullptr, t.c_str(), int32_t(t.size())));
  plat::SelectFont(dib.dc, nullptr);
  EXPECT_FALSE(plat::ExtTextOut(dib.dc, 0, 0, 0, nullptr, "A", 1));
}

TEST_F(TextBackend, AStringWithMoreGlyphsThanTheCacheHoldsDrawsWhole) {
  OwnedFont gothic(u8"ＭＳ ゴシック", -4);
  GreyDib dib(64, 8);
  plat::SelectFont(dib.dc, gothic.handle);
  std::string text;
  for (int lead = 0x88; lead <= 0x9F; ++lead)
    for (int trail = 0x40; trail <= 0xFC; ++trail)
      if (trail != 0x7F) text += {char(lead), char(trail)};
  // 24 lead bytes times 188 trail bytes give 4512 pairs, enough to pass the 4096 that the test
  // needs.
  ASSERT_GT(text.size() / 2, 4096u);
  plat::TextSize size;
  // The second round starts with whatever glyphs the first one left in the cache.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(plat::GetTextExtentPoint32(dib.dc, text.c_str(), int32_t(text.size()), &size));
    // Each pair advances 4 pixels at this size, including pairs to which the code page assigns no
    // character.
    EXPECT_EQ(size.cx, int32_t(text.size() / 2) * 4);
    EXPECT_TRUE(plat::ExtTextOut(dib.dc, 0, 0, 0, nullptr, text.c_str(), int32_t(text.size())));
  }
}

TEST_F(TextBackend, ScrollMovesOnlyThePixelsInsideTheRectangles) {
  GreyDib dib(6, 6);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 6; ++x) dib.at(x, y) = uint8_t(10 * y + x);
  const plat::GdiRect box{1, 1, 5, 5};
  ASSERT_TRUE(plat::ScrollDc(dib.dc, 0, -2, &box, &box));
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 6; ++x) {
      // Row y takes row y + 2, which must lie inside the box too, so just rows 1 and 2 change: (1,
      // 1) goes from 11 to 31. Rows 3 and 4 are uncovered and keep their pixels.
      bool inside = x >= 1 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(dib.at(x, y), inside ? 10 * (y + 2) + x : 10 * y + x) << x << "," << y;
    }
  // Downwards and sideways, clipped by the bitmap.
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 6; ++x) dib.at(x, y) = uint8_t(10 * y + x);
  ASSERT_TRUE(plat::ScrollDc(dib.dc, 1, 3, nullptr, nullptr));
  // Comes from (4, 2), one column left and three rows up. The pixel at (0, 3) would need column
  // -1, so it is not written.
  EXPECT_EQ(dib.at(5, 5), 24);
  EXPECT_EQ(dib.at(1, 3), 0);
  EXPECT_EQ(dib.at(0, 3), 30) << "the uncovered column keeps its pixels";
  // No bitmap is selected into this context, so there is nothing to scroll and the call fails.
  Dc* empty = plat::CreateMemoryDc();
  EXPECT_FALSE(plat::ScrollDc(empty, 0, -1, nullptr, nullptr));
  plat::DeleteDc(empty);
}

// The filter the program applies to the enumeration at start.
int KeepFixedPitchJapanese(const plat::EnumLogFont* font, const plat::TextMetrics*, uint32_t type, intptr_t user) {
  auto* names = reinterpret_cast<std::vector<std::string>*>(user);
  // The low two bits of pitch_and_family hold the pitch and the rest the family, hence the mask. A
  // leading '@' marks the variant of a font for vertical writing.
  if ((type & plat::kTrueTypeFontType) && font->log_font.char_set == plat::kShiftJisCharset &&
      (font->log_font.pitch_and_family & 3) == plat::kFixedPitch && font->full_name[0] != '@')
    names->push_back(plat::Cp932ToUtf8(font->full_name));
  // Nonzero asks for the next family, whether or not this one was kept.
  return 1;
}

TEST_F(TextBackend, TheFixedListKeepsFixedPitchFamiliesOnly) {
  plat::LogFont filter;
  filter.char_set = plat::kShiftJisCharset;
  std::vector<std::string> names;
  // The result is what the callback returned last, here 1. The vector's address travels as the
  // user value.
  EXPECT_EQ(plat::EnumFontFamiliesEx(filter, KeepFixedPitchJapanese, reinterpret_cast<intptr_t>(&names)), 1);
  EXPECT_EQ(names, (std::vector<std::string>{"ＭＳ ゴシック", "ＭＳ 明朝", "IPAゴシック", "IPA明朝"}));

  // Every family, "@" variants and proportional ones included, reaches the callback; 0 stops.
  std::vector<std::string> all;
  auto collect = [](const plat::EnumLogFont* f, const plat::TextMetrics*, uint32_t, intptr_t user) {
    reinterpret_cast<std::vector<std::string>*>(user)->push_back(plat::Cp932ToUtf8(f->full_name));
    return 1;
  };
  plat::EnumFontFamiliesEx(filter, collect, reinterpret_cast<intptr_t>(&all));
  EXPECT_EQ(all.size(), 10u);
  EXPECT_EQ(all[1], "@ＭＳ ゴシック");
  EXPECT_EQ(all[2], "ＭＳ Ｐゴシック");
  int calls = 0;
  auto stop = [](const plat::EnumLogFont*, const plat::TextMetrics*, uint32_t, intptr_t user) {
    ++*reinterpret_cast<int*>(user);
    return 0;
  };
  // Ten families match the filter, but the first 0 ends the enumeration and becomes its result.
  EXPECT_EQ(plat::EnumFontFamiliesEx(filter, stop, reinterpret_cast<intptr_t>(&calls)), 0);
  EXPECT_EQ(calls, 1);
  // A face name picks its family; another character set finds nothing.
  all.clear();
  // The filter keeps its Shift-JIS character set from above; the face name now narrows it to one
  // entry, without an '@' variant.
  plat::CopySjisTruncated(filter.face_name, sizeof filter.face_name, SJIS(u8"ＭＳ 明朝"));
  plat::EnumFontFamiliesEx(filter, collect, reinterpret_cast<intptr_t>(&all));
  EXPECT_EQ(all, (std::vector<std::string>{"ＭＳ 明朝"}));
  all.clear();
  plat::LogFont ansi;
  ansi.char_set = 0;
  plat::EnumFontFamiliesEx(ansi, collect, reinterpret_cast<intptr_t>(&all));
  EXPECT_TRUE(all.empty());
}

TEST_F(TextBackend, FontconfigSpacingDecidesThePitch) {
  // The second argument tells whether the font states a spacing at all; without one it counts as
  // proportional.
  EXPECT_EQ(plat::PitchFromFontconfigSpacing(100, true), plat::kFixedPitch);    // mono
  EXPECT_EQ(plat::PitchFromFontconfigSpacing(90, true), plat::kFixedPitch);     // dual width: IPAGothic
  EXPECT_EQ(plat::PitchFromFontconfigSpacing(110, true), plat::kFixedPitch);    // character cell
  EXPECT_EQ(plat::PitchFromFontconfigSpacing(0, true), plat::kVariablePitch);   // proportional
  EXPECT_EQ(plat::PitchFromFontconfigSpacing(0, false), plat::kVariablePitch);  // IPAPGothic has none

  // The installed fonts through fontconfig (the real backend's list).
  std::vector<plat::FontFamilyInfo> families;
  // Asks the backend directly, so the result depends on the fonts installed on the machine.
  plat::kSdlTextOps.list_families(&families);
  auto find = [&](const std::string& face) -> const plat::FontFamilyInfo* {
    const plat::FontFamilyInfo* found = nullptr;
    for (const auto& f : families) {
      if (f.face_name != face) continue;
      // The search goes on after a match so that a second entry for the same face is noticed. A
      // face that is not listed gives null.
      EXPECT_EQ(found, nullptr) << "one entry per family: " << face;
      found = &f;
    }
    return found;
  };
  const plat::FontFamilyInfo* gothic = find("IPAゴシック");
  const plat::FontFamilyInfo* pgothic = find("IPA Pゴシック");
  const plat::FontFamilyInfo* ms_gothic = find("ＭＳ ゴシック");
  const plat::FontFamilyInfo* ms_pgothic = find("ＭＳ Ｐゴシック");
  // Stops the test here if a face is absent, since the lines below dereference all four pointers.
  ASSERT_TRUE(gothic && pgothic && ms_gothic && ms_pgothic);
  EXPECT_EQ(gothic->full_name, "IPAゴシック");
  EXPECT_EQ(gothic->pitch_and_family, plat::kFixedPitch);
  EXPECT_EQ(gothic->font_type, plat::kTrueTypeFontType);
  EXPECT_EQ(gothic->char_set, plat::kShiftJisCharset);
  EXPECT_EQ(pgothic->pitch_and_family, plat::kVariablePitch);
  EXPECT_EQ(ms_gothic->pitch_and_family, plat::kFixedPitch);
  EXPECT_EQ(ms_pgothic->pitch_and_family, plat::kVariablePitch);
  EXPECT_NE(find("ＭＳ 明朝"), nullptr);
}

}  // namespace
