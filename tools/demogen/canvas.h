// The pictures' drawing surface: premultiplied floating-point RGBA, with the few ways of
// putting colour on it that the demo's art needs (masks through a paint, layers, blurs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace demogen {

// A straight (not premultiplied) colour, each channel 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with an alpha of 0..1.
Color Rgb(uint32_t rgb, float alpha = 1.0f);
Color Mix(const Color& a, const Color& b, float t);
Color WithAlpha(const Color& c, float alpha);

// A colour ramp: stops at positions 0..1 in increasing order.
struct Gradient {
  struct Stop {
    float at;
    Color color;
  };
  std::vector<Stop> stops;
  Color At(float t) const;
};

// What a mask is filled with: one colour, or a ramp along a line or around a centre.
struct Paint {
  enum class Kind { kSolid, kLinear, kRadial };
  Kind kind = Kind::kSolid;
  Color color;
  Gradient ramp;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // linear: from (x0, y0) to (x1, y1)
  float radius = 1;                      // radial: centre (x0, y0); y1 = vertical squash

  Paint() = default;
  Paint(const Color& c) : color(c) {}  // NOLINT: a colour is a paint
  static Paint Linear(float x0, float y0, float x1, float y1, Gradient ramp);
  static Paint Radial(float cx, float cy, float radius, Gradient ramp, float squash = 1.0f);
  Color At(float x, float y) const;
};

// Coverage 0..1 over a rectangle of a canvas.
struct Mask {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<float> cover;
  float At(int px, int py) const;  // 0 outside
};

// The coverage both masks share.
Mask Intersect(const Mask& a, const Mask& b);
// The mask grown by radius pixels in every direction (outlines around text and shapes).
Mask Spread(const Mask& mask, int radius);

enum class Blend { kOver, kAdd, kMultiply, kScreen };

class Canvas;
// Fills the mask with a colour, blurred by radius, on a canvas just around it (halos and
// shadows).
void FillSoft(Canvas& c, const Mask& mask, const Color& color, float radius, float opacity = 1.0f);

class Canvas {
 public:
  Canvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  float* At(int x, int y) { return &pixels_[(size_t(y) * width_ + x) * 4]; }
  const float* At(int x, int y) const { return &pixels_[(size_t(y) * width_ + x) * 4]; }

  // Puts paint through the mask, opacity on top of the mask's coverage.
  void Fill(const Mask& mask, const Paint& paint, float opacity = 1.0f, Blend blend = Blend::kOver);
  // The whole canvas through a paint.
  void FillAll(const Paint& paint, float opacity = 1.0f, Blend blend = Blend::kOver);
  // Another canvas laid over this one at (x, y).
  void Draw(const Canvas& layer, int x = 0, int y = 0, float opacity = 1.0f, Blend blend = Blend::kOver);
  // Multiplies every colour by c (the light of a scene falling on a figure); alpha stays.
  void Tint(const Color& c);
  // Keeps this canvas only where the mask covers it (alpha times coverage).
  void ClipTo(const Mask& mask);
  // A soft blur: three box passes of the radius, premultiplied so edges stay clean.
  void Blur(float radius);
  // A copy scaled to the given size by area averaging (for thumbnails and small views).
  Canvas Scaled(int width, int height) const;
  // A part of this canvas.
  Canvas Crop(int x, int y, int width, int height) const;

  // 8-bit straight RGBA rows, top row first (no dither: flat rows keep the files small).
  std::vector<uint8_t> ToRgba8() const;

 private:
  void BlendPixel(float* d, float r, float g, float b, float a, Blend blend);

  int width_, height_;
  std::vector<float> pixels_;  // premultiplied r, g, b, a
};

}  // namespace demogen
