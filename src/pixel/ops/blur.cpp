// The box window walk (a running sum along each row, end columns repeated) and the blurs built on
// it. The window's samples are kept in a small ring, so a blur whose source is its destination
// sees the original pixels, as from a separate surface.
#include "pixel/ops/blur.h"

#include <algorithm>

#include "pixel/dib_surface.h"
#include "pixel/environment.h"
#include "pixel/ops/lane_step.h"
#include "pixel/ops/pixel_ops.h"
#include "pixel/ops/pixel_ops_common.h"

namespace pixelops {

namespace {

constexpr int32_t kMaxWindow = 2 * kMaxBlurRadius + 1;

// Window sums of 32-bit pixels: blue and red in one word, green and alpha in another, 16 bits
// per channel (enough for 257 samples of 255).
struct PixelSum {
  uint32_t br = 0, ga = 0;
  void Add(uint32_t p) { br += p & 0x00FF00FF, ga += p >> 8 & 0x00FF00FF; }
  void Sub(uint32_t p) { br -= p & 0x00FF00FF, ga -= p >> 8 & 0x00FF00FF; }
  template <class Average>
  uint32_t Pixel(Average avg) const {
    return avg(br & 0xFFFF) | avg(ga & 0xFFFF) << 8 | avg(br >> 16) << 16 | avg(ga >> 16) << 24;
  }
};

struct ByteSum {
  uint32_t v = 0;
  void Add(uint8_t p) { v += p; }
  void Sub(uint8_t p) { v -= p; }
};

// One row: row points at the source pixel of output column 0, lo..hi are the source columns that
// exist (relative to it). emit(x, sum) gets the sum of the window around column x. backward walks
// right to left, for a destination that lies to the right of its source in the same row.
template <class Px, class Sum, class Emit>
void BoxRow(const Px* row, int32_t width, int32_t lo, int32_t hi, int32_t r, bool backward, Px* ring, Emit& emit) {
  auto at = [&](int32_t c) { return row[std::clamp(c, lo, hi)]; };
  const int32_t n = 2 * r + 1;
  Sum sum;
  int32_t x = backward ? width - 1 : 0;
  for (int32_t i = 0; i < n; ++i) {
    ring[i] = at(backward ? x + r - i : x - r + i);
    sum.Add(ring[i]);
  }
  int32_t head = 0;  // the sample that leaves next
  for (int32_t k = 0;; ++k) {
    emit(x, sum);
    if (k + 1 == width) break;
    // Read after the write above: the walk direction keeps this column unwritten.
    Px in = at(backward ? x - r - 1 : x + r + 1);
    sum.Sub(ring[head]);
    sum.Add(in);
    ring[head] = in;
    if (++head == n) head = 0;
    x += backward ? -1 : 1;
  }
}

// The clipped rectangles of a blur as row pointers, plus the order that keeps every sample
// original when source and destination are one surface.
struct BoxRows {
  uint8_t* dst;
  int32_t dst_step;
  const uint8_t* src;
  int32_t src_step;
  int32_t width, height;
  int32_t lo, hi, radius;
  bool bottom_up, backward;
};

BoxRows MakeBoxRows(DibSurface* dst, const Rect& dr, DibSurface* src, const Rect& sr, int bytes_dst, int bytes_src,
                    uint32_t radius) {
  const DibView& dv = dst->view();
  const DibView& sv = src->view();
  BoxRows b{};
  b.dst = dv.top_row() + int64_t(dr.top) * dv.row_step() + int64_t(dr.left) * bytes_dst;
  b.dst_step = dv.row_step();
  b.src = sv.top_row() + int64_t(sr.top) * sv.row_step() + int64_t(sr.left) * bytes_src;
  b.src_step = sv.row_step();
  b.width = dr.right - dr.left;
  b.height = dr.bottom - dr.top;
  b.lo = -sr.left;
  b.hi = src->width() - 1 - sr.left;
  b.radius = int32_t(radius);
  if (dst == src) {
    const int32_t dy = dr.top - sr.top, dx = dr.left - sr.left;
    b.bottom_up = dy > 0;
    b.backward = dy == 0 && dx > 0;
  }
  return b;
}

// emit(dst row pointer, x, sum) for every pixel.
template <class DstPx, class Px, class Sum, class Emit>
void WalkRows(const BoxRows& b, Emit emit) {
  Px ring[kMaxWindow];
  for (int32_t k = 0; k < b.height; ++k) {
    const int32_t y = b.bottom_up ? b.height - 1 - k : k;
    auto* d = reinterpret_cast<DstPx*>(b.dst + int64_t(y) * b.dst_step);
    const Px* s = reinterpret_cast<const Px*>(b.src + int64_t(y) * b.src_step);
    auto row_emit = [&](int32_t x, const Sum& sum) { emit(d, x, sum); };
    BoxRow<Px, Sum>(s, b.width, b.lo, b.hi, b.radius, b.backward, ring, row_emit);
  }
}

struct PlainAverage {
  uint32_t k;
  explicit PlainAverage(uint32_t radius) : k(65536 / (2 * radius + 1)) {}
  uint32_t operator()(uint32_t sum) const { return (sum * k + 32768) >> 16; }
};

// 3DNow! has no current processor; its reciprocal is modelled by the single-precision one.
struct Amd3DNowAverage {
  float rcp;
  explicit Amd3DNowAverage(uint32_t radius) : rcp(1.0f / float(2 * radius + 1)) {}
  uint32_t operator()(uint32_t sum) const { return std::min<uint32_t>(uint32_t(float(sum) * rcp), 255); }
};

template <class Average>
void Blur32Rows(const BoxRows& b, Average avg, uint32_t flags, uint32_t opacity) {
  if (flags & kDrawPerPixelWeight) {
    const uint8_t* mul = MulTable[opacity];
    WalkRows<uint32_t, uint32_t, PixelSum>(b, [&](uint32_t* d, int32_t x, const PixelSum& sum) {
      uint32_t p = sum.Pixel(avg);
      d[x] = NormalStep(d[x], p, WeightTable[mul[p >> 24]].lane[0]);
    });
  } else if (opacity == 255 && !(flags & kDrawNoShortcut)) {
    WalkRows<uint32_t, uint32_t, PixelSum>(b,
                                           [&](uint32_t* d, int32_t x, const PixelSum& sum) { d[x] = sum.Pixel(avg); });
  } else {
    const int32_t w = WeightTable[opacity].lane[0];
    WalkRows<uint32_t, uint32_t, PixelSum>(
        b, [&](uint32_t* d, int32_t x, const PixelSum& sum) { d[x] = NormalStep(d[x], sum.Pixel(avg), w); });
  }
}

}  // namespace

uint32_t BoxAverage(uint32_t sum, uint32_t radius) { return PlainAverage(radius)(sum); }
uint32_t BoxAverage3DNow(uint32_t sum, uint32_t radius) { return Amd3DNowAverage(radius)(sum); }

int Blur32(PixelOps& self, DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  // Never write 4-byte pixels into a surface of another depth.
  if (!Is32(dst) || !src || !params) return 0;
  const uint32_t flags = params->flags, radius = params->blur_radius;
  if (radius == 0) {
    return (flags & kDrawPerPixelWeight) ? self.AlphaBlend(dst, dst_rect, src, src_rect, params)
                                         : self.Blend(dst, dst_rect, src, src_rect, params);
  }
  if (radius > kMaxBlurRadius) return 0;
  uint32_t opacity = 0;
  if (!GetOpacity(params, &opacity)) return 0;
  if (opacity == 0) return 1;
  if (SizeDiffers(*dst_rect, *src_rect) || !Is32(src)) return 0;
  if ((flags & kDrawBlendMask) != kBlendNormal) return 0;
  const Rect bounds = SourceBounds(src);
  if (!dst->ClipBlit(dst_rect, src_rect, &bounds)) return 1;
  const BoxRows rows = MakeBoxRows(dst, *dst_rect, src, *src_rect, 4, 4, radius);
  const Environment* env = Environment::Get();
  if (env && env->amd3dnow()) {
    Blur32Rows(rows, Amd3DNowAverage(radius), flags, opacity);
  } else {
    Blur32Rows(rows, PlainAverage(radius), flags, opacity);
  }
  return 1;
}

int BlurCoverageFill32(PixelOps& self, DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                       const DrawParams* params) {
  if (!Is32(dst) || !src || !params) return 0;
  const uint32_t flags = params->flags, radius = params->blur_radius;
  if (radius == 0) {
    return (flags & kDrawPerPixelWeight) ? self.CoverageFill(dst, dst_rect, src, src_rect, params)
                                         : self.ColorFill(dst, dst_rect, src, src_rect, params);
  }
  if (radius > kMaxBlurRadius) return 0;
  if (!Is8(src) || SizeDiffers(*dst_rect, *src_rect)) return 0;
  if (!(flags & kDrawPerPixelWeight) || (flags & kDrawBlendMask) != kBlendNormal) return 0;
  uint32_t opacity = 0;
  if (!GetOpacity(params, &opacity)) return 0;
  if (opacity == 0) return 1;
  const Rect bounds = SourceBounds(src);
  if (!dst->ClipBlit(dst_rect, src_rect, &bounds)) return 1;
  const BoxRows rows = MakeBoxRows(dst, *dst_rect, src, *src_rect, 4, 1, radius);
  const PlainAverage avg(radius);
  const uint8_t* mul = MulTable[opacity];
  const uint32_t color = params->color;
  WalkRows<uint32_t, uint8_t, ByteSum>(rows, [&](uint32_t* d, int32_t x, const ByteSum& sum) {
    d[x] = NormalStep(d[x], color, WeightTable[mul[avg(sum.v)]].lane[0]);
  });
  return 1;
}

int Blur8(PixelOps& self, DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  if (!Is8(dst) || !src || !params) return 0;
  const uint32_t radius = params->blur_radius;
  // A window of one sample is the source itself: the same hand-off as the 32-bit blur.
  if (radius == 0) {
    return (params->flags & kDrawPerPixelWeight) ? self.AlphaBlend(dst, dst_rect, src, src_rect, params)
                                                 : self.Blend(dst, dst_rect, src, src_rect, params);
  }
  if (radius > kMaxBlurRadius) return 0;
  if (!Is8(src) || SizeDiffers(*dst_rect, *src_rect)) return 0;
  const Rect bounds = SourceBounds(src);
  if (!dst->ClipBlit(dst_rect, src_rect, &bounds)) return 1;
  const BoxRows rows = MakeBoxRows(dst, *dst_rect, src, *src_rect, 1, 1, radius);
  const PlainAverage avg(radius);
  WalkRows<uint8_t, uint8_t, ByteSum>(rows,
                                      [&](uint8_t* d, int32_t x, const ByteSum& sum) { d[x] = uint8_t(avg(sum.v)); });
  return 1;
}

}  // namespace pixelops
