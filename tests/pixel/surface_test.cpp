// DIB views and surfaces: attaching to DIBs in memory, creation, the memory context and GDI
// blits, palettes, fonts and the environment.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pixel/dib_surface.h"
#include "pixel/environment.h"
#include "pixel/font.h"
#include "platform/call_log.h"
#include "platform/cpu.h"
#include "platform/gdi.h"
#include "platform/sjis.h"
#include "support/harness.h"

namespace {

// Checks DibView, DibSurface, Font and Environment against bytes, strides and pointers worked out
// by hand. Small DIB blocks from PackedDib go into Attach directly or into surfaces through
// ImportDib, CreateFromDib and CreateFromDibView. Pixels are read back through Row, or blitted by
// GDI between the memory contexts of two surfaces, so memory order and display order are both
// covered. Environment::Get hands out one shared object, and its scratch mask carries over from
// one request to the next.
class Surfaces : public support::EngineTest {};

// A packed DIB block: header, colour entries, then the rows.
std::vector<uint8_t> PackedDib(int32_t w, int32_t h, uint16_t bits, uint32_t clr_used, uint32_t compression,
                               size_t table_entries, size_t pixel_bytes) {
  // The vector zero-fills the block, so colours and pixels start at 0. The space for the table is
  // given apart from clr_used, which lets a case claim more colours than it has room for. The
  // 8-bit short table case takes 40 + 12 + 8 = 60 bytes.
  std::vector<uint8_t> block(40 + 4 * table_entries + pixel_bytes);
  BitmapInfoHeader hdr;
  hdr.size = 40, hdr.width = w, hdr.height = h, hdr.planes = 1, hdr.bit_count = bits;
  hdr.compression = compression, hdr.clr_used = clr_used;
  std::memcpy(block.data(), &hdr, 40);
  return block;
}

TEST_F(Surfaces, AttachAcceptsWhatFitsAndRefusesTheRest) {
  // The table and pixels fields give the room in the block, not what the header claims. The colors
  // and step fields matter for accepted cases alone, since a refusal skips those checks.
  struct Case {
    const char* what;
    int32_t w, h;
    uint16_t bits;
    uint32_t clr_used, compression;
    size_t table, pixels;
    int want;
    uint32_t colors;
    int32_t step;
  };
  // Rows are padded to 4 bytes: three 24-bit pixels take 9 bytes, so 12, and 33 one-bit pixels
  // take 5, so 8. A positive height gives a negative step. Bitfields count their three masks as
  // colours. The refusals sit close to the limit: 23 bytes where 24 are needed, and 255 * 4 + 11 =
  // 1031 where a full table and one row need 1032. INT32_MIN has no positive counterpart in 32
  // bits, so its row count can't be had by plain negation.
  const Case cases[] = {
      {"24-bit bottom-up", 3, 2, 24, 0, 0, 0, 24, 1, 0, -12},
      {"24-bit top-down", 3, -2, 24, 0, 0, 0, 24, 1, 0, 12},
      {"8-bit full table", 5, 1, 8, 0, 0, 256, 8, 1, 256, -8},
      {"8-bit short table", 5, 1, 8, 3, 0, 3, 8, 1, 3, -8},
      {"1-bit", 33, 2, 1, 0, 0, 2, 16, 1, 2, -8},
      {"4-bit", 3, 1, 4, 0, 0, 16, 4, 1, 16, -4},
      {"16-bit bitfields", 2, 1, 16, 0, 3, 3, 4, 1, 3, -4},
      {"32-bit", 1, 1, 32, 0, 0, 0, 4, 1, 0, -4},
      {"rows do not fit", 3, 2, 24, 0, 0, 0, 23, 0, 0, 0},
      {"table does not fit", 5, 1, 8, 0, 0, 255, 8 + 3, 0, 0, 0},
      {"colour count beyond the depth", 2, 1, 1, 3, 0, 3, 4, 0, 0, 0},
      {"zero width", 0, 1, 32, 0, 0, 0, 4, 0, 0, 0},
      {"negative width", -4, 1, 32, 0, 0, 0, 64, 0, 0, 0},
      {"zero height", 1, 0, 32, 0, 0, 0, 4, 0, 0, 0},
      {"huge height", 1, 0x7FFFFFFF, 32, 0, 0, 0, 4, 0, 0, 0},
      {"most negative height", 1, INT32_MIN, 32, 0, 0, 0, 4, 0, 0, 0},
      {"bad depth", 1, 1, 2, 0, 0, 4, 4, 0, 0, 0},
      {"compressed", 1, 1, 8, 0, 1, 256, 4, 0, 0, 0},
      {"24-bit bitfields", 1, 1, 24, 0, 3, 3, 4, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto block = PackedDib(c.w, c.h, c.bits, c.clr_used, c.compression, c.table, c.pixels);
    // A new view for each case, so that a null info() after a refusal can't be hidden by an
    // earlier success.
    DibView view;
    // With null bits the pixels are looked for in the block itself, right after the colour table.
    int got = view.Attach(reinterpret_cast<BitmapInfoHeader*>(block.data()), block.size(), nullptr, 0);
    EXPECT_EQ(got, c.want) << c.what;
    if (!got) {
      EXPECT_EQ(view.info(), nullptr) << c.what << ": a refusal changes nothing";
      continue;
    }
    EXPECT_EQ(view.color_count(), c.colors) << c.what;
    EXPECT_EQ(view.row_step(), c.step) << c.what;
    EXPECT_EQ(view.bits(), block.data() + 40 + 4 * c.table) << c.what;
    // Row 0 is the first row in display order.
    uint8_t* want_top = c.step < 0 ? view.bits() + (view.height() - 1) * -c.step : view.bits();
    // For the 24-bit bottom-up case the top row is (2 - 1) * 12 = 12 bytes past bits(), while for
    // the top-down one it is bits() itself.
    EXPECT_EQ(view.top_row(), want_top) << c.what;
  }
  // A header that claims a bigger size than the block holds.
  auto block = PackedDib(1, 1, 32, 0, 0, 0, 4);
  // The block has just 44 bytes, so a table or pixels placed after a 1000-byte header would lie
  // outside it.
  reinterpret_cast<BitmapInfoHeader*>(block.data())->size = 1000;
  DibView view;
  EXPECT_EQ(view.Attach(reinterpret_cast<BitmapInfoHeader*>(block.data()), block.size(), nullptr, 0), 0);
  // Separate bits with too few bytes.
  auto head = PackedDib(4, 4, 32, 0, 0, 0, 0);
  // Four rows of 16 bytes need 64, so 63 is short by one. The same view then attaches once the
  // size is right, which shows that a refusal doesn't spoil it for later use.
  std::vector<uint8_t> bits(63);
  EXPECT_EQ(view.Attach(reinterpret_cast<BitmapInfoHeader*>(head.data()), head.size(), bits.data(), bits.size()), 0);
  bits.resize(64);
  EXPECT_EQ(view.Attach(reinterpret_cast<BitmapInfoHeader*>(head.data()), head.size(), bits.data(), bits.size()), 1);
}

TEST_F(Surfaces, CreateMakesBottomUpPixelsThatGdiShowsUpright) {
  DibSurface s(32);
  ASSERT_EQ(s.Create(4, 3), 1);
  EXPECT_EQ(s.width(), 4);
  EXPECT_EQ(s.height(), 3);
  EXPECT_EQ(s.view().row_step(), -16);
  // The top row is the last of three in memory, 2 * 16 = 32 bytes in.
  EXPECT_EQ(s.view().top_row(), s.view().bits() + 2 * 16);
  EXPECT_EQ(s.clip(), (Rect{0, 0, 4, 3}));
  uint32_t red = 0xFFFF0000u;
  std::memcpy(s.view().Row(0), &red, 4);

  DibSurface top_down(32);
  // A negative height asks for a top-down surface, so the two surfaces hold the same picture in
  // opposite memory orders.
  ASSERT_EQ(top_down.Create(4, -3), 1);
  EXPECT_EQ(top_down.view().row_step(), 16);
  plat::Dc* src_dc = s.GetMemDC();
  plat::Dc* dst_dc = top_down.GetMemDC();
  ASSERT_TRUE(src_dc && dst_dc);
  // The red pixel lies in the last memory row of the source and must arrive in the first memory
  // row of the target. A blit that copied rows in memory order would leave it at the bottom.
  ASSERT_TRUE(plat::BitBlt(dst_dc, 0, 0, 4, 3, src_dc, 0, 0));
  uint32_t got;
  std::memcpy(&got, top_down.view().bits(), 4);  // first row in memory = top row
  EXPECT_EQ(got, red);
  EXPECT_EQ(s.ReleaseMemDC(), 0);
  EXPECT_EQ(top_down.ReleaseMemDC(), 0);
}

TEST_F(Surfaces, CreateRefusesBadSizesAndASecondCall) {
  // The last two sizes are positive and still refused: a single row of 1048576 pixels, and 400
  // million pixels, which would take 1.6 GB at 32 bits.
  for (auto [w, h] :
       {std::pair{0, 5}, std::pair{-3, 5}, std::pair{5, 0}, std::pair{1 << 20, 1}, std::pair{20000, 20000}}) {
    DibSurface s(32);
    EXPECT_EQ(s.Create(w, h), 0) << w << "x" << h;
    EXPECT_EQ(s.width(), 0);
    EXPECT_EQ(s.height(), 0);
    EXPECT_EQ(s.GetMemDC(), nullptr);
    Rect r{0, 0, 10, 10};
    EXPECT_EQ(s.ClipRect(&r), 0) << "a failed surface has nothing to draw on";
  }
  DibSurface s(8);
  ASSERT_EQ(s.Create(2, 2), 1);
  // Create works once per surface; the refused second call leaves the 2 x 2 pixels in place.
  EXPECT_EQ(s.Create(4, 4), 0);
  EXPECT_EQ(s.width(), 2);
}

TEST_F(Surfaces, EightBitSurfacesHaveAGreyRampAndGdiTextColorsMapToIndexes) {
  DibSurface s(8);
  ASSERT_EQ(s.Create(8, 2), 1);
  // The colour table follows the header directly, so stepping one header past info() reaches entry
  // 0.
  auto* table = reinterpret_cast<const RgbQuad*>(s.info() + 1);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(table[i].blue, i);
    ASSERT_EQ(table[i].red, i);
    ASSERT_EQ(table[i].reserved, 0);
  }
  // Grey 0x0F0F0F drawn through GDI (8-bit -> 32-bit through the table) comes back as 15.
  s.view().Row(0)[0] = 15;
  s.view().Row(0)[1] = 255;
  DibSurface wide(32);
  ASSERT_EQ(wide.Create(8, 2), 1);
  ASSERT_TRUE(plat::BitBlt(wide.GetMemDC(), 0, 0, 8, 2, s.GetMemDC(), 0, 0));
  uint32_t px[2];
  std::memcpy(px, wide.view().Row(0), 8);
  // The blit leaves the top byte 0, whereas ImportDib writes 255 there, as the import test shows.
  EXPECT_EQ(px[0], 0x0F0F0Fu);
  EXPECT_EQ(px[1], 0xFFFFFFu);
  wide.ReleaseMemDC();
  s.ReleaseMemDC();
}

TEST_F(Surfaces, MemoryContextIsCountedAndMadeOnce) {
  DibSurface s(32);
  ASSERT_EQ(s.Create(2, 2), 1);
  // Releasing before any context was taken returns 0. The result is the number of holds left, and
  // it stays at 0 on surplus calls: two gets followed by three releases give 1, 0, 0.
  EXPECT_EQ(s.ReleaseMemDC(), 0);
  plat::Dc* a = s.GetMemDC();
  plat::Dc* b = s.GetMemDC();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(plat::SelectedBitmap(a), s.bitmap());
  EXPECT_EQ(s.ReleaseMemDC(), 1);
  EXPECT_EQ(s.ReleaseMemDC(), 0);
  EXPECT_EQ(s.ReleaseMemDC(), 0);
  EXPECT_NE(s.GetMemDC(), nullptr);  // destroyed with the surface
}

TEST_F(Surfaces, ImportPlacesAtThePointAndCopiesPalettes) {
  // A 2 x 2 8-bit DIB with a two-entry palette.
  auto block = PackedDib(2, 2, 8, 2, 0, 2, 8);
  auto* colors = reinterpret_cast<RgbQuad*>(block.data() + 40);
  // Entries are blue, green, red, reserved. Entry 1 therefore becomes 0xFF1E140A at 32 bits: 30,
  // 20, 10 with the reserved 9 replaced by 255.
  colors[0] = {1, 2, 3, 9};
  colors[1] = {10, 20, 30, 9};
  // The pixels start at 40 + 2 * 4 = 48, and each 2-byte row is padded to 4, so the top row begins
  // at rows[4].
  uint8_t* rows = block.data() + 48;
  rows[0] = 1, rows[1] = 0, rows[4] = 0, rows[5] = 1;  // bottom row 1 0, top row 0 1
  auto* hdr = reinterpret_cast<BitmapInfoHeader*>(block.data());

  DibSurface s(32);
  ASSERT_EQ(s.Create(4, 4), 1);
  // The origin takes part only in the visibility test.
  s.SetOrigin(100, 100);
  // The origin moves the picture out of view, so nothing is drawn, yet the call still reports
  // success.
  EXPECT_EQ(s.ImportDib(1, 1, hdr, block.size(), nullptr, 0, nullptr), 1);
  uint32_t untouched;
  std::memcpy(&untouched, s.view().Row(1) + 4 * 2, 4);
  EXPECT_EQ(untouched, 0u);
  // Now the picture is in view. It lands at column 1 although the origin is -1, so the top row 0 1
  // puts entry 1 at column 2 of row 1.
  s.SetOrigin(-1, 0);
  EXPECT_EQ(s.ImportDib(1, 1, hdr, block.size(), nullptr, 0, nullptr), 1);
  s.SetOrigin(0, 0);
  uint32_t px;
  std::memcpy(&px, s.view().Row(1) + 4 * 2, 4);
  EXPECT_EQ(px, 0xFF1E140Au);
  std::memcpy(&px, s.view().Row(2) + 4 * 1, 4);
  EXPECT_EQ(px, 0xFF1E140Au);
  std::memcpy(&px, s.view().Row(1) + 4 * 1, 4);
  EXPECT_EQ(px, 0xFF030201u);

  DibSurface s8(8);
  DibView view;
  ASSERT_EQ(view.Attach(hdr, block.size(), nullptr, 0), 1);
  ASSERT_EQ(s8.CreateFromDibView(&view), 1);
  auto* table = reinterpret_cast<const RgbQuad*>(s8.info() + 1);
  EXPECT_EQ(table[1].red, 30);
  EXPECT_EQ(table[2].red, 2) << "the grey ramp stays beyond the copied entries";
  // Indexes are copied as they are, not matched to new colours, which is why the palette has to
  // come along.
  EXPECT_EQ(s8.view().Row(0)[1], 1);
  EXPECT_EQ(s.CopyPalette(&view), 0) << "a 32-bit surface has no palette";

  DibSurface fromdib(32);
  EXPECT_EQ(fromdib.CreateFromDib(hdr, block.size(), nullptr, 0), 1);
  EXPECT_EQ(fromdib.width(), 2);
  // Spoiling the header comes last because the calls above read the same block.
  hdr->bit_count = 7;
  DibSurface refused(32);
  EXPECT_EQ(refused.CreateFromDib(hdr, block.size(), nullptr, 0), 0);
  EXPECT_EQ(s.ImportDib(0, 0, hdr, block.size(), nullptr, 0, nullptr), 0);
}

TEST_F(Surfaces, FontsMakeTheirHandlesOnFirstUse) {
  Font font;
  font.Init(SJIS(u8"ＭＳ ゴシック"), -16);
  // Empties the log, so that the count below covers the handle calls alone.
  plat::TakeCallLog();
  plat::FontHandle* big = font.GetHandle(1);
  plat::FontHandle* normal = font.GetHandle(0);
  ASSERT_NE(big, nullptr);
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(font.GetHandle(1), big);
  EXPECT_EQ(font.GetHandle(2), normal) << "only exactly 1 means antialiased";
  // The antialiased handle is made at four times the height asked for: -16 becomes -64.
  EXPECT_EQ(plat::FontHandleLogFont(big)->height, -64);
  EXPECT_EQ(plat::FontHandleLogFont(normal)->height, -16);
  EXPECT_EQ(plat::FontHandleLogFont(normal)->char_set, 1);
  EXPECT_EQ(plat::FontHandleFamily(normal), "IPAGothic");
  auto log = plat::TakeCallLog();
  // Four GetHandle calls leave two log entries, one for each kind of handle.
  ASSERT_EQ(log.size(), 2u) << "kept until released";
  font.Release();
  EXPECT_NE(font.GetHandle(0), nullptr);

  Font longname;
  longname.Init("0123456789012345678901234567890123456789", -12);
  // The 40-character name is cut to 31, which leaves room for the terminating zero.
  EXPECT_EQ(std::strlen(longname.logfont().face_name), 31u);
  EXPECT_EQ(plat::FontFamilyAlias(reinterpret_cast<const char*>(u8"ＭＳ 明朝")), "IPAMincho");
  EXPECT_EQ(plat::FontFamilyAlias(reinterpret_cast<const char*>(u8"ＭＳ Ｐゴシック")), "IPAPGothic");
}

TEST_F(Surfaces, EnvironmentFollowsTheProcessorFeatures) {
  Environment* env = Environment::Get();
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(Environment::Get(), env);
  EXPECT_EQ(env->amd3dnow(), 0) << "no current processor has 3DNow!";
  plat::SetCpuFeatureOverride({.mmx = true, .sse2 = true, .amd3dnow = true});
  EXPECT_EQ(Environment::Get()->mmx(), 1);
  EXPECT_EQ(Environment::Get()->amd3dnow(), 1);
  plat::SetCpuFeatureOverride({.mmx = false, .sse2 = true, .amd3dnow = true});
  EXPECT_EQ(Environment::Get()->mmx(), 0);
  EXPECT_EQ(Environment::Get()->amd3dnow(), 0) << "3DNow! only counts with MMX";
  plat::SetCpuFeatureOverride({.mmx = true, .sse2 = true, .amd3dnow = false});
  EXPECT_EQ(Environment::Get()->mmx(), 1);
  EXPECT_EQ(Environment::Get()->amd3dnow(), 0);
}

TEST_F(Surfaces, ScratchMaskGrowsToExactlyWhatIsAsked) {
  Environment* env = Environment::Get();
  DibSurface* a = env->GetScratchMask(160, 200);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->bit_depth(), 8);
  EXPECT_EQ(env->GetScratchMask(100, 100), a);
  // 400 is wider than the 160 at hand, so the mask is made anew at the size asked. Its height
  // drops from 200 to 80 instead of keeping the larger of the two.
  DibSurface* b = env->GetScratchMask(400, 80);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width(), 400);
  EXPECT_EQ(b->height(), 80);
  EXPECT_EQ(env->GetScratchMask(0, 5), b) << "a request that fits keeps the mask";
  // A failed request returns null but doesn't block later ones.
  EXPECT_EQ(env->GetScratchMask(1 << 20, 1), nullptr);
  EXPECT_NE(env->GetScratchMask(10, 10), nullptr) << "the next call tries again";
}

}  // namespace
