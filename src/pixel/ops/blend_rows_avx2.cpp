// The AVX2 forms of the same-size blends, compositions and colour blends: the MMX routines'
// pixels eight at a time. Steps that need no arithmetic are taken whole: nothing to draw, full
// strength, and for the compositions a destination that is opaque (its alpha stays 255 and the
// source's share is one row of the over-weight table) or transparent (the result is the source
// colour with the effective alpha).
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

// The source pixels at x: eight, or the first n (the other lanes 0).
template <Feed F>
PIXEL_AVX2_INLINE __m256i Source8(const uint8_t* srow, int x, const Inputs& in) {
  if constexpr (F == Feed::kSrc32Const || F == Feed::kSrc32Alpha)
    return Load8(srow + 4 * x);
  else if constexpr (F == Feed::kPalette)
    return _mm256_i32gather_epi32(in.palette, Bytes8(srow + x), 4);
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

// The effective alphas of the pixels whose source is s (and coverage bytes cov).
template <Feed F>
PIXEL_AVX2_INLINE __m256i Alpha(__m256i s, __m256i cov, const Inputs& in) {
  if constexpr (ConstAlpha(F)) {
    return in.alpha;
  } else {
    __m256i a = F == Feed::kSrc32Alpha ? _mm256_srli_epi32(s, 24) : cov;
    return in.full ? a : Mul(in.alpha, a);  // MulTable[255][a] is a
  }
}

// ---- blends in the seven modes ----

template <uint32_t Mode, Feed F>
struct BlendKernel {
  static constexpr bool kCompose = false;
  __m256i wlo, whi;   // constant weights
  __m256i keep, put;  // Normal from a colour at a constant weight: d * keep + put
  bool full;          // a constant weight of 256

  PIXEL_AVX2_INLINE explicit BlendKernel(const Inputs& in) {
    const __m256i w = Weight(in.alpha);
    wlo = SpreadLo(w), whi = wlo;
    keep = _mm256_sub_epi16(_mm256_set1_epi16(256), wlo);
    put = _mm256_mullo_epi16(WidenLo(in.color), wlo);
    full = ConstAlpha(F) && in.full;
  }

  PIXEL_AVX2_INLINE __m256i Apply(__m256i d, __m256i s, __m256i a) const {
    if constexpr (ConstAlpha(F)) {
      if constexpr (Mode == kBlendNormal) {
        if (full) return ColorWithAlphaOf(s, d);
        if constexpr (F == Feed::kColor) {
          // d (256 - w) + c w, with c w the same for every pixel.
          __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(WidenLo(d), keep), put), 8);
          __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(WidenHi(d), keep), put), 8);
          return Narrow(lo, hi);
        }
      } else if constexpr (Mode == kBlendAdd || Mode == kBlendSubtract) {
        // Full weight: floor(s * 256 / 256) is s itself.
        if (full) {
          s = _mm256_and_si256(s, Set1(0x00FFFFFF));
          return Mode == kBlendAdd ? _mm256_adds_epu8(d, s) : _mm256_subs_epu8(d, s);
        }
      }
      return Blend<Mode>(d, s, wlo, whi);
    } else {
      if constexpr (Mode == kBlendNormal)
        if (LaneBits(_mm256_cmpeq_epi32(a, Set1(255))) == 0xFF) return ColorWithAlphaOf(s, d);
      const __m256i w = Weight(a);
      return Blend<Mode>(d, s, SpreadLo(w), SpreadHi(w));
    }
  }
};

// ---- compose over destination alpha ----

// OverWeightTable row 255 as the bits of the entries one below their column (every other
// entry of the row equals its column), or unusable if the row were otherwise.
struct OpaqueRow {
  uint32_t low[8] = {};
  bool usable = true;
};

const OpaqueRow& OpaqueRowBits() {
  static const OpaqueRow row = [] {
    OpaqueRow r;
    for (uint32_t a = 0; a < 256; ++a) {
      const uint32_t v = OverWeightTable[255][a];
      if (v + 1 == a)
        r.low[a / 32] |= 1u << (a % 32);
      else if (v != a)
        r.usable = false;
    }
    return r;
  }();
  return row;
}

template <Feed F>
struct ComposeKernel {
  static constexpr bool kCompose = true;
  __m256i low;  // OpaqueRow::low
  bool opaque_row;

  PIXEL_AVX2_INLINE explicit ComposeKernel(const Inputs&) {
    const OpaqueRow& r = OpaqueRowBits();
    low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.low));
    opaque_row = r.usable;
  }

  PIXEL_AVX2_INLINE __m256i Apply(__m256i d, __m256i s, __m256i a) const {
    const __m256i rgb = Set1(0x00FFFFFF);
    // Full strength gives the source colour and alpha 255 whatever the destination.
    if (LaneBits(_mm256_cmpeq_epi32(a, Set1(255))) == 0xFF) return _mm256_or_si256(s, Set1(0xFF000000u));
    const __m256i da = _mm256_srli_epi32(d, 24);
    // Nothing leaves a destination that has alpha as it is, and gives a transparent one the
    // source colour (its alpha stays 0).
    if (AllZero(a)) return _mm256_blendv_epi8(d, _mm256_and_si256(s, rgb), _mm256_cmpeq_epi32(da, Zero()));
    if (opaque_row && LaneBits(_mm256_cmpeq_epi32(da, Set1(255))) == 0xFF) {
      // OverWeightTable[255][a]; the alpha stays 255.
      __m256i bit =
          _mm256_srlv_epi32(_mm256_permutevar8x32_epi32(low, _mm256_srli_epi32(a, 5)), _mm256_and_si256(a, Set1(31)));
      return NormalBlend(d, s, Weight(_mm256_sub_epi32(a, _mm256_and_si256(bit, Set1(1)))));
    }
    // Onto nothing the share is 255: the source colour, and the alpha a.
    if (AllZero(da)) return _mm256_or_si256(_mm256_and_si256(s, rgb), _mm256_slli_epi32(a, 24));
    __m256i share = GatherBytes(&OverWeightTable[0][0], _mm256_or_si256(_mm256_slli_epi32(da, 8), a));
    __m256i color = _mm256_and_si256(NormalBlend(d, s, Weight(share)), rgb);
    return _mm256_or_si256(color, _mm256_slli_epi32(OverAlpha(da, a), 24));
  }
};

// ---- the row walk ----

template <class Kernel, Feed F>
PIXEL_AVX2 void Rows(const Block& b, const RowArgs& args) {
  const Inputs in = MakeInputs(args);
  const Kernel k(in);
  uint8_t* drow = b.dst;
  const uint8_t* srow = b.src;
  const int32_t width = b.width;
  const __m256i tail = FirstLanes(width % 8);
  for (int32_t y = 0; y < b.height; ++y, drow += b.dst_step) {
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
      const __m256i s = Source8<F>(srow, x, in);
      const __m256i a = Alpha<F>(s, F == Feed::kCoverage ? Bytes8(srow + x) : Zero(), in);
      if constexpr (!ConstAlpha(F)) {
        if (AllZero(a)) {
          if constexpr (!Kernel::kCompose) continue;
          // Only transparent destination pixels change: they take the source colour.
          const __m256i d = Load8(drow + 4 * x);
          const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(d, Set1(0xFF000000u)), Zero());
          if (!AllZero(clear))
            Store8(drow + 4 * x, _mm256_blendv_epi8(d, _mm256_and_si256(s, Set1(0x00FFFFFF)), clear));
          continue;
        }
      }
      Store8(drow + 4 * x, k.Apply(Load8(drow + 4 * x), s, a));
    }
    if (const int n = width - x; n > 0) {
      const __m256i s = SourceFirst<F>(srow, x, n, tail, in);
      const __m256i a = Alpha<F>(s, F == Feed::kCoverage ? BytesFirst(srow + x, n) : Zero(), in);
      StoreFirst(drow + 4 * x, tail, k.Apply(LoadFirst(drow + 4 * x, tail), s, a));
    }
    if constexpr (HasSource(F)) srow += b.src_step;
  }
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
