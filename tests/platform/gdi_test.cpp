// The GDI stand-in under the surfaces: DIB sections, device-dependent bitmaps from DIBs, and
// BitBlt / StretchBlt between memory contexts.
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/window.h"
#include "support/harness.h"

namespace {

// Draws between small bitmaps of known pixels and compares the results pixel by pixel, first in
// memory and then in a real window's framebuffer. Section ties together a bitmap, its pixel memory
// and the context it is selected into, so a test can write source pixels directly, blit through
// the contexts and read the target's memory. The last test keeps its own copy of the framebuffer
// and applies each blit to it by hand.
class Gdi : public support::EngineTest {};

// Owns a 32-bit bitmap and the memory context it stays selected in for its whole life. Rows have
// no padding, so pixel (x, y) is bits[y * w + x].
struct Section {
  plat::Bitmap* bitmap = nullptr;
  uint32_t* bits = nullptr;
  plat::Dc* dc = nullptr;
  Section(int32_t w, int32_t h) {
    plat::BitmapInfoHeader hdr;
    // The negative height makes the rows run from the top down; with a positive one, bits would
    // start at the bottom row.
    hdr.size = 40, hdr.width = w, hdr.height = -h, hdr.planes = 1, hdr.bit_count = 32;
    void* b = nullptr;
    bitmap = plat::CreateDibSection(&hdr, &b);
    bits = static_cast<uint32_t*>(b);
    dc = plat::CreateMemoryDc();
    plat::SelectBitmap(dc, bitmap);
  }
  ~Section() {
    // The context goes first, because a bitmap that is still selected can't be deleted.
    plat::DeleteDc(dc);
    plat::DeleteBitmap(bitmap);
  }
};

TEST_F(Gdi, SectionsAreZeroedAlignedAndRefuseBadHeaders) {
  Section s(5, 3);
  ASSERT_NE(s.bitmap, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(s.bits) % 16, 0u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(s.bits[i], 0u);
  EXPECT_FALSE(plat::DeleteBitmap(s.bitmap)) << "still selected";
  plat::BitmapInfoHeader bad;
  bad.size = 40, bad.width = 1, bad.height = 1, bad.planes = 1, bad.bit_count = 7;
  // Starts as a non-null pointer, so the check below shows that the failed call really wrote null.
  void* bits = &bad;
  EXPECT_EQ(plat::CreateDibSection(&bad, &bits), nullptr);
  EXPECT_EQ(bits, nullptr);
  // At 4 bytes a pixel this would be 2^42 bytes, more than a 32-bit size can hold, so it has to be
  // refused and not wrapped to something small.
  bad.bit_count = 32, bad.width = 1 << 20, bad.height = 1 << 20;
  EXPECT_EQ(plat::CreateDibSection(&bad, nullptr), nullptr);
}

TEST_F(Gdi, StretchBltScalesMirrorsAndSkipsWhatLiesOutside) {
  Section src(4, 2), dst(8, 4);
  for (int i = 0; i < 8; ++i) src.bits[i] = uint32_t(i + 1);
  // Each source pixel covers 2 x 2 target pixels: columns 0 and 1 both read source column 0, and
  // column 7 reads column 3, which holds 4.
  ASSERT_TRUE(plat::StretchBlt(dst.dc, 0, 0, 8, 4, src.dc, 0, 0, 4, 2));
  EXPECT_EQ(dst.bits[0], 1u);
  EXPECT_EQ(dst.bits[1], 1u);
  EXPECT_EQ(dst.bits[7], 4u);
  EXPECT_EQ(dst.bits[8 * 3 + 7], 8u);
  // A width of -4 from x = 4 covers columns 3 down to 0, so source column 0 lands in column 3.
  ASSERT_TRUE(plat::StretchBlt(dst.dc, 4, 0, -4, 2, src.dc, 0, 0, 4, 2));  // mirrored
  EXPECT_EQ(dst.bits[0], 4u);
  EXPECT_EQ(dst.bits[3], 1u);
  // Of the 4 x 2 block at (6, 3), only columns 6 and 7 of row 3 are inside the target. They get 1
  // and 2, and the call still succeeds.
  ASSERT_TRUE(plat::BitBlt(dst.dc, 6, 3, 4, 2, src.dc, 0, 0));  // partly outside
  EXPECT_EQ(dst.bits[8 * 3 + 6], 1u);
  EXPECT_EQ(dst.bits[8 * 3 + 7], 2u);
  // Target column 0 would read source column -1 and is left alone, while column 1 reads source
  // column 0.
  ASSERT_TRUE(plat::BitBlt(dst.dc, 0, 0, 2, 2, src.dc, -1, 0));  // source column -1 is skipped
  EXPECT_EQ(dst.bits[1], 1u);
  // No bitmap is selected into this context, so there is nothing to draw on and the blit fails.
  plat::Dc* empty = plat::CreateMemoryDc();
  EXPECT_FALSE(plat::BitBlt(empty, 0, 0, 1, 1, src.dc, 0, 0));
  plat::DeleteDc(empty);
}

TEST_F(Gdi, DeviceBitmapsFromDibsAreTopRowFirst) {
  // A 2 x 2 bottom-up 8-bit DIB with a palette.
  std::vector<uint32_t> block(10 + 256 + 2, 0);
  auto* hdr = reinterpret_cast<plat::BitmapInfoHeader*>(block.data());
  hdr->size = 40, hdr->width = 2, hdr->height = 2, hdr->planes = 1, hdr->bit_count = 8, hdr->clr_used = 2;
  block[10] = 0x00112233, block[11] = 0x00445566;
  // The header takes 10 words and the palette 2, as clr_used says, so the pixels start at word 12.
  auto* rows = reinterpret_cast<uint8_t*>(block.data() + 12);
  // DIB rows are padded to 4 bytes, so the second row starts at rows[4] although a row has only 2
  // pixels.
  rows[0] = 1, rows[4] = 0, rows[5] = 1;  // bottom row: 1 0; top row: 0 1
  plat::Bitmap* ddb = plat::CreateBitmapFromDib(hdr, rows, 8);
  ASSERT_NE(ddb, nullptr);
  plat::BitmapDesc desc;
  ASSERT_TRUE(plat::GetBitmapDesc(ddb, &desc));
  EXPECT_FALSE(desc.dib_section);
  const auto* px = static_cast<const uint32_t*>(desc.bits);
  // Index 0 at the top left gives the first palette colour. The bottom row was stored first, but
  // comes out at px[2].
  EXPECT_EQ(px[0], 0x112233u);
  EXPECT_EQ(px[1], 0x445566u);
  EXPECT_EQ(px[2], 0x445566u);
  plat::DeleteBitmap(ddb);
  // Two padded rows need 8 bytes, so 7 is one short.
  EXPECT_EQ(plat::CreateBitmapFromDib(hdr, rows, 7), nullptr) << "rows that do not fit";
}

// Blits into the main window's pixels make them opaque: random blocks of every width and
// position against the pixels they come from with the alpha forced, and nothing outside changed.
TEST_F(Gdi, WindowBlitsForceTheAlphaOfEveryPixel) {
  plat::WindowClassInfo info;
  info.proc = plat::DefWindowProc;
  info.class_name = "BlitTest";
  ASSERT_TRUE(plat::RegisterWindowClass(info));
  plat::Window* main = plat::CreateWindowEx(0, "BlitTest", "main", plat::kWsCaption | plat::kWsVisible, 0, 0, 806, 647,
                                            nullptr, nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  plat::ClientPixels fb = plat::ClientFramebuffer(main);
  ASSERT_NE(fb.pixels, nullptr);
  Section src(80, 6);
  // The fixed seed repeats the same blocks on each run, so a failing round can be run again.
  std::mt19937 rng(5);
  std::vector<uint32_t> want(fb.pixels, fb.pixels + size_t(fb.stride) * fb.height);
  for (int round = 0; round < 200; ++round) {
    for (int i = 0; i < 80 * 6; ++i) src.bits[i] = uint32_t(rng());
    const int32_t w = 1 + int32_t(rng() % 70), h = 1 + int32_t(rng() % 5);
    const int32_t sx = int32_t(rng() % (80 - w + 1)), sy = int32_t(rng() % (6 - h + 1));
    // Runs from -10 to 809 and from -10 to 609, so that some blocks are cut at an edge. The blit
    // must still return true for them.
    const int32_t x = int32_t(rng() % 820) - 10, y = int32_t(rng() % 620) - 10;
    plat::Dc* dc = plat::GetWindowDc(main);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(plat::BitBlt(dc, x, y, w, h, src.dc, sx, sy));
    plat::ReleaseWindowDc(main, dc);
    // Applies the same blit by hand, limited to the window. With x = -10 and w = 20, columns 0 to
    // 9 are written, starting from source column sx + 10.
    for (int32_t ty = std::max(y, 0); ty < std::min(y + h, fb.height); ++ty)
      for (int32_t tx = std::max(x, 0); tx < std::min(x + w, fb.width); ++tx)
        want[size_t(ty) * fb.stride + tx] = src.bits[(ty - y + sy) * 80 + (tx - x + sx)] | 0xFF000000u;
    // Compares the entire buffer and not just the block, which also catches a write outside it.
    ASSERT_TRUE(std::equal(want.begin(), want.end(), fb.pixels))
        << "round " << round << ": " << w << "x" << h << " at " << x << "," << y;
  }
  plat::DestroyWindow(main);
}

}  // namespace
