// 8- and 32-bit DIB-section surfaces: the pixels every picture, canvas, mask and strip lives
// in, with a lazily opened memory context, a drawing origin, a clip rectangle, a font and the
// text-antialias flag. All pixel drawing goes through DrawOp, FillRect and DrawAt.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/rect.h"
#include "pixel/clip.h"
#include "pixel/dib_view.h"
#include "pixel/draw_params.h"

class Font;
class PixelOps;
class BlitExtension;
namespace plat {
struct Bitmap;
struct Dc;
}  // namespace plat

class DibSurface {
 public:
  explicit DibSurface(int bit_depth);
  virtual ~DibSurface();
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  // Makes the pixels: a positive height is a bottom-up DIB, a negative one top-down. Called at
  // most once; refuses a second call and unusable sizes. After a failure the surface is 0 x 0
  // and draws nothing.
  virtual int Create(int32_t width, int32_t height);

  plat::Dc* GetMemDC();
  int ReleaseMemDC();

  void SetClip(const Rect* rect);
  const Rect& clip() const { return clip_; }
  // rect when given, else the whole of surface when given, else empty.
  static void GetRect(const DibSurface* surface, const Rect* rect, Rect* out);

  // Clipping against this (destination) surface's origin and clip; nonzero when something is
  // left. src_bounds is {0, 0, source width, source height}.
  int ClipRect(Rect* dst) const;
  int ClipBlit(Rect* dst, Rect* src, const Rect* src_bounds) const;
  int ClipStretch(Rect* dst, Rect* src, const Rect* src_bounds, StretchSteps* steps) const;

  // Importing pictures. info_bytes / bits_bytes are the bytes available (see DibView::Attach).
  int CreateFromDib(const BitmapInfoHeader* bmi, size_t info_bytes, const void* bits, size_t bits_bytes);
  int CreateFromDibView(const DibView* view);
  int ImportDib(int32_t x, int32_t y, const BitmapInfoHeader* bmi, size_t info_bytes, const void* bits,
                size_t bits_bytes, const Rect* src_rect);
  int ImportDibView(int32_t x, int32_t y, const DibView* view, const Rect* src_rect);
  int CopyPalette(const DibView* view);

  // Drawing (the choice of pixel operation).
  int DrawOp(const Rect* dst_rect, DibSurface* src, const Rect* src_rect, const DrawParams* params);
  int FillRect(const Rect* rect, uint32_t color);
  int FillRectXYWH(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color);
  int DrawAt(int32_t x, int32_t y, DibSurface* src, const Rect* src_rect, const DrawParams* params);

  // Text in the surface's font (draw/text.cpp): the extent at 1x scale, and the string drawn as
  // a coverage mask through DrawOp (DrawTextColor: composed in the colour over the
  // destination alpha). 0 on failure; DrawText returns 1 when nothing was to be drawn.
  int MeasureText(const char* text, Rect* out);
  int DrawText(int32_t x, int32_t y, const Rect* clip, const char* text, const DrawParams* params);
  int DrawTextColor(int32_t x, int32_t y, const Rect* clip, const char* text, uint32_t color);

  Font* SetFont(Font* font);
  Font* font() const { return font_; }
  int SetTextAntialias(int flag);
  int text_antialias() const { return text_antialias_; }

  void SetOrigin(int32_t x, int32_t y) { origin_x_ = x, origin_y_ = y; }
  int32_t origin_x() const { return origin_x_; }
  int32_t origin_y() const { return origin_y_; }

  const DibView& view() const { return view_; }
  DibView& view() { return view_; }
  const BitmapInfoHeader* info() const { return info_; }
  int32_t width() const { return info_ ? info_->width : 0; }
  int32_t height() const { return info_ ? (info_->height < 0 ? -info_->height : info_->height) : 0; }
  int bit_depth() const { return bit_depth_; }
  PixelOps* pixel_ops() const { return ops_; }
  BlitExtension* blit_extension() const { return extension_; }
  plat::Bitmap* bitmap() const { return bitmap_; }

 private:
  DibView view_;
  int bit_depth_;
  BitmapInfoHeader* info_ = nullptr;  // with its colour table for depths other than 32
  PixelOps* ops_;
  BlitExtension* extension_;
  plat::Bitmap* bitmap_ = nullptr;
  plat::Dc* mem_dc_ = nullptr;
  int32_t mem_dc_uses_ = 0;
  int32_t origin_x_ = 0, origin_y_ = 0;
  Rect clip_;
  Font* font_ = nullptr;
  int32_t text_antialias_ = 0;
  bool create_called_ = false;
};
