// The AVX2 forms of the same-size blends, compositions and colour blends: the MMX routines'
// pixels eight at a time, every table entry computed exactly in the registers. Steps that need
// no arithmetic are taken whole: nothing to draw, full strength, and for the compositions a
// destination that is opaque (its alpha stays 255 and the source's share is one row of the
// over-weight table) or transparent (the result is the source colour with the effective alpha).
#include <array>
#include <utility>

#include "pixel/ops/avx2_lanes.h"
#include "pixel/ops/blend_tables.h"
#include "pixel/ops/row_routines.h"

namespace pixelops {
namespace {

using namespace avx2;

// Where a routine's source colour and effective alpha come from (as in the MMX routines).
enum class Feed {
  kSrc32Const,  // 32-bit source, constant alpha
  kSrc32Alpha,  // 32-bit source, alpha = MulTable[opacity][source alpha]
  kPalette,     // 8-bit source through its colour table, constant alpha
  kColor,       // the colour, constant alpha
  kCoverage,    // the colour, alpha = MulTable[colour alpha][coverage byte]
};

constexpr bool ConstAlpha(Feed f) { return f == Feed::kSrc32Const || f == Feed::kPalette || f == Feed::kColor; }
constexpr bool HasSource(Feed f) { return f != Feed::kColor; }

// What a routine reads besides the pixels, set up once per call.
struct Inputs {
  __m256i color;  // the colour of kColor and kCoverage
  __m256i alpha;  // the constant effective alpha, or the opacity or colour alpha that scales
  bool full;      // alpha is 255: a constant alpha is full strength, a per-pixel one is not scaled
  const int* palette;
};

PIXEL_AVX2_INLINE Inputs MakeInputs(const RowArgs& a) {
  return {Set1(a.color), Set1(a.alpha), a.alpha == 255, reinterpret_cast<const int*>(a.palette)};
}

// Eight colour-table entries, looked up one by one (faster than a gather).
PIXEL_AVX2_INLINE __m256i Entries(const int* palette, const uint8_t* i) {
  return _mm256_setr_epi32(palette[i[0]], palette[i[1]], palette[i[2]], palette[i[3]], palette[i[4]], palette[i[5]],
                           palette[i[6]], palette[i[7]]);
}

// The source pixels at x: eight, or the first n (the other lanes 0).
template <Feed F>
PIXEL_AVX2_INLINE __m256i Source8(const uint8_t* srow, int x, const Inputs& in) {
  if constexpr (F == Feed::kSrc32Const || F == Feed::kSrc32Alpha)
    return Load8(srow + 4 * x);
  else if constexpr (F == Feed::kPalette)
    return Entries(in.palette, srow + x);
  else
    return in.color;
}
template <Feed F>
PIXEL_AVX2_INLINE __m256i SourceFirst(const uint8_t* srow, int x, int n, __m256i lanes, const Inputs& in) {
  if constexpr (F == Feed::kSrc32Const || F == Feed::kSrc32Alpha)
    return LoadFirst(srow + 4 * x, lanes);
  else if constexpr (F == Feed::kPalette)
    return _mm256_i32gather_epi32(in.palette, BytesFirst(srow + x, n), 4);
  else
    return in.color;
}

// The effective alphas of the pixels whose source is s (and coverage bytes cov). Full when the
// opacity or colour alpha is 255: per-pixel alphas are then not scaled (MulTable[255][a] is a).
template <Feed F, bool Full>
PIXEL_AVX2_INLINE __m256i Alpha(__m256i s, __m256i cov, const Inputs& in) {
  if constexpr (ConstAlpha(F)) {
    return in.alpha;
  } else {
    __m256i a = F == Feed::kSrc32Alpha ? _mm256_srli_epi32(s, 24) : cov;
    return Full ? a : Mul(in.alpha, a);
  }
}

// The source widened to lanes (see WidenLo): once per call for a colour.
template <Feed F>
struct WideSource {
  __m256i lo, hi;
  PIXEL_AVX2_INLINE explicit WideSource(const Inputs& in) : lo(WidenLo(in.color)), hi(lo) {}
  PIXEL_AVX2_INLINE WideSource<F> Of(__m256i s) const {
    if constexpr (F == Feed::kColor || F == Feed::kCoverage) {
      return *this;
    } else {
      WideSource<F> w = *this;
      w.lo = WidenLo(s), w.hi = WidenHi(s);
      return w;
    }
  }
};

// The Normal step of eight pixels at eight 32-bit weights.
template <Feed F>
PIXEL_AVX2_INLINE __m256i NormalStep(__m256i d, const WideSource<F>& s, __m256i w) {
  return Narrow(Step(WidenLo(d), s.lo, SpreadLo(w)), Step(WidenHi(d), s.hi, SpreadHi(w)));
}

// ---- blends in the seven modes ----

template <uint32_t Mode, Feed F>
struct BlendKernel {
  static constexpr bool kCompose = false;
  WideSource<F> wide;
  __m256i weight;      // the constant weight lanes
  __m256i keep, put;   // Normal from a colour at a constant weight: d * keep + put
  __m256i full_alpha;  // 255 in every lane

  PIXEL_AVX2_INLINE explicit BlendKernel(const Inputs& in) : wide(in) {
    weight = SpreadLo(Weight(in.alpha));
    keep = _mm256_sub_epi16(_mm256_set1_epi16(256), weight);
    put = _mm256_mullo_epi16(WidenLo(in.color), weight);
    full_alpha = Set1(255);
  }

  // Full: a constant alpha of 255, a weight of 256.
  template <bool Full>
  PIXEL_AVX2_INLINE __m256i Apply(__m256i d, __m256i s, __m256i a) const {
    if constexpr (ConstAlpha(F)) {
      if constexpr (Mode == kBlendNormal) {
        if constexpr (Full) return ColorWithAlphaOf(s, d);
        if constexpr (F == Feed::kColor) {
          // d (256 - w) + c w, with c w the same for every pixel.
          __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(WidenLo(d), keep), put), 8);
          __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(WidenHi(d), keep), put), 8);
          return Narrow(lo, hi);
        }
      } else if constexpr (Mode == kBlendAdd || Mode == kBlendSubtract) {
        // Full weight: floor(s * 256 / 256) is s itself.
        if constexpr (Full) {
          s = _mm256_and_si256(s, Set1(0x00FFFFFF));
          return Mode == kBlendAdd ? _mm256_adds_epu8(d, s) : _mm256_subs_epu8(d, s);
        }
      }
      return Blend<Mode>(d, s, weight, weight);
    } else {
      if constexpr (Mode == kBlendNormal) {
        if (LaneBits(_mm256_cmpeq_epi32(a, full_alpha)) == 0xFF) return ColorWithAlphaOf(s, d);
        return NormalStep(d, wide.Of(s), Weight(a));
      }
      const __m256i w = Weight(a);
      return Blend<Mode>(d, s, SpreadLo(w), SpreadHi(w));
    }
  }
};

// ---- compose over destination alpha ----

// OverWeightTable in the registers. Its entries are the share of a source of alpha s composed
// over a destination of alpha d, 255 s / (s + d (1 - s)) on the 0..255 scale, worked out in
// double steps that leave a few entries one below the integer quotient. The registers divide
// in single precision, exact here since the numerator fits 24 bits; the entries below that are
// found once by comparing the same arithmetic with the table: row 255 (an opaque destination)
// as one bit per column, the few others as a list. If an entry differed otherwise, or there
// were more of them, the compositions would run their MMX routines instead.
struct OverWeightInRegisters {
  uint32_t row255_below[8] = {};   // bit a: OverWeightTable[255][a] is one below the quotient
  uint32_t row255_excess[8] = {};  // bit a: WeightTable[OverWeightTable[255][a]] is a + 1
  static constexpr int kMaxOthers = 8;
  uint32_t others[kMaxOthers] = {};  // d << 8 | s of the other entries one below
  uint32_t others_columns[8] = {};   // bit s: an entry of column s is among them
  int other_count = 0;
  bool usable = true;
};

// The integer quotient as the registers compute it, for d >= 1.
uint32_t FloatQuotient(uint32_t d, uint32_t s) {
  const float num = float(s) * 65025.0f;
  const float den = float(255 * s + d * (255 - s));
  return uint32_t(num / den);
}

const OverWeightInRegisters& OverWeights() {
  static const OverWeightInRegisters w = [] {
    OverWeightInRegisters r;
    for (uint32_t s = 0; s < 256; ++s) r.usable &= OverWeightTable[0][s] == 255;
    for (uint32_t d = 1; d < 256; ++d)
      for (uint32_t s = 0; s < 256; ++s) {
        const uint32_t q = FloatQuotient(d, s), entry = OverWeightTable[d][s];
        if (entry == q) continue;
        if (entry + 1 != q) {
          r.usable = false;
        } else if (d == 255) {
          r.row255_below[s / 32] |= 1u << (s % 32);
        } else if (r.other_count < OverWeightInRegisters::kMaxOthers) {
          r.others[r.other_count++] = d << 8 | s;
          r.others_columns[s / 32] |= 1u << (s % 32);
        } else {
          r.usable = false;
        }
      }
    for (uint32_t a = 0; a < 256; ++a) {
      const uint32_t share = OverWeightTable[255][a];
      if (share + (share != 0) == a + 1) r.row255_excess[a / 32] |= 1u << (a % 32);
      if (share + (share != 0) > a + 1 || share + (share != 0) < a) r.usable = false;
    }
    return r;
  }();
  return w;
}

// Bit v of the 256-bit table in lanes of v (0..255), as 0 or 1.
PIXEL_AVX2_INLINE __m256i BitOf(__m256i table, __m256i v) {
  return _mm256_and_si256(
      _mm256_srlv_epi32(_mm256_permutevar8x32_epi32(table, _mm256_srli_epi32(v, 5)), _mm256_and_si256(v, Set1(31))),
      Set1(1));
}

template <Feed F>
struct ComposeKernel {
  static constexpr bool kCompose = true;
  WideSource<F> wide;
  __m256i below, excess, others_columns, others[OverWeightInRegisters::kMaxOthers];  // see OverWeightInRegisters
  __m256i rgb, alpha_bits, full_alpha;
  int other_count;

  PIXEL_AVX2_INLINE explicit ComposeKernel(const Inputs& in) : wide(in) {
    const OverWeightInRegisters& w = OverWeights();
    below = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w.row255_below));
    excess = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w.row255_excess));
    others_columns = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w.others_columns));
    for (int i = 0; i < OverWeightInRegisters::kMaxOthers; ++i) others[i] = Set1(w.others[i]);
    other_count = w.other_count;
    rgb = Set1(0x00FFFFFF), alpha_bits = Set1(0xFF000000u), full_alpha = Set1(255);
  }

  // OverWeightTable[d][a] for lanes d and a.
  PIXEL_AVX2_INLINE __m256i Share(__m256i d, __m256i a) const {
    const __m256i at = _mm256_or_si256(_mm256_slli_epi32(d, 8), a);
    const __m256 num = _mm256_mul_ps(_mm256_cvtepi32_ps(a), _mm256_set1_ps(65025.0f));
    const __m256i den = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(a, 8), a),
                                         _mm256_mullo_epi16(d, _mm256_sub_epi32(full_alpha, a)));
    __m256i q = _mm256_cvttps_epi32(_mm256_div_ps(num, _mm256_cvtepi32_ps(den)));
    q = _mm256_blendv_epi8(q, full_alpha, _mm256_cmpeq_epi32(d, Zero()));  // row 0, 0 / 0 included
    // Where the table is one below the quotient.
    __m256i off = _mm256_and_si256(BitOf(below, a), _mm256_srli_epi32(_mm256_cmpeq_epi32(d, full_alpha), 31));
    q = _mm256_sub_epi32(q, off);
    // The others are few: compared one by one only when a column has one of them.
    if (AllZero(BitOf(others_columns, a))) return q;
    __m256i listed = Zero();
    for (int i = 0; i < other_count; ++i) listed = _mm256_or_si256(listed, _mm256_cmpeq_epi32(at, others[i]));
    return _mm256_add_epi32(q, listed);
  }

  template <bool Full>
  PIXEL_AVX2_INLINE __m256i Apply(__m256i d, __m256i s, __m256i a) const {
    // An opaque destination keeps alpha 255 and takes the weight of OverWeightTable[255][a]
    // (no arithmetic short cut is needed: a of 0 gives weight 0, a of 255 weight 256).
    if (_mm256_testc_si256(d, alpha_bits)) return NormalStep(d, wide.Of(s), _mm256_add_epi32(a, BitOf(excess, a)));
    // Onto nothing the share is 255: the source colour, and the alpha a.
    if (_mm256_testz_si256(d, alpha_bits)) return _mm256_or_si256(_mm256_and_si256(s, rgb), _mm256_slli_epi32(a, 24));
    // Full strength gives the source colour and alpha 255 whatever the destination.
    if (LaneBits(_mm256_cmpeq_epi32(a, full_alpha)) == 0xFF) return _mm256_or_si256(s, alpha_bits);
    const __m256i da = _mm256_srli_epi32(d, 24);
    // Nothing leaves a destination that has alpha as it is, and gives a transparent one the
    // source colour (its alpha stays 0).
    if (AllZero(a)) return _mm256_blendv_epi8(d, _mm256_and_si256(s, rgb), _mm256_cmpeq_epi32(da, Zero()));
    __m256i color = _mm256_and_si256(NormalStep(d, wide.Of(s), Weight(Share(da, a))), rgb);
    return _mm256_or_si256(color, _mm256_slli_epi32(OverAlpha(da, a), 24));
  }

  // Eight pixels with no coverage at all: only the transparent ones change.
  PIXEL_AVX2_INLINE void Nothing(uint8_t* d8, __m256i s) const {
    const __m256i d = Load8(d8);
    const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(d, alpha_bits), Zero());
    if (!AllZero(clear)) Store8(d8, _mm256_blendv_epi8(d, _mm256_and_si256(s, rgb), clear));
  }
};

// ---- the row walk ----

RowRoutine MmxComposeRoutine(Feed f) {
  switch (f) {
    case Feed::kSrc32Const: return kComposeRoutines[1];
    case Feed::kSrc32Alpha: return kAlphaComposeRoutines[1];
    case Feed::kColor: return kColorComposeRoutines[1];
    default: return kCoverageComposeRoutines[1];
  }
}

template <class Kernel, Feed F, bool Full>
PIXEL_AVX2_INLINE void DrawEight(const Kernel& k, uint8_t* drow, const uint8_t* srow, int32_t x, const Inputs& in) {
  const __m256i s = Source8<F>(srow, x, in);
  const __m256i a = Alpha<F, Full>(s, F == Feed::kCoverage ? Bytes8(srow + x) : Zero(), in);
  if constexpr (!ConstAlpha(F)) {
    if (AllZero(a)) {
      // Nothing to draw; a composition still gives transparent pixels the source colour.
      if constexpr (Kernel::kCompose) k.Nothing(drow + 4 * x, s);
      return;
    }
  }
  Store8(drow + 4 * x, k.template Apply<Full>(Load8(drow + 4 * x), s, a));
}

template <class Kernel, Feed F, bool Full>
// The block by value: the stores through pixel pointers may alias anything, and a copy keeps
// its sizes and steps in registers.
PIXEL_AVX2_INLINE void Walk(const Block b, const Inputs& in) {
  const Kernel k(in);
  uint8_t* drow = b.dst;
  const uint8_t* srow = b.src;
  const int32_t width = b.width;
  const __m256i tail = FirstLanes(width % 8);
  for (int32_t y = 0; y < b.height; ++y, drow += b.dst_step) {
    int32_t x = 0;
    if constexpr (F == Feed::kCoverage) {
      // Text and shapes: long runs without coverage, tested 32 pixels at a time.
      for (; x + 32 <= width; x += 32) {
        if (AllZero(Load8(srow + x))) {
          if constexpr (Kernel::kCompose) {
            // Only transparent destination pixels change; mostly there are none.
            const __m256i lo = _mm256_min_epu8(Load8(drow + 4 * x), Load8(drow + 4 * x + 32));
            const __m256i hi = _mm256_min_epu8(Load8(drow + 4 * x + 64), Load8(drow + 4 * x + 96));
            const __m256i least = _mm256_and_si256(_mm256_min_epu8(lo, hi), k.alpha_bits);
            if (!AllZero(_mm256_cmpeq_epi32(least, Zero())))
              for (int i = 0; i < 32; i += 8) k.Nothing(drow + 4 * (x + i), in.color);
          }
          continue;
        }
        for (int i = 0; i < 32; i += 8) DrawEight<Kernel, F, Full>(k, drow, srow, x + i, in);
      }
    }
    for (; x + 8 <= width; x += 8) DrawEight<Kernel, F, Full>(k, drow, srow, x, in);
    if (const int n = width - x; n > 0) {
      const __m256i s = SourceFirst<F>(srow, x, n, tail, in);
      const __m256i a = Alpha<F, Full>(s, F == Feed::kCoverage ? BytesFirst(srow + x, n) : Zero(), in);
      StoreFirst(drow + 4 * x, tail, k.template Apply<Full>(LoadFirst(drow + 4 * x, tail), s, a));
    }
    if constexpr (HasSource(F)) srow += b.src_step;
  }
}

template <class Kernel, Feed F>
PIXEL_AVX2 void Rows(const Block& b, const RowArgs& args) {
  if constexpr (Kernel::kCompose) {
    if (!OverWeights().usable) return MmxComposeRoutine(F)(b, args);
  }
  const Inputs in = MakeInputs(args);
  if (in.full)
    Walk<Kernel, F, true>(b, in);
  else
    Walk<Kernel, F, false>(b, in);
}

template <Feed F, size_t... M>
constexpr Avx2ModeTable MakeTable(std::index_sequence<M...>) {
  return Avx2ModeTable{{&Rows<BlendKernel<uint32_t(M), F>, F>...}};
}
template <Feed F>
constexpr Avx2ModeTable kTable = MakeTable<F>(std::make_index_sequence<std::tuple_size_v<Avx2ModeTable>>());

}  // namespace

const Avx2ModeTable kBlendRoutinesAvx2 = kTable<Feed::kSrc32Const>;
const RowRoutine kBlendPaletteRoutineAvx2 = &Rows<BlendKernel<kBlendNormal, Feed::kPalette>, Feed::kPalette>;
const Avx2ModeTable kAlphaBlendRoutinesAvx2 = kTable<Feed::kSrc32Alpha>;
const Avx2ModeTable kColorFillRoutinesAvx2 = kTable<Feed::kColor>;
const Avx2ModeTable kCoverageFillRoutinesAvx2 = kTable<Feed::kCoverage>;

const RowRoutine kComposeRoutineAvx2 = &Rows<ComposeKernel<Feed::kSrc32Const>, Feed::kSrc32Const>;
const RowRoutine kAlphaComposeRoutineAvx2 = &Rows<ComposeKernel<Feed::kSrc32Alpha>, Feed::kSrc32Alpha>;
const RowRoutine kColorComposeRoutineAvx2 = &Rows<ComposeKernel<Feed::kColor>, Feed::kColor>;
const RowRoutine kCoverageComposeRoutineAvx2 = &Rows<ComposeKernel<Feed::kCoverage>, Feed::kCoverage>;

}  // namespace pixelops
