// The plain reference of the generated blitter (see reference.h).
#include "reference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace ref {
namespace {

// Works out in plain integer steps, pixel by pixel, the picture a blit must give. Draw copies the
// destination's pixels, has the destination surface clip both rectangles, then samples the source
// for each remaining pixel and hands it to BlendPixel; neither surface is written. Blend weights
// are 0 or 2..256, so that a shift by 8 divides and alpha 255 yields the source in full.
int Weight(int a) { return a == 0 ? 0 : a + 1; }
int Ch(uint32_t p, int c) { return int(p >> (8 * c) & 0xFF); }
// d + floor((s - d) x w / 256); >> of a negative int rounds toward minus infinity.
int Toward(int d, int s, int w) { return d + (((s - d) * w) >> 8); }
// Nothing is masked here: a channel outside 0..255 would spill into its neighbours.
uint32_t Pack(const int c[4]) {
  return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}
// The lane multiply: q = s x d >> 8, one more from 128 up.
int LaneMul(int s, int d) {
  // The extra one keeps white white: 255 x 255 >> 8 is 254, which becomes 255.
  int q = (s * d) >> 8;
  return q + (q >= 128 ? 1 : 0);
}

// f is a raw fraction of 0..255, not a Weight, so going from 0 toward 255 at f = 255 stops at 254.
uint32_t Mix(uint32_t a, uint32_t b, int f) {
  int c[4];
  for (int i = 0; i < 4; ++i) c[i] = Toward(Ch(a, i), Ch(b, i), f);
  return Pack(c);
}

// A pixel whose alpha is 0 takes the colour of the one it is mixed with.
void TakeColor(uint32_t& a, uint32_t& b) {
  // Copies are needed because both alphas may be 0; the two colours then change places.
  const uint32_t a0 = a, b0 = b;
  if ((a0 >> 24) == 0) a = b0 & 0x00FFFFFF;
  if ((b0 >> 24) == 0) b = a0 & 0x00FFFFFF;
}

}  // namespace

// Rounds to nearest: 100 x 99 / 255 is 38.8 and gives 39.
uint8_t Mul(int a, int v) { return uint8_t((a * v + 127) / 255); }

// The source's share of the composed colour, s / (s + d - s x d) on a 0..1 scale, cut to an
// integer: 128 over 128 gives 170. Over an empty destination the source counts in full, which also
// avoids dividing by zero.
uint8_t OverWeight(int d, int s) {
  if (d == 0) return 255;
  const double k = 1.0 / 255.0;
  double dd = d * k, ss = s * k;
  double q = ss / dd;
  double v = q / ((1.0 - ss) + q);
  double e = 255.0 * v;
  return e >= 255.0 ? 255 : uint8_t(int(e));
}

uint8_t OverAlpha(int d, int s) { return uint8_t(d + (s * (255 - d)) / 255); }

uint32_t GetPixel(const DibSurface& s, int x, int y) {
  uint32_t v;
  std::memcpy(&v, s.view().Row(y) + 4 * x, 4);
  return v;
}

void SetPixel(DibSurface& s, int x, int y, uint32_t v) { std::memcpy(s.view().Row(y) + 4 * x, &v, 4); }

std::vector<uint32_t> Pixels(const DibSurface& s) {
  std::vector<uint32_t> out;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) out.push_back(GetPixel(s, x, y));
  return out;
}

uint32_t BlendPixel(uint32_t s, uint32_t d, uint32_t flags, int op, uint32_t color, uint32_t mask) {
  const uint32_t mode = flags & 7;
  const bool compose = (flags & 0x20) && mode == 0;
  const int sa = int(s >> 24), da = int(d >> 24);
  // Composing without per-pixel alpha applies the opacity twice: 200 becomes 157.
  const int a = flags & 0x800 ? Mul(op, sa) : compose ? Mul(op, op) : op;
  if (flags & 0x80000) {
    // The factors add up to 256, so white stays 255.
    int g = (29 * Ch(s, 0) + 150 * Ch(s, 1) + 77 * Ch(s, 2)) >> 8;
    s = (s & 0xFF000000u) | uint32_t(g) * 0x010101u;
  }
  if (flags & 0x40) {
    int c[4] = {0, 0, 0, sa};
    for (int i = 0; i < 3; ++i) c[i] = Toward(Ch(s, i), Ch(color, i), Weight(int(color >> 24)));
    s = Pack(c);
  }
  int out[4] = {0, 0, 0, da};
  const int w = compose ? Weight(OverWeight(da, a)) : Weight(a);
  for (int i = 0; i < 3; ++i) {
    const int sc = Ch(s, i), dc = Ch(d, i);
    int r = dc;
    switch (mode) {
      case 0: r = Toward(dc, sc, w); break;
      case 1: r = std::min(255, dc + ((sc * w) >> 8)); break;
      case 2: r = std::max(0, dc - ((sc * w) >> 8)); break;
      case 3: r = Toward(dc, LaneMul(sc, dc), w); break;
      case 4: r = Toward(dc, 255 - LaneMul(255 - sc, 255 - dc), w); break;
      case 5: r = Toward(dc, std::max(sc, dc), w); break;
      case 6: r = Toward(dc, std::min(sc, dc), w); break;
      // Mode 7 leaves the destination colour as it is.
      default: break;
    }
    out[i] = r;
  }
  if (compose) out[3] = OverAlpha(da, a);
  uint32_t result = Pack(out);
  // The mask selects single bits, not whole channels.
  if (flags & 0x200) result = (result & mask) | (d & ~mask);
  return result;
}

std::vector<uint32_t> Draw(const DibSurface& dst, const DibSurface& src, Rect d, Rect s, const DrawParams& p) {
  std::vector<uint32_t> out = Pixels(dst);
  uint32_t flags = p.flags;
  const int op = flags & 0x10 ? int(p.opacity) : 255;
  if (op == 0) return out;
  const bool mirrored = s.left > s.right, flipped = s.top > s.bottom;
  const int64_t dw = int64_t(d.right) - d.left, dh = int64_t(d.bottom) - d.top;
  const int64_t sw = std::abs(int64_t(s.right) - s.left), sh = std::abs(int64_t(s.bottom) - s.top);
  const bool scaled = dw != sw || dh != sh;
  Rect bounds{0, 0, src.width(), src.height()};
  StretchSteps steps;
  bool bilinear = false;
  if (!scaled) {
    if (!dst.ClipBlit(&d, &s, &bounds)) return out;
  } else {
    // Bilinear needs two source pixels each way and a destination larger than half the source: 7
    // to 3 fails, as 6 is not above 7.
    bilinear = (flags & 0x2000) && sw >= 2 && sh >= 2 && 2 * dw > sw && 2 * dh > sh;
    if (bilinear) {
      // Gives up the last pixel in reading direction, so that the neighbour sampled beyond each
      // position still lies inside the picture.
      if (mirrored) {
        s.right += 1;
        bounds.left = 1;
      } else {
        s.right -= 1;
        bounds.right -= 1;
      }
      if (flipped) {
        s.bottom += 1;
        bounds.top = 1;
      } else {
        s.bottom -= 1;
        bounds.bottom -= 1;
      }
    }
    if (!dst.ClipStretch(&d, &s, &bounds, &steps)) return out;
  }
  auto sample = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= src.width() || y >= src.height()) {
      ADD_FAILURE() << "sample outside the source at " << x << ", " << y;
      return uint32_t(0);
    }
    return GetPixel(src, x, y);
  };
  for (int j = 0; j < d.bottom - d.top; ++j) {
    for (int i = 0; i < d.right - d.left; ++i) {
      uint32_t sp;
      if (!scaled) {
        // After clipping, right is read as the high edge even when mirrored.
        sp = sample(mirrored ? s.right - 1 - i : s.left + i, flipped ? s.bottom - 1 - j : s.top + j);
      } else {
        // Computed from the index in 128 bits, so the product cannot overflow. The high word is
        // the pixel and the next 8 bits the fraction: 0x180000000 means pixel 1, fraction 128.
        unsigned __int128 xs = steps.x_start_fraction + (unsigned __int128)(i)*steps.x_step();
        unsigned __int128 ys = steps.y_start_fraction + (unsigned __int128)(j)*steps.y_step();
        const int xp = int(xs >> 32), yp = int(ys >> 32);
        const int x = mirrored ? s.right - 1 - xp : s.left + xp;
        const int y = flipped ? s.bottom - 1 - yp : s.top + yp;
        sp = sample(x, y);
        if (bilinear) {
          const int x1 = mirrored ? x - 1 : x + 1, y1 = flipped ? y - 1 : y + 1;
          uint32_t p00 = sp, p01 = sample(x1, y), p10 = sample(x, y1), p11 = sample(x1, y1);
          const int fx = int(uint32_t(xs) >> 24), fy = int(uint32_t(ys) >> 24);
          // Keeps the hidden colour of transparent samples out of the mix; the row results need
          // the same step, since their alpha can be 0 too.
          if (flags & 0x800) TakeColor(p00, p01), TakeColor(p10, p11);
          uint32_t top = Mix(p00, p01, fx), bottom = Mix(p10, p11, fx);
          if (flags & 0x800) TakeColor(top, bottom);
          sp = Mix(top, bottom, fy);
        }
      }
      uint32_t& dp = out[size_t(d.top + j) * size_t(dst.width()) + size_t(d.left + i)];
      dp = BlendPixel(sp, dp, flags, op, p.color, p.channel_mask);
    }
  }
  return out;
}

}  // namespace ref
