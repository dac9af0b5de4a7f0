// Stretch row routines: nearest and bilinear sampling walked with 32.32 fixed-point positions,
// the sample copied or blended into the destination, one pixel per step.
#include "pixel/ops/pixel_math.h"
#include "pixel/ops/row_routines.h"

namespace pixelops {
namespace {

// Stretches a block by stepping a 32.32 source position for each destination pixel, fetching a
// sample there and copying or blending it in. StretchRows offers the block to the AVX2 routine
// first; otherwise its switch, WalkSink and WalkForm turn the run-time sample, sink and form into
// template arguments. The choice is thus made once per block, and Walk's inner loop holds just the
// Sample and Put it needs.
template <StretchSample S, bool Lanes>
inline uint32_t Sample(const uint8_t* row0, ptrdiff_t step, uint64_t sx, uint32_t fx, uint32_t fy,
                       const uint32_t* palette) {
  if constexpr (S == StretchSample::kNearest32) {
    return LoadU32(row0 + 4 * sx);
  } else if constexpr (S == StretchSample::kNearestPalette) {
    return palette[row0[sx]];
  } else {
    // Bilinear sampling reads column sx + 1 and the row one step on even where the fractions are
    // 0, so the caller must keep both inside the source.
    const uint8_t* row1 = row0 + step;
    if constexpr (Lanes && S == StretchSample::kBilinear32Raw)
      return BilinearPairsLanes(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + 4 * sx)),
                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1 + 4 * sx)), fx, fy);
    uint32_t tl, tr, bl, br;
    if constexpr (S == StretchSample::kBilinearPalette) {
      // The palette is applied before interpolating, because a value between two indices is not a
      // colour between their entries.
      tl = palette[row0[sx]], tr = palette[row0[sx + 1]], bl = palette[row1[sx]], br = palette[row1[sx + 1]];
    } else {
      tl = LoadU32(row0 + 4 * sx), tr = LoadU32(row0 + 4 * sx + 4);
      bl = LoadU32(row1 + 4 * sx), br = LoadU32(row1 + 4 * sx + 4);
    }
    // Without this, the colour stored under a fully transparent pixel would bleed into its visible
    // neighbours; kBilinear32Raw interpolates the samples as they are.
    if constexpr (S == StretchSample::kBilinear32) SubstituteTransparent(tl, tr, bl, br);
    if constexpr (Lanes)
      return BilinearPixelLanes(tl, tr, bl, br, fx, fy);
    else
      return BilinearPixel(tl, tr, bl, br, fx, fy);
  }
}

template <StretchSink K, bool Lanes>
inline uint32_t Put(uint32_t d, uint32_t s, const RowArgs& a) {
  if constexpr (K == StretchSink::kCopy) {
    return s;
  } else {
    // kBlend gives each pixel the same weight, from a.alpha. Otherwise the source's alpha goes
    // through a.mul_row first and the result picks the entry in a.weights, which may be
    // DeadZoneWeightTable.
    const WeightEntry& w = K == StretchSink::kBlend ? WeightTable[a.alpha] : a.weights[a.mul_row[s >> 24]];
    if constexpr (Lanes) {
      __m128i wl = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&w));
      return Narrow(BlendLanes<kBlendNormal>(Widen(d), Widen(s), wl));
    } else {
      return BlendPixel<kBlendNormal>(d, s, w.lane[0]);
    }
  }
}

template <StretchSample S, StretchSink K, bool Lanes>
void Walk(const Block& b, const RowArgs& a, const StretchSteps& st) {
  // The high 32 bits of a position are the source column or row, the next 8 the interpolation
  // fraction. An x step of 0x80000000 from 0 visits columns 0, 0, 1, 1 with fractions 0, 128, 0,
  // 128.
  const uint64_t xstep = st.x_step(), ystep = st.y_step();
  uint64_t py = st.y_start_fraction;
  uint8_t* drow = b.dst;
  for (int32_t y = 0; y < b.height; ++y, drow += b.dst_step, py += ystep) {
    const uint8_t* row0 = b.src + ptrdiff_t(py >> 32) * b.src_step;
    const uint32_t fy = uint32_t(py >> 24) & 0xFF;
    // Each row starts again from the same x position, so columns line up down the block.
    uint64_t px = st.x_start_fraction;
    for (int32_t x = 0; x < b.width; ++x, px += xstep) {
      uint32_t s = Sample<S, Lanes>(row0, b.src_step, px >> 32, uint32_t(px >> 24) & 0xFF, fy, a.palette);
      StoreU32(drow + 4 * x, Put<K, Lanes>(LoadU32(drow + 4 * x), s, a));
    }
  }
}

template <StretchSample S, StretchSink K>
void WalkForm(const Block& b, const RowArgs& a, const StretchSteps& st, bool mmx) {
  // Nearest sampling has one form; copying it needs no lanes either.
  if (mmx)
    Walk<S, K, true>(b, a, st);
  else
    Walk<S, K, false>(b, a, st);
}

template <StretchSample S>
void WalkSink(const Block& b, const RowArgs& a, const StretchSteps& st, StretchSink k, bool mmx) {
  switch (k) {
    case StretchSink::kCopy: return WalkForm<S, StretchSink::kCopy>(b, a, st, mmx);
    case StretchSink::kBlend: return WalkForm<S, StretchSink::kBlend>(b, a, st, mmx);
    case StretchSink::kAlphaBlend: return WalkForm<S, StretchSink::kAlphaBlend>(b, a, st, mmx);
  }
}

}  // namespace

void StretchRows(const Block& b, const RowArgs& args, const StretchSteps& steps, StretchSample sample, StretchSink sink,
                 Form form) {
  // The AVX2 routine returns false for the palette samples before touching a pixel, so the walk
  // below can still draw the whole block.
  if (form == Form::kAvx2 && StretchRowsAvx2(b, args, steps, sample, sink)) return;
  const bool mmx = IsMmx(form);
  // A new StretchSample value needs its own case here, or the call would return with nothing
  // drawn.
  switch (sample) {
    case StretchSample::kNearest32: return WalkSink<StretchSample::kNearest32>(b, args, steps, sink, mmx);
    case StretchSample::kNearestPalette: return WalkSink<StretchSample::kNearestPalette>(b, args, steps, sink, mmx);
    case StretchSample::kBilinear32: return WalkSink<StretchSample::kBilinear32>(b, args, steps, sink, mmx);
    case StretchSample::kBilinear32Raw: return WalkSink<StretchSample::kBilinear32Raw>(b, args, steps, sink, mmx);
    case StretchSample::kBilinearPalette: return WalkSink<StretchSample::kBilinearPalette>(b, args, steps, sink, mmx);
  }
}

}  // namespace pixelops
