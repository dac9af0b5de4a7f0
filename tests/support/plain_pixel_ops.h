// A small 32-bit PixelOps for tests and benchmarks of the drawing tree while the real
// operations are not linked in: copy, fill, constant-opacity and per-pixel alpha blends,
// clipped like the real ones through the destination's origin and clip. Installed for
// 32-bit surfaces made while a PlainPixelOpsScope lives.
#pragma once

#include <cstring>

#include "draw/pixel/dib_surface.h"
#include "pixelops/pixel_ops.h"

namespace support {

// Draws on 32-bit surfaces with simple per-pixel loops. Copy, Blend and AlphaBlend differ just in
// the row function they give to Walk, which checks the depths, clips both rectangles and calls it
// once per row; the two blends mix their pixels through Mix. FillRect has no source and does its
// own clipping. A result of 1 means drawn or clipped away entirely, 0 means not handled.
// PlainPixelOpsScope owns an instance and keeps it installed for its lifetime.
class PlainPixelOps final : public PixelOps {
 public:
  int Copy(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams*) override {
    return Walk(d, dr, s, sr, [](uint32_t* dp, const uint32_t* sp, int32_t n) { std::memcpy(dp, sp, size_t(n) * 4); });
  }
  int FillRect(DibSurface* d, Rect* dr, DibSurface*, Rect*, const DrawParams* p) override {
    // The loops below run over *dr after this call, so the clipping works on the caller's
    // rectangle in place.
    if (!d->ClipRect(dr)) return 1;
    const uint32_t color = p ? p->color : 0;
    for (int32_t y = dr->top; y < dr->bottom; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(d->view().Row(y));
      for (int32_t x = dr->left; x < dr->right; ++x) row[x] = color;
    }
    return 1;
  }
  // Constant opacity (kDrawOpacity), or a plain copy without it.
  int Blend(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    // Weight 255 makes Mix return the source exactly, which gives the plain copy. Just the low
    // byte of the opacity counts, so 256 acts as 0.
    const uint32_t w = (p && (p->flags & kDrawOpacity)) ? p->opacity & 255 : 255;
    return Walk(d, dr, s, sr, [w](uint32_t* dp, const uint32_t* sp, int32_t n) {
      for (int32_t i = 0; i < n; ++i) dp[i] = Mix(dp[i], sp[i], w);
    });
  }
  // Per-pixel source alpha, times the constant opacity with kDrawOpacity.
  int AlphaBlend(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    const uint32_t o = (p && (p->flags & kDrawOpacity)) ? p->opacity & 255 : 255;
    return Walk(d, dr, s, sr, [o](uint32_t* dp, const uint32_t* sp, int32_t n) {
      // The product of the two alphas is rounded back to 0..255: alpha 128 with opacity 128 gives
      // (16384 + 127) / 255 = 64. Alpha 0 leaves the destination pixel as it was.
      for (int32_t i = 0; i < n; ++i) dp[i] = Mix(dp[i], sp[i], ((sp[i] >> 24) * o + 127) / 255);
    });
  }

  // The operations from here to Negative report 0 and touch neither surface.
  int Blur(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) override { return 0; }
  int MaskCopy(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) override { return 0; }
  int RuleTransition(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) override { return 0; }
  int Compose(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) override { return 0; }
  int AlphaCompose(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) override { return 0; }
  int BlurCoverageFill(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) override { return 0; }
  int MaskFill(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) override { return 0; }
  int ColorFill(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) override { return 0; }
  int CoverageFill(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) override { return 0; }
  int ColorCompose(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) override { return 0; }
  int CoverageCompose(DibSurface*, Rect*, DibSurface*, Rect*, const DrawParams*) override { return 0; }
  int Greyscale(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) override { return 0; }
  int ColorBalance(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) override { return 0; }
  int AdjustHls(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) override { return 0; }
  int Negative(DibSurface*, Rect*, DibSurface*, Point*, const EffectParams*) override { return 0; }

 private:
  // Weight w of 255 for the source, per channel (alpha included).
  static uint32_t Mix(uint32_t d, uint32_t s, uint32_t w) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      uint32_t dc = (d >> shift) & 255, sc = (s >> shift) & 255;
      // Adding 127 rounds to the nearest value: source 200 over 100 at weight 128 gives (25600 +
      // 12700 + 127) / 255 = 150. The result can't exceed 255, so no channel spills into its
      // neighbour.
      out |= ((sc * w + dc * (255 - w) + 127) / 255) << shift;
    }
    return out;
  }

  template <typename Row>
  static int Walk(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, Row row) {
    if (!s || s->bit_depth() != 32 || d->bit_depth() != 32) return 0;
    // The whole source picture, the limit that ClipBlit gets for the source rectangle.
    Rect bounds{0, 0, s->width(), s->height()};
    if (!d->ClipBlit(dr, sr, &bounds)) return 1;
    // The size comes from the clipped destination; the source rectangle gives just its top left
    // corner, so nothing is scaled.
    for (int32_t y = 0; y < dr->bottom - dr->top; ++y) {
      // left is added after the cast, so it counts pixels and not bytes.
      auto* dp = reinterpret_cast<uint32_t*>(d->view().Row(dr->top + y)) + dr->left;
      auto* sp = reinterpret_cast<const uint32_t*>(s->view().Row(sr->top + y)) + sr->left;
      row(dp, sp, dr->right - dr->left);
    }
    return 1;
  }
};

class PlainPixelOpsScope {
 public:
  // The old operations are read before the install replaces them. The 8-bit one is passed back in
  // because InstallPixelOps sets both depths together.
  PlainPixelOpsScope() : old8_(PixelOpsForDepth(8)), old32_(PixelOpsForDepth(32)) { InstallPixelOps(old8_, &ops_); }
  // Runs before ops_ is destroyed. Nested scopes must end in reverse order, or an outer scope's
  // operations would be put back after it is gone.
  ~PlainPixelOpsScope() { InstallPixelOps(old8_, old32_); }
  PlainPixelOpsScope(const PlainPixelOpsScope&) = delete;
  PlainPixelOpsScope& operator=(const PlainPixelOpsScope&) = delete;

 private:
  PixelOps* old8_;
  PixelOps* old32_;
  PlainPixelOps ops_;
};

}  // namespace support
