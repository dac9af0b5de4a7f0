// Measuring and drawing text on surfaces: the string is rendered by the GDI stand-in into the
// shared 8-bit scratch mask (at four times the size when antialiased, then reduced 4 x 4) and
// the mask is drawn through DrawOp as a coverage image.
#include "draw/text.h"

#include <algorithm>
#include <cstring>

#include "pixel/dib_surface.h"
#include "pixel/environment.h"
#include "pixel/font.h"
#include "platform/gdi.h"
#include "platform/text.h"

namespace {

// Selects the font's handle into the surface's memory context for one text call and puts
// everything back when it ends.
class TextContext {
 public:
  TextContext(DibSurface* surface, Font* font, int antialiased) : surface_(surface) {
    dc_ = surface->GetMemDC();
    if (!dc_) return;
    plat::FontHandle* handle = font->GetHandle(antialiased);
    if (!handle) {
      surface_->ReleaseMemDC();
      dc_ = nullptr;
      return;
    }
    previous_ = plat::SelectFont(dc_, handle);
  }
  ~TextContext() {
    if (!dc_) return;
    plat::SelectFont(dc_, previous_);
    surface_->ReleaseMemDC();
  }
  TextContext(const TextContext&) = delete;
  TextContext& operator=(const TextContext&) = delete;

  plat::Dc* dc() const { return dc_; }

 private:
  DibSurface* surface_;
  plat::Dc* dc_ = nullptr;
  plat::FontHandle* previous_ = nullptr;
};

int32_t CeilQuarter(int32_t v) { return int32_t((int64_t(v) + 3) / 4); }

}  // namespace

void DownsampleText4x4(uint8_t* top, int32_t row_step, int32_t width, int32_t height) {
  for (int32_t i = 0; i < height; ++i) {
    const uint8_t* r0 = top + int64_t(4 * int64_t(i)) * row_step;
    const uint8_t* r1 = r0 + row_step;
    const uint8_t* r2 = r1 + row_step;
    const uint8_t* r3 = r2 + row_step;
    uint8_t* out = top + int64_t(i) * row_step;
    for (int32_t j = 0; j < width; ++j) {
      // Four columns of four rows: the rows add lane by lane (at most 60 per byte), then the
      // lanes fold into the low byte (at most 240).
      uint32_t a, b, c, d;
      std::memcpy(&a, r0 + 4 * int64_t(j), 4);
      std::memcpy(&b, r1 + 4 * int64_t(j), 4);
      std::memcpy(&c, r2 + 4 * int64_t(j), 4);
      std::memcpy(&d, r3 + 4 * int64_t(j), 4);
      uint32_t w = a + b + c + d;
      w += w >> 16;
      w += w >> 8;
      const uint32_t s = w & 0xFF;
      out[j] = uint8_t(s | ((s >> 3) & 7));
    }
  }
}

int DibSurface::MeasureText(const char* text, Rect* out) {
  if (!font_ || !text || !out) return 0;
  const int antialiased = text_antialias_ != 0 ? 1 : 0;
  plat::TextSize size;
  plat::TextMetrics metrics;
  {
    TextContext context(this, font_, antialiased);
    if (!context.dc()) return 0;
    const size_t length = std::strlen(text);
    if (length > INT32_MAX || !plat::GetTextExtentPoint32(context.dc(), text, int32_t(length), &size)) return 0;
    if (!plat::GetTextMetrics(context.dc(), &metrics)) metrics = plat::TextMetrics{};
  }
  int32_t w = size.cx, h = size.cy;
  if (antialiased) w = CeilQuarter(w), h = CeilQuarter(h);
  if (metrics.italic) {
    const int32_t allowance = metrics.ascent + metrics.descent;
    w += antialiased ? CeilQuarter(allowance) : allowance;
  }
  *out = Rect{0, 0, w, h};
  return 1;
}

int DibSurface::DrawText(int32_t x, int32_t y, const Rect* clip, const char* text, const DrawParams* params) {
  if (!font_) return 0;
  Rect extent;
  if (!MeasureText(text, &extent)) return 0;
  const int32_t w = extent.right, h = extent.bottom;
  if (w <= 0 || h <= 0) return 1;
  Rect dst{x, y, int32_t(std::min<int64_t>(int64_t(x) + w, INT32_MAX)),
           int32_t(std::min<int64_t>(int64_t(y) + h, INT32_MAX))};
  Rect mask{0, 0, w, h};
  if (clip && !ClipRectPair(&dst, &mask, clip, nullptr)) return 1;

  // The mask's size follows the text, which comes from scripts: computed in 64 bits and
  // refused when no surface that large can be made.
  const int antialiased = text_antialias_ != 0 ? 1 : 0;
  const int64_t mask_w = antialiased ? int64_t(w) * 4 : w;
  const int64_t mask_h = antialiased ? int64_t(h) * 4 : h;
  if (mask_w > kMaxDibDimension || mask_h > kMaxDibDimension ||
      plat::DibStride(int32_t(mask_w), 8) * uint64_t(mask_h) > plat::kMaxDibBytes)
    return 0;
  Environment* env = Environment::Get();
  DibSurface* scratch = env ? env->GetScratchMask(int32_t(mask_w), int32_t(mask_h)) : nullptr;
  if (!scratch) return 0;
  {
    TextContext context(scratch, font_, antialiased);
    plat::Dc* dc = context.dc();
    if (!dc) return 0;
    plat::SetBkColor(dc, 0);
    const int32_t length = int32_t(std::strlen(text));
    if (antialiased) {
      plat::SetTextColor(dc, 0x0F0F0F);
      const plat::GdiRect opaque{mask.left, mask.top, int32_t(mask.left + mask_w), int32_t(mask.bottom + mask_h)};
      plat::ExtTextOut(dc, 0, 0, plat::kEtoOpaque, &opaque, text, length);
    } else {
      plat::SetTextColor(dc, 0xFFFFFF);
      const plat::GdiRect opaque{mask.left, mask.top, mask.right, mask.bottom};
      plat::ExtTextOut(dc, 0, 0, plat::kEtoOpaque, &opaque, text, length);
    }
  }
  plat::GdiFlush();
  if (antialiased) DownsampleText4x4(scratch->view().top_row(), scratch->view().row_step(), w, h);
  return DrawOp(&dst, scratch, &mask, params);
}

int DibSurface::DrawTextColor(int32_t x, int32_t y, const Rect* clip, const char* text, uint32_t color) {
  DrawParams params;
  params.flags = 0x8E0;
  params.color = color;
  return DrawText(x, y, clip, text, &params);
}
