// The text suites' fixture and its helpers.
#include "draw/text_test_support.h"

#include <vector>

#include "support/golden.h"

namespace texttest {

TextTest::TextTest() : old8_(PixelOpsForDepth(8)), old32_(PixelOpsForDepth(32)) {
  // The saved operations go into ops before it is installed, because ops forwards to real8 or
  // real32 and returns 0 while that pointer is null.
  ops.real8 = old8_;
  ops.real32 = old32_;
  InstallPixelOps(&ops, &ops);
}

// Runs before the member ops is destroyed, so the installed pointers never outlive it.
TextTest::~TextTest() { InstallPixelOps(old8_, old32_); }

void TextTest::Make32(DibSurface* s, int32_t w, int32_t h) { ASSERT_EQ(s->Create(w, -h), 1); }

uint32_t TextTest::Pixel(const DibSurface& s, int32_t x, int32_t y) {
  return reinterpret_cast<const uint32_t*>(s.view().Row(y))[x];
}

void TextTest::ExpectGolden(const std::string& name, const DibSurface& s) {
  std::vector<uint32_t> pixels(size_t(s.width()) * size_t(s.height()));
  // An 8-bit value is widened to an opaque grey so both depths share one golden format: 0x80
  // becomes 0xFF808080.
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t x = 0; x < s.width(); ++x)
      pixels[size_t(y) * size_t(s.width()) + size_t(x)] =
          s.bit_depth() == 32 ? Pixel(s, x, y) : 0xFF000000u | Byte(s, x, y) * 0x010101u;
  support::ExpectImageMatchesGolden(name, s.width(), s.height(), pixels.data(), s.width());
}

void InitGothic(Font* font, int32_t pixels) { font->Init(SJIS(u8"ＭＳ ゴシック"), -pixels); }

}  // namespace texttest
