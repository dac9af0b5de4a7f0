// Plain routines of the 8-bit operations; none keeps state and none has an MMX form.
#include "pixel/ops/mask_ops.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "pixel/dib_surface.h"
#include "pixel/ops/copy_within.h"
#include "pixel/ops/pixel_ops.h"
#include "pixel/ops/pixel_ops_common.h"

namespace pixelops {

namespace {

// Copies, stretches, masks and fills surfaces of one byte per pixel. The drawing routines check
// the formats, clip the caller's rectangles in place and then address pixels from the top row by
// row step. A result of 1 means the request is settled, even when clipping leaves nothing to draw,
// while 0 means it was not carried out here. Blend8 and ColorFill8 touch no pixels themselves:
// they pass the opaque normal case on to self.
uint8_t* BytePtr(const DibView& v, int32_t x, int32_t y) { return v.top_row() + int64_t(y) * v.row_step() + x; }

// Expects clipped rectangles of equal size with left and top as the lower edges; mirror and flip
// carry the orientation separately.
void CopySameSize(DibSurface* dst, const Rect& dr, DibSurface* src, const Rect& sr, bool mirror, bool flip) {
  const DibView& dv = dst->view();
  const DibView& sv = src->view();
  const int32_t width = dr.right - dr.left, height = dr.bottom - dr.top;
  if (!mirror && !flip) {
    if (dst == src && dr == sr) return;  // the same pixels onto themselves
    // Rows in the order memmove would take them when the rectangles overlap in one surface.
    const bool bottom_up = dst == src && dr.top > sr.top;
    for (int32_t k = 0; k < height; ++k) {
      // Moving down by one row, top-down order would overwrite source row 1 with row 0 before row
      // 1 had been read.
      const int32_t y = bottom_up ? height - 1 - k : k;
      std::memmove(BytePtr(dv, dr.left, dr.top + y), BytePtr(sv, sr.left, sr.top + y), size_t(width));
    }
    return;
  }
  // Read backward onto itself, a row would overwrite what it still has to read.
  if (dst == src && Overlaps(dr, sr)) {
    CopyWithinSurface<uint8_t>(dst, dr, sr, mirror, flip);
    return;
  }
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* d = BytePtr(dv, dr.left, dr.top + y);
    // The bottom edge is exclusive, so a flipped copy starts at bottom - 1.
    const uint8_t* s = BytePtr(sv, sr.left, flip ? sr.bottom - 1 - y : sr.top + y);
    if (mirror) {
      for (int32_t x = 0; x < width; ++x) d[x] = s[width - 1 - x];
    } else {
      std::memcpy(d, s, size_t(width));
    }
  }
}

// The shift rounds down, also for falling values: from 10 to 5 at f = 128, -640 >> 8 is -3, giving
// 7. With f at most 255 the result stays between a and b, so it fits a byte.
int32_t Lerp(int32_t a, int32_t b, uint32_t f) { return a + ((b - a) * int32_t(f) >> 8); }

void CopyStretched(DibSurface* dst, const Rect& dr, DibSurface* src, const Rect& sr, const StretchSteps& steps,
                   bool bilinear) {
  const DibView& dv = dst->view();
  const DibView& sv = src->view();
  const int32_t width = dr.right - dr.left, height = dr.bottom - dr.top;
  // Positions are 32.32 fixed point relative to the source rectangle: 0x280000000 means row 2 with
  // fraction 0x80, a weight of 128 out of 256.
  uint64_t y_pos = steps.y_start_fraction;
  for (int32_t y = 0; y < height; ++y, y_pos += steps.y_step()) {
    uint8_t* d = BytePtr(dv, dr.left, dr.top + y);
    const uint8_t* s = BytePtr(sv, sr.left, sr.top + int32_t(y_pos >> 32));
    const uint32_t fy = uint32_t(y_pos >> 24) & 0xFF;
    uint64_t x_pos = steps.x_start_fraction;
    for (int32_t x = 0; x < width; ++x, x_pos += steps.x_step()) {
      const size_t sx = size_t(x_pos >> 32);
      if (!bilinear) {
        d[x] = s[sx];
        continue;
      }
      const uint32_t fx = uint32_t(x_pos >> 24) & 0xFF;
      // Bilinear sampling reads the next column and the next row even when the fractions are 0, so
      // both must be readable at the last position.
      const uint8_t* below = s + sv.row_step();
      const int32_t top = Lerp(s[sx], s[sx + 1], fx), bottom = Lerp(below[sx], below[sx + 1], fx);
      d[x] = uint8_t(Lerp(top, bottom, fy));
    }
  }
}

}  // namespace

int Copy8(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  if (!Is8(dst) || !Is8(src)) return 0;
  if (!SizeDiffers(*dst_rect, *src_rect)) {
    // The orientation is saved before ClipBlit, which may rewrite src_rect: a right edge below the
    // left one asks for mirroring, a bottom above the top for flipping.
    const Rect passed = *src_rect;
    const Rect bounds = SourceBounds(src);
    if (!dst->ClipBlit(dst_rect, src_rect, &bounds)) return 1;
    CopySameSize(dst, *dst_rect, src, *src_rect, passed.right < passed.left, passed.bottom < passed.top);
    return 1;
  }
  // params may be null here, which selects nearest sampling. PrepareStretch gets the flag by
  // address, so CopyStretched must use the value it leaves.
  bool bilinear = params && (params->flags & kDrawBilinear);
  StretchSteps steps;
  if (!PrepareStretch(dst, &steps, dst_rect, src, src_rect, &bilinear)) return 1;
  CopyStretched(dst, *dst_rect, src, *src_rect, steps, bilinear);
  return 1;
}

int MaskCopy8(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  if (!Is8(dst) || !src || !params || SizeDiffers(*dst_rect, *src_rect)) return 0;
  if (!Is8(src) && !Is32(src)) return 0;
  const int bits = src->view().bit_count();
  // Read forward from the normalised, clipped source, like the 32-bit masked copy.
  if (src_rect->right < src_rect->left) std::swap(src_rect->left, src_rect->right);
  if (src_rect->bottom < src_rect->top) std::swap(src_rect->top, src_rect->bottom);
  const Rect bounds = SourceBounds(src);
  if (!dst->ClipBlit(dst_rect, src_rect, &bounds)) return 1;
  const uint32_t m = params->channel_mask;
  // An 8-bit source uses the mask's top byte. A 32-bit source uses the highest byte of the mask
  // that is not zero, and only that channel is copied: mask 0x0000FF00 gives shift 8 and turns
  // 0x11223344 into 0x33. A zero mask leaves the destination unchanged.
  int shift = 24;
  if (bits == 32 && !(m & 0xFF000000u)) shift = (m & 0x00FF0000u) ? 16 : (m & 0x0000FF00u) ? 8 : 0;
  const uint8_t mb = uint8_t(m >> shift);
  const DibView& dv = dst->view();
  const DibView& sv = src->view();
  const int32_t width = dst_rect->right - dst_rect->left, height = dst_rect->bottom - dst_rect->top;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* d = BytePtr(dv, dst_rect->left, dst_rect->top + y);
    if (bits == 8) {
      const uint8_t* s = BytePtr(sv, src_rect->left, src_rect->top + y);
      for (int32_t x = 0; x < width; ++x) d[x] = uint8_t((s[x] & mb) | (d[x] & ~mb));
    } else {
      // BytePtr counts x in bytes, so left is added only after the cast, in 4-byte pixels.
      const uint8_t* row = sv.top_row() + int64_t(src_rect->top + y) * sv.row_step();
      const uint32_t* s = reinterpret_cast<const uint32_t*>(row) + src_rect->left;
      for (int32_t x = 0; x < width; ++x) d[x] = uint8_t((d[x] & ~mb) | (((s[x] & m) >> shift) & 0xFF));
    }
  }
  return 1;
}

int Blend8(PixelOps& self, DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  if (!params) return 0;
  uint32_t opacity = 0;
  if (!GetOpacity(params, &opacity)) return 0;
  // Zero opacity is settled before the mode and flags are looked at, since nothing would be drawn.
  if (opacity == 0) return 1;
  if ((params->flags & kDrawNoShortcut) || opacity != 255 || (params->flags & kDrawBlendMask) != kBlendNormal) return 0;
  return self.Copy(dst, dst_rect, src, src_rect, params);
}

// Only the colour's low byte is written, so 0xFF102030 fills with 0x30; the source arguments are
// ignored.
int FillRect8(DibSurface* dst, Rect* dst_rect, DibSurface*, Rect*, const DrawParams* params) {
  if (!Is8(dst) || !params) return 0;
  if (!dst->ClipRect(dst_rect)) return 1;
  const DibView& dv = dst->view();
  const int32_t width = dst_rect->right - dst_rect->left;
  for (int32_t y = dst_rect->top; y < dst_rect->bottom; ++y) {
    std::memset(BytePtr(dv, dst_rect->left, y), int(params->color & 0xFF), size_t(width));
  }
  return 1;
}

// The colour's top byte is its alpha. 255 in normal mode becomes a fill and 0 draws nothing in
// whatever mode; the rest, such as alpha 128, returns 0.
int ColorFill8(PixelOps& self, DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
               const DrawParams* params) {
  if (!params) return 0;
  const uint32_t alpha = params->color >> 24;
  if (alpha == 255 && (params->flags & kDrawBlendMask) == kBlendNormal) {
    return self.FillRect(dst, dst_rect, src, src_rect, params);
  }
  return alpha == 0 ? 1 : 0;
}

}  // namespace pixelops
