// A same-size copy from one part of a surface onto an overlapping part of itself, for either
// pixel size: the result of reading the whole source first.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/rect.h"
#include "pixel/ops/pixel_ops_common.h"

namespace pixelops {

inline bool Overlaps(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Rows are ordered as memmove orders bytes, and rows that trade places through a flip go
// through a saved row. Px is the pixel (uint32_t or uint8_t); the rows of room are static
// (main thread only, like all drawing).
template <class Px>
void CopyWithinSurface(DibSurface* s, const Rect& d, const Rect& src, bool mirrored, bool flipped) {
  static Px row_scratch[kMaxDibDimension];
  static Px saved_row[kMaxDibDimension];
  const int32_t w = d.right - d.left, h = d.bottom - d.top;
  const size_t bytes = size_t(w) * sizeof(Px);
  auto dst_row = [&](int32_t y) { return PixelAddress(s, d.left, y); };
  auto src_row = [&](int32_t y) { return PixelAddress(s, src.left, y); };
  auto store = [](uint8_t* to, int32_t x, Px v) { std::memcpy(to + sizeof(Px) * size_t(x), &v, sizeof(Px)); };
  auto put = [&](uint8_t* to, const uint8_t* from) {
    if (!mirrored) {
      std::memmove(to, from, bytes);
      return;
    }
    std::memcpy(row_scratch, from, bytes);
    for (int32_t x = 0; x < w; ++x) store(to, x, row_scratch[w - 1 - x]);
  };
  if (!flipped) {
    if (d.top > src.top)
      for (int32_t k = h - 1; k >= 0; --k) put(dst_row(d.top + k), src_row(src.top + k));
    else
      for (int32_t k = 0; k < h; ++k) put(dst_row(d.top + k), src_row(src.top + k));
    return;
  }
  auto in_source = [&](int32_t y) { return y >= src.top && y < src.bottom; };
  // Destination rows outside the source first: their sources are all still intact.
  for (int32_t k = 0; k < h; ++k)
    if (!in_source(d.top + k)) put(dst_row(d.top + k), src_row(src.bottom - 1 - k));
  // The rest pair up: row r shows row r2 and r2 shows r.
  for (int32_t k = 0; k < h; ++k) {
    int32_t r = d.top + k, r2 = src.bottom - 1 - k;
    if (!in_source(r) || r > r2) continue;
    if (r == r2) {
      put(dst_row(r), src_row(r));
      continue;
    }
    std::memcpy(saved_row, src_row(r2), bytes);
    put(dst_row(r2), src_row(r));
    uint8_t* to = dst_row(r);
    for (int32_t x = 0; x < w; ++x) store(to, x, saved_row[mirrored ? w - 1 - x : x]);
  }
}

}  // namespace pixelops
