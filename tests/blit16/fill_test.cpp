// Both fills over widths 0 to 9 and heights 0 to 3 in both row orders: every word of the
// rectangle takes the colour unchanged and nothing around it is touched.
#include "blit16/fill.h"

#include "blit_fixture.h"

namespace blit16_test {
namespace {

TEST(Blit16Fill, FillsExactlyTheRectangle) {
  for (auto fill : {Fill16, Fill16MMX}) {
    for (uint32_t w = 0; w <= 9; ++w) {
      for (uint32_t h = 0; h <= 3; ++h) {
        for (bool bottomUp : {false, true}) {
          Picture pic(w, h, bottomUp);
          pic.FillWith(0x1234);
          fill(pic.First(), w, pic.Pitch(), 0x8421, h);
          EXPECT_TRUE(pic.CanariesIntact()) << w << "x" << h;
          for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) EXPECT_EQ(pic.At(x, y), 0x8421) << w << "x" << h << " at " << x;
        }
      }
    }
  }
}

TEST(Blit16Fill, HeightZeroWritesNothing) {
  for (auto fill : {Fill16, Fill16MMX}) {
    Picture pic(5, 1);
    pic.FillWith(0x1234);
    fill(pic.First(), 5, pic.Pitch(), 0xFFFF, 0);
    EXPECT_EQ(pic.At(0, 0), 0x1234);
    EXPECT_EQ(pic.At(4, 0), 0x1234);
  }
}

}  // namespace
}  // namespace blit16_test
