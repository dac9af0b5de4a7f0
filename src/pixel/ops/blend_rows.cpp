// Same-size row routines of the blends, compositions and fills in the seven modes, plain and in
// MMX lanes, and the mode tables the operations index.
#include <array>
#include <utility>

#include "pixel/ops/pixel_math.h"
#include "pixel/ops/row_routines.h"

namespace pixelops {
namespace {

// Where a routine's source colour and effective alpha come from.
enum class Feed {
  kSrc32Const,  // 32-bit source, constant alpha
  kSrc32Alpha,  // 32-bit source, alpha = mul_row[source alpha]
  kPalette,     // 8-bit source through its colour table, constant alpha
  kColor,       // the colour, constant alpha
  kCoverage,    // the colour, alpha = mul_row[coverage byte]
};

constexpr bool ConstAlpha(Feed f) { return f == Feed::kSrc32Const || f == Feed::kPalette || f == Feed::kColor; }
constexpr bool HasSource(Feed f) { return f != Feed::kColor; }

template <Feed F>
inline uint32_t SourcePixel(const uint8_t* srow, int x, const RowArgs& a) {
  if constexpr (F == Feed::kSrc32Const || F == Feed::kSrc32Alpha)
    return LoadU32(srow + 4 * x);
  else if constexpr (F == Feed::kPalette)
    return a.palette[srow[x]];
  else
    return a.color;
}

template <Feed F>
inline uint32_t EffectiveAlpha(const uint8_t* srow, int x, const RowArgs& a) {
  if constexpr (F == Feed::kSrc32Alpha)
    return a.mul_row[srow[4 * x + 3]];
  else if constexpr (F == Feed::kCoverage)
    return a.mul_row[srow[x]];
  else
    return a.alpha;
}

template <Feed F, class PerRow>
inline void WalkRows(const Block& b, PerRow per_row) {
  uint8_t* drow = b.dst;
  const uint8_t* srow = b.src;
  for (int32_t y = 0; y < b.height; ++y) {
    per_row(drow, srow);
    drow += b.dst_step;
    if constexpr (HasSource(F)) srow += b.src_step;
  }
}

template <uint32_t Mode, Feed F>
void PlainBlendRows(const Block& b, const RowArgs& a) {
  WalkRows<F>(b, [&](uint8_t* drow, const uint8_t* srow) {
    for (int32_t x = 0; x < b.width; ++x) {
      uint32_t s = SourcePixel<F>(srow, x, a);
      uint32_t w = a.weights[EffectiveAlpha<F>(srow, x, a)].lane[0];
      StoreU32(drow + 4 * x, BlendPixel<Mode>(LoadU32(drow + 4 * x), s, w));
    }
  });
}

// Four source pixels from x on.
template <Feed F>
inline __m128i SourceQuad(const uint8_t* srow, int x, const RowArgs& a) {
  if constexpr (F == Feed::kColor || F == Feed::kCoverage) {
    return _mm_set1_epi32(int(a.color));
  } else if constexpr (F == Feed::kPalette) {
    const uint32_t* t = a.palette;
    return _mm_set_epi32(int(t[srow[x + 3]]), int(t[srow[x + 2]]), int(t[srow[x + 1]]), int(t[srow[x]]));
  } else {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(srow + 4 * x));
  }
}

// Calls quad(d, srow, x) for every four pixels of each row; the last one to three go through
// zero-padded copies of their destination and source, so quad always sees four.
template <Feed F, class Quad>
inline void WalkQuads(const Block& b, Quad quad) {
  constexpr size_t kSrcBytes = F == Feed::kSrc32Const || F == Feed::kSrc32Alpha ? 4 : F == Feed::kColor ? 0 : 1;
  WalkRows<F>(b, [&](uint8_t* drow, const uint8_t* srow) {
    int32_t x = 0;
    for (; x + 4 <= b.width; x += 4) {
      auto* p = reinterpret_cast<__m128i*>(drow + 4 * x);
      _mm_storeu_si128(p, quad(_mm_loadu_si128(p), srow, x));
    }
    if (int n = b.width - x; n > 0) {
      alignas(16) uint32_t d[4] = {};
      alignas(16) uint8_t s[16] = {};
      std::memcpy(d, drow + 4 * x, size_t(n) * 4);
      if constexpr (kSrcBytes > 0) std::memcpy(s, srow + kSrcBytes * size_t(x), size_t(n) * kSrcBytes);
      _mm_store_si128(reinterpret_cast<__m128i*>(d), quad(_mm_load_si128(reinterpret_cast<__m128i*>(d)), s, 0));
      std::memcpy(drow + 4 * x, d, size_t(n) * 4);
    }
  });
}

template <uint32_t Mode, Feed F>
void LaneBlendRows(const Block& b, const RowArgs& a) {
  const WeightEntry* wt = a.weights;
  const __m128i wconst = WeightPair(wt[a.alpha], wt[a.alpha]);
  const bool opaque = F == Feed::kSrc32Alpha && a.mul_row == MulTable[255] && wt == WeightTable;
  const bool full = ConstAlpha(F) && wt[a.alpha].lane[0] == 256;
  WalkQuads<F>(b, [&](__m128i d, const uint8_t* srow, int x) {
    __m128i s = SourceQuad<F>(srow, x, a);
    __m128i w01 = wconst, w23 = wconst;
    if constexpr (!ConstAlpha(F)) {
      if (opaque) {
        SpreadWeights(_mm_srli_epi32(s, 24), w01, w23);  // MulTable[255][a] is a
      } else {
        w01 = WeightPair(wt[EffectiveAlpha<F>(srow, x, a)], wt[EffectiveAlpha<F>(srow, x + 1, a)]);
        w23 = WeightPair(wt[EffectiveAlpha<F>(srow, x + 2, a)], wt[EffectiveAlpha<F>(srow, x + 3, a)]);
      }
    }
    if constexpr ((Mode == kBlendAdd || Mode == kBlendSubtract) && ConstAlpha(F)) {
      // Full weight: floor(s * 256 / 256) is s itself.
      if (full) {
        s = _mm_and_si128(s, _mm_set1_epi32(0x00FFFFFF));
        return Mode == kBlendAdd ? _mm_adds_epu8(d, s) : _mm_subs_epu8(d, s);
      }
    }
    return BlendQuad<Mode>(d, s, w01, w23);
  });
}

template <Feed F, size_t... M>
constexpr ModeTable MakeModeTable(std::index_sequence<M...>) {
  return ModeTable{{(M % 2 ? &LaneBlendRows<uint32_t(M / 2), F> : &PlainBlendRows<uint32_t(M / 2), F>)...}};
}
template <Feed F>
constexpr ModeTable kTable = MakeModeTable<F>(std::make_index_sequence<kModeTableSize>());

// ---- compose over destination alpha ----

template <Feed F>
void PlainComposeRows(const Block& b, const RowArgs& a) {
  WalkRows<F>(b, [&](uint8_t* drow, const uint8_t* srow) {
    for (int32_t x = 0; x < b.width; ++x) {
      uint32_t s = SourcePixel<F>(srow, x, a);
      StoreU32(drow + 4 * x, ComposePixel(LoadU32(drow + 4 * x), s, EffectiveAlpha<F>(srow, x, a)));
    }
  });
}

template <Feed F>
void LaneComposeRows(const Block& b, const RowArgs& a) {
  WalkQuads<F>(b, [&](__m128i d, const uint8_t* srow, int x) {
    __m128i s = SourceQuad<F>(srow, x, a);
    uint32_t e[4];
    if constexpr (F == Feed::kCoverage) {
      // Four coverage bytes at once: runs of nothing and of full strokes need no lookups.
      uint32_t four = LoadU32(srow + x);
      if (four == 0)
        e[0] = e[1] = e[2] = e[3] = 0;
      else if (four == 0xFFFFFFFFu)
        e[0] = e[1] = e[2] = e[3] = a.mul_row[255];
      else
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) e[i] = a.mul_row[four >> (8 * i) & 0xFF];
    } else {
#pragma GCC unroll 4
      for (int i = 0; i < 4; ++i) e[i] = EffectiveAlpha<F>(srow, x + i, a);
    }
    // Full strength gives the source colour and alpha 255 whatever the destination.
    if ((e[0] & e[1] & e[2] & e[3]) == 255) return _mm_or_si128(s, _mm_set1_epi32(int(0xFF000000u)));
    // Nothing leaves a destination that has alpha as it is, and gives a transparent one the
    // source colour (its alpha stays 0).
    if ((e[0] | e[1] | e[2] | e[3]) == 0) {
      __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(d, 24), Zero());
      return _mm_or_si128(_mm_andnot_si128(clear, d),
                          _mm_and_si128(clear, _mm_and_si128(s, _mm_set1_epi32(0x00FFFFFF))));
    }
    alignas(16) uint32_t dpx[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(dpx), d);
    // Weight lanes (one 64-bit word a pixel) and alpha bytes gathered in general registers and
    // moved over whole: a wide load of freshly stored lanes would stall.
    uint64_t wq[4];
    uint64_t alphas[2] = {0, 0};
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      uint32_t da = dpx[i] >> 24;
      uint64_t share = OverWeightTable[da][e[i]];
      wq[i] = (share + (share != 0)) * 0x0000000100010001ull;  // WeightTable[share]
      alphas[i / 2] |= uint64_t(OverAlphaTable[da][e[i]]) << (24 + 32 * (i % 2));
    }
    __m128i w01 = _mm_set_epi64x(int64_t(wq[1]), int64_t(wq[0])), w23 = _mm_set_epi64x(int64_t(wq[3]), int64_t(wq[2]));
    __m128i color = _mm_and_si128(BlendQuad<kBlendNormal>(d, s, w01, w23), _mm_set1_epi32(0x00FFFFFF));
    return _mm_or_si128(color, _mm_set_epi64x(int64_t(alphas[1]), int64_t(alphas[0])));
  });
}

}  // namespace

const ModeTable kBlendRoutines = kTable<Feed::kSrc32Const>;
const std::array<RowRoutine, 2> kBlendPaletteRoutines = {&PlainBlendRows<kBlendNormal, Feed::kPalette>,
                                                         &LaneBlendRows<kBlendNormal, Feed::kPalette>};
const ModeTable kAlphaBlendRoutines = kTable<Feed::kSrc32Alpha>;
const ModeTable kColorFillRoutines = kTable<Feed::kColor>;
const ModeTable kCoverageFillRoutines = kTable<Feed::kCoverage>;

const std::array<RowRoutine, 2> kComposeRoutines = {&PlainComposeRows<Feed::kSrc32Const>,
                                                    &LaneComposeRows<Feed::kSrc32Const>};
const std::array<RowRoutine, 2> kAlphaComposeRoutines = {&PlainComposeRows<Feed::kSrc32Alpha>,
                                                         &LaneComposeRows<Feed::kSrc32Alpha>};
const std::array<RowRoutine, 2> kColorComposeRoutines = {&PlainComposeRows<Feed::kColor>,
                                                         &LaneComposeRows<Feed::kColor>};
const std::array<RowRoutine, 2> kCoverageComposeRoutines = {&PlainComposeRows<Feed::kCoverage>,
                                                            &LaneComposeRows<Feed::kCoverage>};

}  // namespace pixelops
