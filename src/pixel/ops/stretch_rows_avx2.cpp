// The AVX2 forms of the 32-bit stretches, with the pixels of the MMX routines: the positions of
// eight destination pixels walked in 64-bit lanes, their samples read as one run of source
// pixels (enlarging) or one by one, interpolated, and copied or blended eight at a time. A nearest
// copy whose source row repeats copies the row it made before; an enlarging bilinear stretch
// keeps the steps across a source row for the destination rows that read it again.
#include <algorithm>
#include <cstring>

#include "pixel/ops/avx2_lanes.h"
#include "pixel/ops/blend_tables.h"
#include "pixel/ops/row_routines.h"

namespace pixelops {
namespace {

using namespace avx2;

// The 32.32 positions of eight consecutive destination pixels of a row.
struct Positions {
  __m256i lo, hi;  // pixels 0-3 and 4-7, one 64-bit position each
  __m256i step;    // eight steps

  PIXEL_AVX2_INLINE Positions(uint64_t start, uint64_t x_step) {
    // Wrapping like the one-pixel walk's own 64-bit sums.
    lo = _mm256_setr_epi64x(int64_t(start), int64_t(start + x_step), int64_t(start + 2 * x_step),
                            int64_t(start + 3 * x_step));
    hi = _mm256_add_epi64(lo, _mm256_set1_epi64x(int64_t(4 * x_step)));
    step = _mm256_set1_epi64x(int64_t(8 * x_step));
  }
  PIXEL_AVX2_INLINE void Next() { lo = _mm256_add_epi64(lo, step), hi = _mm256_add_epi64(hi, step); }

  // The integer parts (source columns) and the top 8 bits of the fractions, in pixel order.
  PIXEL_AVX2_INLINE __m256i Columns() const {
    const __m256 c = _mm256_shuffle_ps(_mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi), _MM_SHUFFLE(3, 1, 3, 1));
    return _mm256_permute4x64_epi64(_mm256_castps_si256(c), _MM_SHUFFLE(3, 1, 2, 0));
  }
  PIXEL_AVX2_INLINE __m256i Fractions() const {
    const __m256 c = _mm256_shuffle_ps(_mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi), _MM_SHUFFLE(2, 0, 2, 0));
    return _mm256_srli_epi32(_mm256_permute4x64_epi64(_mm256_castps_si256(c), _MM_SHUFFLE(3, 1, 2, 0)), 24);
  }
};

// The source pixels of row at columns, in the lanes that take part.
PIXEL_AVX2_INLINE __m256i Gather(const uint8_t* row, __m256i columns, __m256i lanes) {
  return _mm256_mask_i32gather_epi32(Zero(), reinterpret_cast<const int*>(row), columns, lanes, 4);
}

// A weight in all four lanes of each pixel (interpolation weighs alpha too).
PIXEL_AVX2_INLINE __m256i SpreadAllLo(__m256i w) {
  const __m256i k =
      _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
  return _mm256_shuffle_epi8(w, k);
}
PIXEL_AVX2_INLINE __m256i SpreadAllHi(__m256i w) {
  const __m256i k = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8, 9, 8, 9, 12,
                                     13, 12, 13, 12, 13, 12, 13);
  return _mm256_shuffle_epi8(w, k);
}

PIXEL_AVX2_INLINE __m256i Transparent(__m256i v) {
  return _mm256_cmpeq_epi32(_mm256_and_si256(v, Set1(0xFF000000u)), Zero());
}

// Transparent samples take a neighbour's colour (their alpha stays 0), as the plain routine does.
PIXEL_AVX2_INLINE void SubstituteTransparent(__m256i& tl, __m256i& tr, __m256i& bl, __m256i& br) {
  const __m256i rgb = Set1(0x00FFFFFF);
  if (AllZero(Transparent(_mm256_min_epu8(_mm256_min_epu8(tl, tr), _mm256_min_epu8(bl, br))))) return;  // none is
  const __m256i ztl = Transparent(tl), ztr = Transparent(tr), zbl = Transparent(bl), zbr = Transparent(br);
  // Within each pair; a substituted sample stays transparent, so the masks still hold after.
  __m256i t0 = _mm256_blendv_epi8(tl, _mm256_and_si256(tr, rgb), ztl);
  __m256i t1 = _mm256_blendv_epi8(tr, _mm256_and_si256(tl, rgb), _mm256_andnot_si256(ztl, ztr));
  __m256i b0 = _mm256_blendv_epi8(bl, _mm256_and_si256(br, rgb), zbl);
  __m256i b1 = _mm256_blendv_epi8(br, _mm256_and_si256(bl, rgb), _mm256_andnot_si256(zbl, zbr));
  // Then a wholly transparent pair takes the other pair's colours.
  const __m256i top = _mm256_and_si256(ztl, ztr), bottom = _mm256_andnot_si256(top, _mm256_and_si256(zbl, zbr));
  tl = _mm256_blendv_epi8(t0, _mm256_and_si256(b0, rgb), top);
  tr = _mm256_blendv_epi8(t1, _mm256_and_si256(b1, rgb), top);
  bl = _mm256_blendv_epi8(b0, _mm256_and_si256(t0, rgb), bottom);
  br = _mm256_blendv_epi8(b1, _mm256_and_si256(t1, rgb), bottom);
}

// The steps of a bilinear sample, each floored: across a row, left + (right - left) fx / 256 with
// a weight per pixel, then down, top + (bottom - top) fy / 256 with the row's weight.
PIXEL_AVX2_INLINE __m256i Across(__m256i left, __m256i right, __m256i fx) {
  return Narrow(Step(WidenLo(left), WidenLo(right), SpreadAllLo(fx)),
                Step(WidenHi(left), WidenHi(right), SpreadAllHi(fx)));
}
PIXEL_AVX2_INLINE __m256i Down(__m256i top, __m256i bottom, __m256i fy) {
  return Narrow(Step(WidenLo(top), WidenLo(bottom), fy), Step(WidenHi(top), WidenHi(bottom), fy));
}

// Where the samples of eight pixels can be read as one run of source pixels instead of one by one:
// when the stretch enlarges (eight steps span at most eight source pixels) and the run, with
// the right-hand neighbours of a bilinear sample, ends inside the columns the row reads anyway.
struct Window {
  bool enlarges;
  int64_t last_start;  // the last first column of a run that stays inside
};

// The samples of eight pixels in one source row, and (bilinear) their right-hand neighbours.
template <bool Neighbours>
PIXEL_AVX2_INLINE void Samples(const uint8_t* row, __m256i columns, __m256i lanes, const Window& w, __m256i& left,
                               __m256i& right) {
  if (const int32_t first = _mm256_cvtsi256_si32(columns); w.enlarges && first <= w.last_start) {
    const __m256i at = _mm256_sub_epi32(columns, _mm256_set1_epi32(first));
    const uint8_t* run = row + 4 * int64_t(first);
    left = _mm256_permutevar8x32_epi32(Load8(run), at);
    if constexpr (Neighbours) right = _mm256_permutevar8x32_epi32(Load8(run + 4), at);
  } else {
    // Looked up one by one (faster than a gather) where all eight lanes take part.
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), columns);
    if (LaneBits(lanes) == 0xFF) {
      const int32_t* r = reinterpret_cast<const int32_t*>(row);
      left = _mm256_setr_epi32(r[at[0]], r[at[1]], r[at[2]], r[at[3]], r[at[4]], r[at[5]], r[at[6]], r[at[7]]);
      if constexpr (Neighbours)
        right = _mm256_setr_epi32(r[at[0] + 1], r[at[1] + 1], r[at[2] + 1], r[at[3] + 1], r[at[4] + 1], r[at[5] + 1],
                                  r[at[6] + 1], r[at[7] + 1]);
    } else {
      left = Gather(row, columns, lanes);
      if constexpr (Neighbours) right = Gather(row + 4, columns, lanes);
    }
  }
}

template <StretchSample S>
PIXEL_AVX2_INLINE __m256i Sample(const uint8_t* row0, const uint8_t* row1, const Positions& p, __m256i fy,
                                 __m256i lanes, const Window& w) {
  const __m256i columns = p.Columns();
  __m256i tl, tr, bl, br;
  if constexpr (S == StretchSample::kNearest32) {
    Samples<false>(row0, columns, lanes, w, tl, tr);
    return tl;
  }
  Samples<true>(row0, columns, lanes, w, tl, tr);
  Samples<true>(row1, columns, lanes, w, bl, br);
  if constexpr (S == StretchSample::kBilinear32) SubstituteTransparent(tl, tr, bl, br);
  const __m256i fx = p.Fractions();
  return Down(Across(tl, tr, fx), Across(bl, br, fx), fy);
}

// What becomes of a sample s over the destination d; Scaled when the opacity is below 255.
template <StretchSink K, bool DeadZone, bool Scaled>
struct Sink {
  __m256i opacity, weight;  // the opacity, and for kBlend its weight lanes
  PIXEL_AVX2_INLINE explicit Sink(const RowArgs& a) : opacity(Set1(a.alpha)), weight(SpreadLo(Weight(Set1(a.alpha)))) {}

  // Whether the step draws at all, and what.
  PIXEL_AVX2_INLINE bool Put(__m256i d, __m256i s, __m256i& out) const {
    if constexpr (K == StretchSink::kCopy) {
      out = s;
    } else if constexpr (K == StretchSink::kBlend) {
      out = Narrow(Step(WidenLo(d), WidenLo(s), weight), Step(WidenHi(d), WidenHi(s), weight));
    } else {
      __m256i a = _mm256_srli_epi32(s, 24);
      if constexpr (Scaled) a = Mul(opacity, a);
      const __m256i w = DeadZone ? DeadZoneWeight(a) : Weight(a);
      if (AllZero(w)) return false;
      out = NormalBlend(d, s, w);
    }
    return true;
  }
};

// The block comes by value, as in WalkEnlarging below.
template <StretchSample S, StretchSink K, bool DeadZone, bool Scaled>
PIXEL_AVX2 void Walk(const Block b, const RowArgs& a, const StretchSteps& st, const Window& window) {
  const Sink<K, DeadZone, Scaled> sink(a);
  const uint64_t xstep = st.x_step(), ystep = st.y_step();
  const __m256i all = Set1(~0u), tail = FirstLanes(b.width % 8);
  const int32_t width = b.width;
  const size_t row_bytes = size_t(width) * 4;
  uint64_t py = st.y_start_fraction;
  uint8_t* drow = b.dst;
  const uint8_t* last_row0 = nullptr;
  for (int32_t y = 0; y < b.height; ++y, drow += b.dst_step, py += ystep) {
    const uint8_t* row0 = b.src + ptrdiff_t(py >> 32) * b.src_step;
    if constexpr (K == StretchSink::kCopy && S == StretchSample::kNearest32) {
      // The same source row makes the same destination row.
      if (row0 == last_row0) {
        std::memcpy(drow, drow - b.dst_step, row_bytes);
        continue;
      }
      last_row0 = row0;
    }
    const uint8_t* row1 = row0 + b.src_step;
    const __m256i fy = _mm256_set1_epi16(int16_t((py >> 24) & 0xFF));
    Positions p(st.x_start_fraction, xstep);
    int32_t x = 0;
    for (; x + 8 <= width; x += 8, p.Next()) {
      __m256i out;
      const __m256i s = Sample<S>(row0, row1, p, fy, all, window);
      if (sink.Put(K == StretchSink::kCopy ? Zero() : Load8(drow + 4 * x), s, out)) Store8(drow + 4 * x, out);
    }
    if (x < width) {
      __m256i out;
      const __m256i s = Sample<S>(row0, row1, p, fy, tail, window);
      if (sink.Put(K == StretchSink::kCopy ? Zero() : LoadFirst(drow + 4 * x, tail), s, out))
        StoreFirst(drow + 4 * x, tail, out);
    }
  }
}

// One source row's steps across for the n columns from start, eight at a time (the last step
// whole in out), and for each step whether one of its samples is transparent.
template <bool Marks>
PIXEL_AVX2_INLINE void AcrossRow(const uint8_t* row, uint64_t start, uint64_t xstep, int32_t n, const Window& window,
                                 uint32_t* out, uint8_t* transparent) {
  Positions p(start, xstep);
  for (int32_t x = 0; x < n; x += 8, p.Next()) {
    const __m256i lanes = n - x >= 8 ? Set1(~0u) : FirstLanes(n - x);
    __m256i left, right;
    Samples<true>(row, p.Columns(), lanes, window, left, right);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out + x), Across(left, right, p.Fractions()));
    if constexpr (Marks)
      transparent[x / 8] = !AllZero(_mm256_and_si256(Transparent(_mm256_min_epu8(left, right)), lanes));
  }
}

// An enlarging bilinear stretch reads each source row for several destination rows: the steps
// across a source row are made once per chunk of columns and kept while the rows last. Where
// transparent neighbours are substituted, a step whose samples include a transparent one is
// made whole instead (the substitution reaches across both rows). The block comes by value: the
// stores may alias anything, and a copy keeps its steps in registers.
template <StretchSample S, StretchSink K, bool DeadZone, bool Scaled>
PIXEL_AVX2 void WalkEnlarging(const Block b, const RowArgs& a, const StretchSteps& st, const Window& window) {
  constexpr int32_t kChunk = 512;
  constexpr bool kSubstitutes = S == StretchSample::kBilinear32;
  const Sink<K, DeadZone, Scaled> sink(a);
  const uint64_t xstep = st.x_step(), ystep = st.y_step();
  alignas(32) uint32_t across[2][kChunk];
  uint8_t transparent[2][kChunk / 8] = {};
  for (int32_t x0 = 0; x0 < b.width; x0 += kChunk) {
    const int32_t n = std::min(kChunk, b.width - x0);
    const uint64_t start = st.x_start_fraction + uint64_t(x0) * xstep;
    int top = 0;
    int64_t held = -2;  // the source row whose steps across[top] holds
    uint64_t py = st.y_start_fraction;
    uint8_t* drow = b.dst + 4 * ptrdiff_t(x0);
    for (int32_t y = 0; y < b.height; ++y, drow += b.dst_step, py += ystep) {
      const int64_t r = int64_t(py >> 32);
      const uint8_t* row0 = b.src + ptrdiff_t(r) * b.src_step;
      const uint8_t* row1 = row0 + b.src_step;
      if (r == held + 1) {
        top ^= 1;
        AcrossRow<kSubstitutes>(row1, start, xstep, n, window, across[top ^ 1], transparent[top ^ 1]);
      } else if (r != held) {
        AcrossRow<kSubstitutes>(row0, start, xstep, n, window, across[top], transparent[top]);
        AcrossRow<kSubstitutes>(row1, start, xstep, n, window, across[top ^ 1], transparent[top ^ 1]);
      }
      held = r;
      const __m256i fy = _mm256_set1_epi16(int16_t((py >> 24) & 0xFF));
      Positions p(start, xstep);
      for (int32_t x = 0; x < n; x += 8, p.Next()) {
        const bool whole = n - x >= 8;
        const __m256i lanes = whole ? Set1(~0u) : FirstLanes(n - x);
        __m256i s;
        if (kSubstitutes && (transparent[top][x / 8] | transparent[top ^ 1][x / 8]))
          s = Sample<S>(row0, row1, p, fy, lanes, window);
        else
          s = Down(_mm256_load_si256(reinterpret_cast<const __m256i*>(&across[top][x])),
                   _mm256_load_si256(reinterpret_cast<const __m256i*>(&across[top ^ 1][x])), fy);
        uint8_t* d = drow + 4 * x;
        __m256i out;
        if (whole) {
          if (sink.Put(K == StretchSink::kCopy ? Zero() : Load8(d), s, out)) Store8(d, out);
        } else if (sink.Put(K == StretchSink::kCopy ? Zero() : LoadFirst(d, lanes), s, out)) {
          StoreFirst(d, lanes, out);
        }
      }
    }
  }
}

template <StretchSample S, StretchSink K, bool DeadZone, bool Scaled>
void WalkAny(const Block& b, const RowArgs& a, const StretchSteps& st) {
  const uint64_t xstep = st.x_step();
  // The column of a row's last sample: a run of eight from 7 before it (and their right-hand
  // neighbours) reads nothing the row does not.
  const int64_t last_column = int64_t((st.x_start_fraction + uint64_t(b.width - 1) * xstep) >> 32);
  const Window window{xstep <= (uint64_t(1) << 32), last_column - 7};
  if (S != StretchSample::kNearest32 && window.enlarges)
    WalkEnlarging<S, K, DeadZone, Scaled>(b, a, st, window);
  else
    Walk<S, K, DeadZone, Scaled>(b, a, st, window);
}

template <StretchSample S, StretchSink K>
void WalkSink(const Block& b, const RowArgs& a, const StretchSteps& st) {
  const bool dead_zone = a.weights == DeadZoneWeightTable, scaled = a.alpha != 255;
  if (K != StretchSink::kAlphaBlend) return WalkAny<S, K, false, false>(b, a, st);
  if (dead_zone) return scaled ? WalkAny<S, K, true, true>(b, a, st) : WalkAny<S, K, true, false>(b, a, st);
  return scaled ? WalkAny<S, K, false, true>(b, a, st) : WalkAny<S, K, false, false>(b, a, st);
}

template <StretchSample S>
void WalkSample(const Block& b, const RowArgs& a, const StretchSteps& st, StretchSink k) {
  switch (k) {
    case StretchSink::kCopy: return WalkSink<S, StretchSink::kCopy>(b, a, st);
    case StretchSink::kBlend: return WalkSink<S, StretchSink::kBlend>(b, a, st);
    case StretchSink::kAlphaBlend: return WalkSink<S, StretchSink::kAlphaBlend>(b, a, st);
  }
}

}  // namespace

bool StretchRowsAvx2(const Block& b, const RowArgs& args, const StretchSteps& steps, StretchSample sample,
                     StretchSink sink) {
  switch (sample) {
    case StretchSample::kNearest32: WalkSample<StretchSample::kNearest32>(b, args, steps, sink); return true;
    case StretchSample::kBilinear32: WalkSample<StretchSample::kBilinear32>(b, args, steps, sink); return true;
    case StretchSample::kBilinear32Raw: WalkSample<StretchSample::kBilinear32Raw>(b, args, steps, sink); return true;
    default: return false;  // 8-bit sources keep their MMX routine
  }
}

}  // namespace pixelops
