// DibSurface: creation, the memory context, the clip rectangle, import and palette.
#include "pixel/dib_surface.h"

#include <cstdlib>
#include <cstring>

#include "pixel/blit_extension.h"
#include "pixel/ops/pixel_ops.h"
#include "platform/gdi.h"

// Builds a surface in two stages: the constructor only picks the pixel operations for the depth,
// and Create then makes header, DIB section and view together or leaves none of them behind. info_
// is set only on success, so a null info_ marks a surface without pixels and makes width() and
// height() 0. The imports clip against the surface and then hand the conversion to
// DibView::ConvertInto. GetMemDC and ReleaseMemDC share one counted context over the same bitmap.
DibSurface::DibSurface(int bit_depth)
    : bit_depth_(bit_depth),
      ops_(PixelOpsForDepth(bit_depth == 8 ? 8 : 32)),
      extension_(bit_depth == 8 ? nullptr : MakeBlitExtension32()) {}

// The context goes before the bitmap, because GDI does not delete a bitmap that is still selected.
// It goes whatever the use count, so no pointer from GetMemDC may outlive the surface. ops_ and
// font_ are not owned and stay.
DibSurface::~DibSurface() {
  if (mem_dc_) {
    plat::SelectBitmap(mem_dc_, nullptr);
    plat::DeleteDc(mem_dc_);
  }
  delete extension_;
  if (bitmap_) plat::DeleteBitmap(bitmap_);
  std::free(info_);
}

int DibSurface::Create(int32_t width, int32_t height) {
  if (create_called_) return 0;
  create_called_ = true;
  if (width <= 0 || width > kMaxDibDimension || height == 0 || height > kMaxDibDimension || height < -kMaxDibDimension)
    return 0;
  // For 8 bits this is 40 + 1024 = 1064 bytes. calloc leaves clr_used at 0, which Attach counts as
  // 256 entries, so the table ends exactly at the block's end.
  size_t block = bit_depth_ == 32 ? 40 : 40 + 256 * 4;
  auto* bmi = static_cast<BitmapInfoHeader*>(std::calloc(1, block));
  if (!bmi) return 0;
  bmi->size = 40;
  bmi->width = width;
  bmi->height = height;
  bmi->planes = 1;
  bmi->bit_count = uint16_t(bit_depth_);
  if (bit_depth_ == 8) {
    auto* colors = reinterpret_cast<RgbQuad*>(bmi + 1);
    for (int i = 0; i < 256; ++i) colors[i] = RgbQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  }
  void* bits = nullptr;
  plat::Bitmap* bitmap = plat::CreateDibSection(bmi, &bits);
  if (!bitmap) {
    std::free(bmi);
    return 0;
  }
  uint64_t bytes = plat::DibStride(width, bit_depth_) * uint64_t(height < 0 ? -int64_t(height) : height);
  if (!view_.Attach(bmi, block, bits, size_t(bytes))) {
    plat::DeleteBitmap(bitmap);
    std::free(bmi);
    return 0;
  }
  info_ = bmi;
  bitmap_ = bitmap;
  // Must follow the assignment of info_, from which the full clip takes its size.
  SetClip(nullptr);
  return 1;
}

plat::Dc* DibSurface::GetMemDC() {
  if (mem_dc_uses_) {
    ++mem_dc_uses_;
    return mem_dc_;
  }
  if (!bitmap_) return nullptr;
  plat::Dc* dc = plat::CreateMemoryDc();
  // On failure the use count is still 0, so the next call starts afresh.
  if (!plat::SelectBitmap(dc, bitmap_)) {
    plat::DeleteDc(dc);
    return nullptr;
  }
  mem_dc_ = dc;
  mem_dc_uses_ = 1;
  return dc;
}

// Returns the uses left: after two GetMemDC calls, 1 and then 0. Each successful GetMemDC needs
// one release.
int DibSurface::ReleaseMemDC() {
  if (!mem_dc_) return 0;
  if (--mem_dc_uses_ == 0) {
    plat::SelectBitmap(mem_dc_, nullptr);
    plat::DeleteDc(mem_dc_);
    mem_dc_ = nullptr;
  }
  return mem_dc_uses_;
}

void DibSurface::SetClip(const Rect* rect) {
  if (!rect) {
    clip_ = {0, 0, width(), height()};
    return;
  }
  // A rectangle outside the surface gives reversed edges: 150..200 on a width of 100 is stored as
  // 150..100.
  clip_.left = rect->left > 0 ? rect->left : 0;
  clip_.top = rect->top > 0 ? rect->top : 0;
  clip_.right = rect->right < width() ? rect->right : width();
  clip_.bottom = rect->bottom < height() ? rect->bottom : height();
}

void DibSurface::GetRect(const DibSurface* surface, const Rect* rect, Rect* out) {
  if (rect)
    *out = *rect;
  else if (surface)
    *out = {0, 0, surface->width(), surface->height()};
  else
    *out = {};
}

int DibSurface::ImportDibView(int32_t x, int32_t y, const DibView* view, const Rect* src_rect) {
  if (!view || !view->info() || !info_) return 0;
  Rect src = src_rect ? *src_rect : Rect{0, 0, view->width(), view->height()};
  Rect dst{x, y, int32_t(int64_t(x) + (int64_t(src.right) - src.left)),
           int32_t(int64_t(y) + (int64_t(src.bottom) - src.top))};
  Rect bounds{0, 0, view->width(), view->height()};
  Rect s = src;
  // Clips copies, only to learn whether anything is visible; the conversion below gets the
  // unclipped position and src.
  if (!ClipBlit(&dst, &s, &bounds)) return 1;
  return DibView::ConvertInto(&view_, x, y, view, &src);
}

int DibSurface::ImportDib(int32_t x, int32_t y, const BitmapInfoHeader* bmi, size_t info_bytes, const void* bits,
                          size_t bits_bytes, const Rect* src_rect) {
  DibView view;
  if (!view.Attach(bmi, info_bytes, bits, bits_bytes)) return 0;
  return ImportDibView(x, y, &view, src_rect);
}

int DibSurface::CreateFromDib(const BitmapInfoHeader* bmi, size_t info_bytes, const void* bits, size_t bits_bytes) {
  DibView view;
  // Checked before Create, so that a bad header does not use up the single Create call.
  if (!view.Attach(bmi, info_bytes, bits, bits_bytes)) return 0;
  if (!Create(bmi->width, bmi->height)) return 0;
  return ImportDibView(0, 0, &view, nullptr);
}

int DibSurface::CreateFromDibView(const DibView* view) {
  if (!view || !view->info()) return 0;
  if (!Create(view->info()->width, view->info()->height)) return 0;
  if (!ImportDibView(0, 0, view, nullptr)) return 0;
  // The result is ignored, as 0 is normal when either side is deeper than 8 bits.
  CopyPalette(view);
  return 1;
}

int DibSurface::CopyPalette(const DibView* view) {
  if (!info_ || !view || !view->info()) return 0;
  if (bit_depth_ > 8 || view->bit_count() > 8) return 0;
  // A 4-bit view with 16 colours replaces entries 0..15 and leaves the rest.
  uint32_t n = view->color_count() < 256 ? view->color_count() : 256;
  std::memcpy(reinterpret_cast<RgbQuad*>(info_ + 1), view->colors(), size_t(n) * sizeof(RgbQuad));
  return 1;
}

Font* DibSurface::SetFont(Font* font) {
  Font* old = font_;
  font_ = font;
  return old;
}

int DibSurface::SetTextAntialias(int flag) {
  int old = text_antialias_;
  text_antialias_ = flag;
  return old;
}
