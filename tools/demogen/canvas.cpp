// The drawing surface: fills through masks and paints, layers, blurs and the 8-bit export.
#include "demogen/canvas.h"

#include <algorithm>
#include <cmath>

namespace demogen {

namespace {

// Values already inside 0..1 pass through unchanged, so it can be applied again without harm.
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

// Bits above the low 24 are ignored. 0xFFC860 becomes 1.0, 0.784 and 0.376.
Color Rgb(uint32_t rgb, float alpha) {
  return Color{float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f,
               alpha};
}

// Alpha is interpolated like the colour channels, on straight values. t is not clamped, so a value
// outside 0..1 runs past a or b.
Color Mix(const Color& a, const Color& b, float t) {
  return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color WithAlpha(const Color& c, float alpha) { return Color{c.r, c.g, c.b, alpha}; }

// Positions before the first stop or after the last take that stop's colour. With no stops at all
// the result is a default Color, which is opaque black.
Color Gradient::At(float t) const {
  if (stops.empty()) return Color{};
  if (t <= stops.front().at) return stops.front().color;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].at) {
      float span = stops[i].at - stops[i - 1].at;
      // With stops at 0.2 and 0.6, t = 0.3 lies a quarter of the way between their colours. Two
      // stops at one position make a hard edge: t exactly there gives the first one's colour,
      // anything above starts from the second.
      return Mix(stops[i - 1].color, stops[i].color, span > 0 ? (t - stops[i - 1].at) / span : 1.0f);
    }
  }
  return stops.back().color;
}

Paint Paint::Linear(float x0, float y0, float x1, float y1, Gradient ramp) {
  Paint p;
  p.kind = Kind::kLinear;
  p.x0 = x0, p.y0 = y0, p.x1 = x1, p.y1 = y1;
  p.ramp = std::move(ramp);
  return p;
}

Paint Paint::Radial(float cx, float cy, float radius, Gradient ramp, float squash) {
  Paint p;
  p.kind = Kind::kRadial;
  p.x0 = cx, p.y0 = cy, p.radius = radius, p.y1 = squash;
  p.ramp = std::move(ramp);
  return p;
}

Color Paint::At(float x, float y) const {
  switch (kind) {
    case Kind::kSolid: return color;
    case Kind::kLinear: {
      float dx = x1 - x0, dy = y1 - y0;
      float len2 = dx * dx + dy * dy;
      // Projects the point onto the line and takes the result as a fraction of its length. From
      // (0, 0) to (0, 600), any point at y = 150 gives 0.25. A line of no length stays at the
      // start of the ramp.
      float t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
      return ramp.At(Clamp01(t));
    }
    case Kind::kRadial: {
      // Dividing by the squash turns a circle into an ellipse: at 0.5, a point 50 below the centre
      // counts as 100 away. Neither the squash nor the radius may be zero.
      float dx = x - x0, dy = (y - y0) / y1;
      return ramp.At(Clamp01(std::sqrt(dx * dx + dy * dy) / radius));
    }
  }
  return color;
}

float Mask::At(int px, int py) const {
  px -= x, py -= y;
  if (px < 0 || py < 0 || px >= width || py >= height) return 0;
  return cover[size_t(py) * width + px];
}

// The result keeps a's rectangle. Parts of it outside b drop to 0 because b.At returns 0 there,
// and partial coverages multiply, so 0.5 and 0.5 leave 0.25.
Mask Intersect(const Mask& a, const Mask& b) {
  Mask out = a;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.cover[size_t(y) * out.width + x] *= b.At(out.x + x, out.y + y);
  return out;
}

// Takes the largest coverage in a square window, first along rows and then down columns, which
// gives the same result as searching the whole square for each pixel. Corners therefore grow
// square, not round.
Mask Spread(const Mask& mask, int radius) {
  Mask out;
  out.x = mask.x - radius, out.y = mask.y - radius;
  out.width = mask.width + 2 * radius, out.height = mask.height + 2 * radius;
  std::vector<float> rows(size_t(out.width) * mask.height, 0.0f);
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      float m = 0;
      // Output column x is source column x - radius, so its window runs from x - 2 * radius to x.
      // With radius 2, output column 5 looks at source columns 1 to 5.
      for (int k = std::max(0, x - 2 * radius); k <= std::min(mask.width - 1, x); ++k)
        m = std::max(m, mask.cover[size_t(y) * mask.width + k]);
      rows[size_t(y) * out.width + x] = m;
    }
  }
  out.cover.assign(size_t(out.width) * out.height, 0.0f);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      float m = 0;
      for (int k = std::max(0, y - 2 * radius); k <= std::min(mask.height - 1, y); ++k)
        m = std::max(m, rows[size_t(k) * out.width + x]);
      out.cover[size_t(y) * out.width + x] = m;
    }
  }
  return out;
}

void FillSoft(Canvas& c, const Mask& mask, const Color& color, float radius, float opacity) {
  // The margin must exceed the reach of Blur, which is three times its box radius, or the halo
  // would be cut off at the local canvas's edge. For radius 10 the box radius is 6, the reach 18
  // and the margin 22.
  const int margin = int(std::ceil(radius * 2)) + 2;
  Canvas local(mask.width + 2 * margin, mask.height + 2 * margin);
  Mask moved = mask;
  moved.x = margin, moved.y = margin;
  local.Fill(moved, color);
  local.Blur(radius);
  c.Draw(local, mask.x - margin, mask.y - margin, opacity);
}

Canvas::Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height * 4, 0.0f) {}

// r, g and b must already be multiplied by a, and d points at four premultiplied floats.
void Canvas::BlendPixel(float* d, float r, float g, float b, float a, Blend blend) {
  switch (blend) {
    case Blend::kOver:
      d[0] = r + d[0] * (1 - a), d[1] = g + d[1] * (1 - a), d[2] = b + d[2] * (1 - a), d[3] = a + d[3] * (1 - a);
      break;
    case Blend::kAdd:
      // Colour is summed and capped at 1 while alpha grows as in kOver, so on a partly transparent
      // canvas the colour can end up above the alpha. ToRgba8 clamps for this.
      d[0] = std::min(d[0] + r, 1.0f), d[1] = std::min(d[1] + g, 1.0f), d[2] = std::min(d[2] + b, 1.0f);
      d[3] = a + d[3] * (1 - a);
      break;
    case Blend::kMultiply: {
      float da = d[3];
      // The second term shows the source where the canvas is transparent, the third keeps the
      // canvas where the source is. With both opaque only the product remains: 0.5 on 0.8 gives
      // 0.4.
      d[0] = r * d[0] + r * (1 - da) + d[0] * (1 - a);
      d[1] = g * d[1] + g * (1 - da) + d[1] * (1 - a);
      d[2] = b * d[2] + b * (1 - da) + d[2] * (1 - a);
      d[3] = a + da * (1 - a);
      break;
    }
    case Blend::kScreen:
      d[0] = r + d[0] - r * d[0], d[1] = g + d[1] - g * d[1], d[2] = b + d[2] - b * d[2];
      d[3] = a + d[3] - a * d[3];
      break;
  }
}

void Canvas::Fill(const Mask& mask, const Paint& paint, float opacity, Blend blend) {
  int x0 = std::max(mask.x, 0), y0 = std::max(mask.y, 0);
  int x1 = std::min(mask.x + mask.width, width_), y1 = std::min(mask.y + mask.height, height_);
  const bool solid = paint.kind == Paint::Kind::kSolid;
  for (int y = y0; y < y1; ++y) {
    const float* cover = &mask.cover[size_t(y - mask.y) * mask.width];
    for (int x = x0; x < x1; ++x) {
      float k = cover[x - mask.x] * opacity;
      if (k <= 0) continue;
      // Paints are sampled at the pixel's centre, hence the half.
      Color c = solid ? paint.color : paint.At(float(x) + 0.5f, float(y) + 0.5f);
      float a = c.a * k;
      BlendPixel(At(x, y), c.r * a, c.g * a, c.b * a, a, blend);
    }
  }
}

void Canvas::FillAll(const Paint& paint, float opacity, Blend blend) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      Color c = paint.At(float(x) + 0.5f, float(y) + 0.5f);
      float a = c.a * opacity;
      BlendPixel(At(x, y), c.r * a, c.g * a, c.b * a, a, blend);
    }
  }
}

void Canvas::Draw(const Canvas& layer, int x, int y, float opacity, Blend blend) {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + layer.width_, width_), y1 = std::min(y + layer.height_, height_);
  for (int py = y0; py < y1; ++py) {
    // The layer is already premultiplied, so opacity has to scale all four channels alike.
    for (int px = x0; px < x1; ++px) {
      const float* s = layer.At(px - x, py - y);
      if (s[3] <= 0 && blend != Blend::kAdd) continue;
      BlendPixel(At(px, py), s[0] * opacity, s[1] * opacity, s[2] * opacity, s[3] * opacity, blend);
    }
  }
}

void Canvas::Tint(const Color& c) {
  for (size_t i = 0; i < pixels_.size(); i += 4) pixels_[i] *= c.r, pixels_[i + 1] *= c.g, pixels_[i + 2] *= c.b;
}

// Visits the whole canvas, not just the mask's rectangle, so that everything outside the mask is
// cleared too.
void Canvas::ClipTo(const Mask& mask) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      float k = mask.At(x, y);
      float* p = At(x, y);
      for (int c = 0; c < 4; ++c) p[c] *= k;
    }
  }
}

void Canvas::Blur(float radius) {
  const int r = int(std::lround(radius / 1.7f));  // three passes of r spread about as far as radius
  // A radius below about 0.85 rounds to no box at all and leaves the canvas as it is.
  if (r < 1) return;
  const float scale = 1.0f / float(2 * r + 1);
  const size_t row = size_t(width_) * 4;
  std::vector<float> out(pixels_.size());
  std::vector<float> sums(row);
  // Each pass goes from pixels_ to out along the rows and back into pixels_ down the columns, so
  // the result ends in pixels_.
  for (int pass = 0; pass < 3; ++pass) {
    // Along the rows: a running sum, edges repeated.
    for (int y = 0; y < height_; ++y) {
      const float* in = &pixels_[y * row];
      float* o = &out[y * row];
      float sum[4] = {0, 0, 0, 0};
      for (int i = -r; i <= r; ++i) {
        const float* p = in + size_t(std::clamp(i, 0, width_ - 1)) * 4;
        for (int c = 0; c < 4; ++c) sum[c] += p[c];
      }
      for (int x = 0; x < width_; ++x) {
        for (int c = 0; c < 4; ++c) o[size_t(x) * 4 + c] = sum[c] * scale;
        // Slides the window one pixel on: the next one enters at x + r + 1 and the oldest leaves
        // at x - r, so the cost doesn't depend on the radius.
        const float* add = in + size_t(std::min(x + r + 1, width_ - 1)) * 4;
        const float* drop = in + size_t(std::max(x - r, 0)) * 4;
        for (int c = 0; c < 4; ++c) sum[c] += add[c] - drop[c];
      }
    }
    // Down the columns, all columns at once, row by row.
    std::fill(sums.begin(), sums.end(), 0.0f);
    for (int i = -r; i <= r; ++i) {
      const float* p = &out[size_t(std::clamp(i, 0, height_ - 1)) * row];
      for (size_t k = 0; k < row; ++k) sums[k] += p[k];
    }
    for (int y = 0; y < height_; ++y) {
      float* o = &pixels_[y * row];
      const float* add = &out[size_t(std::min(y + r + 1, height_ - 1)) * row];
      const float* drop = &out[size_t(std::max(y - r, 0)) * row];
      for (size_t k = 0; k < row; ++k) {
        o[k] = sums[k] * scale;
        sums[k] += add[k] - drop[k];
      }
    }
  }
}

Canvas Canvas::Scaled(int width, int height) const {
  Canvas out(width, height);
  const double sx = double(width_) / width, sy = double(height_) / height;
  for (int y = 0; y < height; ++y) {
    int ya = int(y * sy), yb = std::max(ya + 1, int(std::ceil((y + 1) * sy)));
    for (int x = 0; x < width; ++x) {
      // Source pixels touched only in part count in full, so neighbours can share one: from 800 to
      // 180 wide, output 0 averages columns 0 to 4 and output 1 columns 4 to 8. The max keeps at
      // least one pixel when enlarging.
      int xa = int(x * sx), xb = std::max(xa + 1, int(std::ceil((x + 1) * sx)));
      float sum[4] = {0, 0, 0, 0};
      int n = 0;
      for (int v = ya; v < std::min(yb, height_); ++v) {
        for (int u = xa; u < std::min(xb, width_); ++u, ++n) {
          const float* p = At(u, v);
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      }
      float* d = out.At(x, y);
      for (int c = 0; c < 4; ++c) d[c] = n ? sum[c] / float(n) : 0;
    }
  }
  return out;
}

Canvas Canvas::Crop(int x, int y, int width, int height) const {
  Canvas out(width, height);
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      int sx = px + x, sy = py + y;
      // The rectangle may reach past the canvas; those pixels stay transparent.
      if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) continue;
      std::copy_n(At(sx, sy), 4, out.At(px, py));
    }
  }
  return out;
}

std::vector<uint8_t> Canvas::ToRgba8() const {
  std::vector<uint8_t> out(size_t(width_) * height_ * 4);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const float* p = At(x, y);
      uint8_t* d = &out[(size_t(y) * width_ + x) * 4];
      float a = Clamp01(p[3]);
      int a8 = int(a * 255.0f + 0.5f);
      d[3] = uint8_t(a8);
      for (int c = 0; c < 3; ++c) {
        float v = a > 0 ? Clamp01(p[c] / a) : 0;
        // A pixel whose alpha rounds to 0 is written as all zeros, whatever faint colour it held.
        d[c] = a8 ? uint8_t(std::min(255, int(v * 255.0f + 0.5f))) : 0;
      }
    }
  }
  return out;
}

}  // namespace demogen
