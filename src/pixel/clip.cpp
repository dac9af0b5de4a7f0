// The clipping routines: fills, same-size copies (mirrored and flipped sources included),
// scaled copies and rectangle pairs. All arithmetic is 64-bit (128-bit for fixed-point
// products), so no coordinate can wrap.
#include "pixel/clip.h"

#include <algorithm>

#include "pixel/dib_surface.h"

namespace {

// One axis of a rectangle: the near and far edges (top/bottom or left/right).
struct Span {
  int64_t lo, hi;
};

int32_t Narrow(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// floor(a * b / c) for non-negative a, b and positive c.
int64_t MulDiv(int64_t a, int64_t b, int64_t c) { return int64_t((__int128(a) * b) / c); }

// Same-size clip of one axis: dst (already moved by the origin) against clip, src against
// bounds. A reversed src (lo > hi) shows source element lo - 1 at dst.lo; afterwards it is
// returned as an ordinary lo < hi range.
void ClipBlitAxis(Span& dst, Span& src, int64_t clip_lo, int64_t clip_hi, int64_t bounds_lo, int64_t bounds_hi) {
  if (src.lo <= src.hi) {
    int64_t d = std::max({bounds_lo - src.lo, clip_lo - dst.lo, int64_t(0)});
    dst.lo += d, src.lo += d;
    d = std::max({src.hi - bounds_hi, dst.hi - clip_hi, int64_t(0)});
    dst.hi -= d, src.hi -= d;
  } else {
    int64_t d = std::max({src.lo - bounds_hi, clip_lo - dst.lo, int64_t(0)});
    dst.lo += d, src.lo -= d;
    d = std::max({bounds_lo - src.hi, dst.hi - clip_hi, int64_t(0)});
    dst.hi -= d, src.hi += d;
    std::swap(src.lo, src.hi);
  }
}

// Scaled clip of one axis; fills the axis's step and start fraction. False when the axis has
// no size.
bool ClipStretchAxis(Span& dst, Span& src, int64_t clip_lo, int64_t clip_hi, int64_t bounds_lo, int64_t bounds_hi,
                     uint64_t& step, uint32_t& fraction) {
  int64_t dn = dst.hi - dst.lo;
  int64_t sn = src.hi >= src.lo ? src.hi - src.lo : src.lo - src.hi;
  if (dn <= 0 || sn == 0) return false;
  step = uint64_t(((unsigned __int128)(uint64_t(sn)) << 32) / uint64_t(dn));
  fraction = 0;
  // Source elements covered by n destination elements from the first: the whole part of
  // n * step (exact, 128-bit).
  auto advance = [&](int64_t n, bool keep_fraction) {
    unsigned __int128 p = (unsigned __int128)(uint64_t(n)) * step;
    if (keep_fraction) fraction = uint32_t(uint64_t(p));
    return int64_t(p >> 32);
  };
  if (src.lo <= src.hi) {
    if (src.lo < bounds_lo) {
      dst.lo += MulDiv(bounds_lo - src.lo, dn, sn);
      src.lo = bounds_lo;
    }
    if (dst.lo < clip_lo) {
      src.lo += advance(clip_lo - dst.lo, true);
      dst.lo = clip_lo;
    }
    if (src.hi > bounds_hi) {
      dst.hi -= MulDiv(src.hi - bounds_hi, dn, sn) + 1;
      src.hi = bounds_hi;
    }
    if (dst.hi > clip_hi) {
      src.hi -= advance(dst.hi - clip_hi, false);
      dst.hi = clip_hi;
    }
  } else {
    if (src.lo > bounds_hi) {
      dst.lo += MulDiv(src.lo - bounds_hi, dn, sn);
      src.lo = bounds_hi;
    }
    if (dst.hi > clip_hi) {
      src.hi += advance(dst.hi - clip_hi, false);
      dst.hi = clip_hi;
    }
    if (src.hi < bounds_lo) {
      dst.hi -= MulDiv(bounds_lo - src.hi, dn, sn) + 1;
      src.hi = bounds_lo;
    }
    if (dst.lo < clip_lo) {
      src.lo -= advance(clip_lo - dst.lo, true);
      dst.lo = clip_lo;
    }
    std::swap(src.lo, src.hi);
  }
  return true;
}

void Store(Rect* r, const Span& x, const Span& y) {
  r->left = Narrow(x.lo), r->right = Narrow(x.hi), r->top = Narrow(y.lo), r->bottom = Narrow(y.hi);
}

}  // namespace

int DibSurface::ClipRect(Rect* dst) const {
  int64_t top = std::max<int64_t>(int64_t(dst->top) + origin_y_, clip_.top);
  int64_t bottom = std::min<int64_t>(int64_t(dst->bottom) + origin_y_, clip_.bottom);
  int64_t left = std::max<int64_t>(int64_t(dst->left) + origin_x_, clip_.left);
  int64_t right = std::min<int64_t>(int64_t(dst->right) + origin_x_, clip_.right);
  Store(dst, {left, right}, {top, bottom});
  if (top >= bottom) return 0;
  return left < right;
}

int DibSurface::ClipBlit(Rect* dst, Rect* src, const Rect* src_bounds) const {
  Span dy{int64_t(dst->top) + origin_y_, int64_t(dst->bottom) + origin_y_};
  Span dx{int64_t(dst->left) + origin_x_, int64_t(dst->right) + origin_x_};
  Span sy{src->top, src->bottom}, sx{src->left, src->right};
  ClipBlitAxis(dy, sy, clip_.top, clip_.bottom, src_bounds->top, src_bounds->bottom);
  bool rows = dy.lo < dy.hi;
  if (rows) ClipBlitAxis(dx, sx, clip_.left, clip_.right, src_bounds->left, src_bounds->right);
  Store(dst, dx, dy);
  Store(src, sx, sy);
  return rows && dx.lo < dx.hi;
}

int DibSurface::ClipStretch(Rect* dst, Rect* src, const Rect* src_bounds, StretchSteps* steps) const {
  Span dy{int64_t(dst->top) + origin_y_, int64_t(dst->bottom) + origin_y_};
  Span dx{int64_t(dst->left) + origin_x_, int64_t(dst->right) + origin_x_};
  Span sy{src->top, src->bottom}, sx{src->left, src->right};
  *steps = StretchSteps{};
  // Both sizes are tested before either axis is clipped.
  if (dx.hi - dx.lo == 0 || sx.hi == sx.lo || dy.hi - dy.lo == 0 || sy.hi == sy.lo) {
    Store(dst, dx, dy);
    return 0;
  }
  uint64_t ystep = 0, xstep = 0;
  uint32_t yfrac = 0, xfrac = 0;
  bool ok = ClipStretchAxis(dy, sy, clip_.top, clip_.bottom, src_bounds->top, src_bounds->bottom, ystep, yfrac) &&
            dy.lo < dy.hi;
  steps->y_step_low = uint32_t(ystep), steps->y_step_high = uint32_t(ystep >> 32), steps->y_start_fraction = yfrac;
  if (ok) {
    ok = ClipStretchAxis(dx, sx, clip_.left, clip_.right, src_bounds->left, src_bounds->right, xstep, xfrac) &&
         dx.lo < dx.hi;
    steps->x_step_low = uint32_t(xstep), steps->x_step_high = uint32_t(xstep >> 32), steps->x_start_fraction = xfrac;
  }
  Store(dst, dx, dy);
  Store(src, sx, sy);
  return ok;
}

int ClipRectPair(Rect* dst, Rect* src, const Rect* dst_clip, const Rect* src_clip) {
  auto axis = [](Span& d, Span& s, const int32_t* dclip, const int32_t* sclip) {
    int64_t n = std::min(d.hi - d.lo, s.hi - s.lo);
    d.hi = d.lo + n, s.hi = s.lo + n;
    if (dclip) {
      if (d.lo < dclip[0]) s.lo += dclip[0] - d.lo, d.lo = dclip[0];
      if (d.hi > dclip[1]) s.hi -= d.hi - dclip[1], d.hi = dclip[1];
    }
    if (sclip) {
      if (s.lo < sclip[0]) d.lo += sclip[0] - s.lo, s.lo = sclip[0];
      if (s.hi > sclip[1]) d.hi -= s.hi - sclip[1], s.hi = sclip[1];
    }
  };
  Span dy{dst->top, dst->bottom}, sy{src->top, src->bottom};
  Span dx{dst->left, dst->right}, sx{src->left, src->right};
  int32_t dcy[2], scy[2], dcx[2], scx[2];
  if (dst_clip) dcy[0] = dst_clip->top, dcy[1] = dst_clip->bottom, dcx[0] = dst_clip->left, dcx[1] = dst_clip->right;
  if (src_clip) scy[0] = src_clip->top, scy[1] = src_clip->bottom, scx[0] = src_clip->left, scx[1] = src_clip->right;
  axis(dy, sy, dst_clip ? dcy : nullptr, src_clip ? scy : nullptr);
  bool rows = dy.lo < dy.hi;
  if (rows) axis(dx, sx, dst_clip ? dcx : nullptr, src_clip ? scx : nullptr);
  Store(dst, dx, dy);
  Store(src, sx, sy);
  return rows && dx.lo < dx.hi;
}
