// The text suites' pixel operations and fixture.
#include "text/text_test_support.h"

#include <cstdlib>
#include <vector>

#include "support/golden.h"

namespace texttest {
namespace {

// The golden pictures live in the source tree; the suite's ctest environment does not always
// say where it is, so the build does.
const bool kSourceDirKnown = [] { return setenv("QUORAL_SOURCE_DIR", QUORAL_TEXT_SOURCE_DIR, 0) == 0; }();

}  // namespace

// The rectangle is recorded before the depth check and the clipping, so refused and fully clipped
// calls also appear in fills. A fully clipped fill still returns 1; 0 means the depth is not
// supported.
int TextPixelOps::FillRect(DibSurface* dst, Rect* r, DibSurface*, Rect*, const DrawParams* p) {
  fills.push_back(*r);
  if (dst->bit_depth() != 32) return 0;
  if (!dst->ClipRect(r)) return 1;
  for (int32_t y = r->top; y < r->bottom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(dst->view().Row(y));
    for (int32_t x = r->left; x < r->right; ++x) row[x] = p->color;
  }
  return 1;
}

int TextPixelOps::CoverageCompose(DibSurface* dst, Rect* r, DibSurface* src, Rect* sr, const DrawParams* p) {
  passes.push_back(Pass{*r, *sr, p->flags, p->color, src});
  if (dst->bit_depth() != 32 || src->bit_depth() != 8) return 0;
  Rect bounds{0, 0, src->width(), src->height()};
  // Clips both rectangles in place and together, so one x and y offset serves mask and destination
  // below. The Pass was copied earlier and keeps the unclipped values.
  if (!dst->ClipBlit(r, sr, &bounds)) return 1;
  const uint32_t ca = p->color >> 24;
  for (int32_t y = 0; y < r->bottom - r->top; ++y) {
    auto* d = reinterpret_cast<uint32_t*>(dst->view().Row(r->top + y)) + r->left;
    const uint8_t* c = src->view().Row(sr->top + y) + sr->left;
    for (int32_t x = 0; x < r->right - r->left; ++x) {
      const uint32_t a = (ca * c[x] + 127) / 255;
      // Leaves the pixel untouched, and keeps out_a above zero for the division below.
      if (a == 0) continue;
      const uint32_t da = d[x] >> 24;
      // Colours are not premultiplied: a = 128 over an opaque pixel gives keep = 127 and out_a =
      // 255, so white over black becomes (255 * 128 + 127) / 255 = 128.
      const uint32_t keep = da * (255 - a) / 255;
      const uint32_t out_a = a + keep;
      uint32_t out = out_a << 24;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (p->color >> shift) & 255, o = (d[x] >> shift) & 255;
        out |= ((s * a + o * keep + out_a / 2) / out_a) << shift;
      }
      d[x] = out;
    }
  }
  return 1;
}

TextTest::TextTest() : old8_(PixelOpsForDepth(8)), old32_(PixelOpsForDepth(32)) { InstallPixelOps(&ops, &ops); }

// Puts back the objects the constructor saved, because the installed pointer refers to a member
// that dies with the fixture.
TextTest::~TextTest() { InstallPixelOps(old8_, old32_); }

void TextTest::Make32(DibSurface* s, int32_t w, int32_t h) { ASSERT_EQ(s->Create(w, -h), 1); }

uint32_t TextTest::Pixel(const DibSurface& s, int32_t x, int32_t y) {
  return reinterpret_cast<const uint32_t*>(s.view().Row(y))[x];
}

// Packs the rows without gaps, so the stride passed on equals the width. An 8-bit value becomes
// opaque grey: 0x80 gives 0xFF808080.
void TextTest::ExpectGolden(const std::string& name, const DibSurface& s) {
  std::vector<uint32_t> pixels(size_t(s.width()) * size_t(s.height()));
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t x = 0; x < s.width(); ++x)
      pixels[size_t(y) * size_t(s.width()) + size_t(x)] =
          s.bit_depth() == 32 ? Pixel(s, x, y) : 0xFF000000u | Byte(s, x, y) * 0x010101u;
  support::ExpectImageMatchesGolden(name, s.width(), s.height(), pixels.data(), s.width());
}

void InitGothic(Font* font, int32_t pixels) { font->Init(SJIS(u8"ＭＳ ゴシック"), -pixels); }

}  // namespace texttest
