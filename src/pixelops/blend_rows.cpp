// Same-size row routines of the blends, compositions and fills in the seven modes, plain and in
// MMX lanes, and the mode tables the operations index.
#include <array>
#include <utility>

#include "pixelops/pixel_math.h"
#include "pixelops/row_routines.h"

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

// True where one alpha serves the whole block, so its weight can be looked up once per call. The
// other two feeds take an alpha from each source pixel or coverage byte.
constexpr bool ConstAlpha(Feed f) { return f == Feed::kSrc32Const || f == Feed::kPalette || f == Feed::kColor; }
constexpr bool HasSource(Feed f) { return f != Feed::kColor; }

template <Feed F>
inline uint32_t SourcePixel(const uint8_t* srow, int x, const RowArgs& a) {
  if constexpr (F == Feed::kSrc32Const || F == Feed::kSrc32Alpha) return LoadU32(srow + 4 * x);
  else if constexpr (F == Feed::kPalette) return a.palette[srow[x]];
  else return a.color;
}

template <Feed F>
inline uint32_t EffectiveAlpha(const uint8_t* srow, int x, uint32_t pixel, const RowArgs& a) {
  // The pixel argument must be the unmodified result of SourcePixel, since its top byte is the
  // alpha. With mul_row at MulTable[128], a source alpha of 100 gives (128 * 100 + 127) / 255 =
  // 50.
  if constexpr (F == Feed::kSrc32Alpha) return a.mul_row[pixel >> 24];
  else if constexpr (F == Feed::kCoverage) return a.mul_row[srow[x]];
  else return a.alpha;
}

template <Feed F, class PerRow>
inline void WalkRows(const Block& b, PerRow per_row) {
  uint8_t* drow = b.dst;
  const uint8_t* srow = b.src;
  for (int32_t y = 0; y < b.height; ++y) {
    per_row(drow, srow);
    drow += b.dst_step;
    // A plain colour fill reads no source, so src_step is left unused and srow stays at b.src.
    // Coverage does count as a source: its rows are mask bytes.
    if constexpr (HasSource(F)) srow += b.src_step;
  }
}

template <uint32_t Mode, Feed F>
void PlainBlendRows(const Block& b, const RowArgs& a) {
  WalkRows<F>(b, [&](uint8_t* drow, const uint8_t* srow) {
    for (int32_t x = 0; x < b.width; ++x) {
      uint32_t s = SourcePixel<F>(srow, x, a);
      // One lane is enough because the B, G and R weights of an entry are equal. In WeightTable
      // alpha 255 weighs 256, alpha 128 weighs 129 and 0 stays 0, so dividing by 256 still reaches
      // the target exactly at full alpha.
      uint32_t w = a.weights[EffectiveAlpha<F>(srow, x, s, a)].lane[0];
      StoreU32(drow + 4 * x, BlendPixel<Mode>(LoadU32(drow + 4 * x), s, w));
    }
  });
}

// Four source pixels from x on (n of them valid).
template <Feed F>
inline __m128i SourceQuad(const uint8_t* srow, int x, int n, const RowArgs& a, uint32_t (&px)[4]) {
  if constexpr (F == Feed::kColor || F == Feed::kCoverage) {
    for (int i = 0; i < 4; ++i) px[i] = a.color;
    return _mm_set1_epi32(int(a.color));
  } else {
    // Only a full quad may be loaded in one go: 16 bytes from a shorter tail would run past the
    // end of the source row.
    if (n == 4 && (F == Feed::kSrc32Const || F == Feed::kSrc32Alpha)) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srow + 4 * x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(px), v);
      return v;
    }
#pragma GCC unroll 4
    // Slots from n on are zero and never touch srow; the caller copies back only n pixels, so
    // their results are dropped.
    for (int i = 0; i < 4; ++i) px[i] = i < n ? SourcePixel<F>(srow, x + i, a) : 0;
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
  }
}

template <uint32_t Mode, Feed F>
void LaneBlendRows(const Block& b, const RowArgs& a) {
  const WeightEntry* wt = a.weights;
  // Looked up for every feed, even those that take alpha per pixel, so a.alpha must be a valid
  // index there too.
  const __m128i wconst = WeightPair(wt[a.alpha], wt[a.alpha]);
  // The tables are recognised by address, not by content; a copy with equal values goes through
  // the look-ups below instead.
  const bool opaque = F == Feed::kSrc32Alpha && a.mul_row == MulTable[255] && wt == WeightTable;
  const bool full = ConstAlpha(F) && wt[a.alpha].lane[0] == 256;
  auto quad = [&](__m128i d, const uint8_t* srow, int x, int n) {
    uint32_t px[4];
    __m128i s = SourceQuad<F>(srow, x, n, a, px);
    __m128i w01 = wconst, w23 = wconst;
    if constexpr (!ConstAlpha(F)) {
      if (opaque) {
        SpreadWeights(_mm_srli_epi32(s, 24), w01, w23);  // MulTable[255][a] is a
      } else {
        uint32_t e[4];
#pragma GCC unroll 4
        // Coverage is read from srow here, so the i < n test keeps a tail from reading mask bytes
        // beyond the row.
        for (int i = 0; i < 4; ++i) e[i] = i < n ? EffectiveAlpha<F>(srow, x + i, px[i], a) : 0;
        w01 = WeightPair(wt[e[0]], wt[e[1]]);
        w23 = WeightPair(wt[e[2]], wt[e[3]]);
      }
    }
    if constexpr ((Mode == kBlendAdd || Mode == kBlendSubtract) && ConstAlpha(F)) {
      // Full weight: floor(s * 256 / 256) is s itself.
      if (full) {
        // Clearing the source's alpha byte makes the saturating add or subtract leave the
        // destination's alpha alone. The saturation does the clamping: 200 + 100 gives 255 and 50
        // - 100 gives 0.
        s = _mm_and_si128(s, _mm_set1_epi32(0x00FFFFFF));
        return Mode == kBlendAdd ? _mm_adds_epu8(d, s) : _mm_subs_epu8(d, s);
      }
    }
    return BlendQuad<Mode>(d, s, w01, w23);
  };
  WalkRows<F>(b, [&](uint8_t* drow, const uint8_t* srow) {
    int32_t x = 0;
    for (; x + 4 <= b.width; x += 4) {
      auto* p = reinterpret_cast<__m128i*>(drow + 4 * x);
      _mm_storeu_si128(p, quad(_mm_loadu_si128(p), srow, x, 4));
    }
    // The last one to three pixels go through a local quad, so nothing past the row's end is read
    // or written. A width of 7 leaves x = 4 and n = 3, and 12 bytes are copied each way.
    if (int n = b.width - x; n > 0) {
      alignas(16) uint32_t d[4] = {};
      std::memcpy(d, drow + 4 * x, size_t(n) * 4);
      _mm_store_si128(reinterpret_cast<__m128i*>(d), quad(_mm_load_si128(reinterpret_cast<__m128i*>(d)), srow, x, n));
      std::memcpy(drow + 4 * x, d, size_t(n) * 4);
    }
  });
}

template <Feed F, size_t... M>
constexpr ModeTable MakeModeTable(std::index_sequence<M...>) {
  // The index is 2 * mode, plus 1 for the lane form: entry 5 is mode 2 in lanes. Whoever picks a
  // routine must use the same layout.
  return ModeTable{
      {(M % 2 ? &LaneBlendRows<uint32_t(M / 2), F> : &PlainBlendRows<uint32_t(M / 2), F>)...}};
}
template <Feed F>
constexpr ModeTable kTable = MakeModeTable<F>(std::make_index_sequence<kModeTableSize>());

// ---- compose over destination alpha ----

template <Feed F>
void PlainComposeRows(const Block& b, const RowArgs& a) {
  WalkRows<F>(b, [&](uint8_t* drow, const uint8_t* srow) {
    for (int32_t x = 0; x < b.width; ++x) {
      uint32_t s = SourcePixel<F>(srow, x, a);
      StoreU32(drow + 4 * x, ComposePixel(LoadU32(drow + 4 * x), s, EffectiveAlpha<F>(srow, x, s, a)));
    }
  });
}

template <Feed F>
void LaneComposeRows(const Block& b, const RowArgs& a) {
  auto quad = [&](__m128i d, const uint8_t* srow, int x, int n) {
    uint32_t px[4];
    __m128i s = SourceQuad<F>(srow, x, n, a, px);
    uint32_t e[4];
#pragma GCC unroll 4
    // Zero alpha in the unused slots keeps a tail out of the full-strength shortcut. The padded
    // destination pixels have alpha 0, which keeps it out of the other one as well, so tails take
    // the general path.
    for (int i = 0; i < 4; ++i) e[i] = i < n ? EffectiveAlpha<F>(srow, x + i, px[i], a) : 0;
    // Full strength gives the source colour and alpha 255 whatever the destination.
    if ((e[0] & e[1] & e[2] & e[3]) == 255) return _mm_or_si128(s, _mm_set1_epi32(int(0xFF000000u)));
    // Nothing over destinations that have alpha leaves them as they are.
    if ((e[0] | e[1] | e[2] | e[3]) == 0 &&
        _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(d, 24), Zero())) == 0)
      return d;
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
      // The multiplier repeats the weight in the three colour lanes and leaves the alpha lane 0. A
      // share of 100 becomes 101, or 0x65, and the word 0x0000006500650065.
      wq[i] = (share + (share != 0)) * 0x0000000100010001ull;  // WeightTable[share]
      // Places each new alpha in the top byte of its pixel: pixel 3 goes into alphas[1], shifted
      // by 56.
      alphas[i / 2] |= uint64_t(OverAlphaTable[da][e[i]]) << (24 + 32 * (i % 2));
    }
    // _mm_set_epi64x takes the high word first, hence the odd pixel before the even one.
    __m128i w01 = _mm_set_epi64x(int64_t(wq[1]), int64_t(wq[0])), w23 = _mm_set_epi64x(int64_t(wq[3]), int64_t(wq[2]));
    // The blend's alpha byte is cleared so that the OR below can put in the composed alpha.
    __m128i colour = _mm_and_si128(BlendQuad<kBlendNormal>(d, s, w01, w23), _mm_set1_epi32(0x00FFFFFF));
    return _mm_or_si128(colour, _mm_set_epi64x(int64_t(alphas[1]), int64_t(alphas[0])));
  };
  WalkRows<F>(b, [&](uint8_t* drow, const uint8_t* srow) {
    int32_t x = 0;
    for (; x + 4 <= b.width; x += 4) {
      auto* p = reinterpret_cast<__m128i*>(drow + 4 * x);
      _mm_storeu_si128(p, quad(_mm_loadu_si128(p), srow, x, 4));
    }
    // Same tail handling as in LaneBlendRows; alignas(16) is required by the aligned load and
    // store.
    if (int n = b.width - x; n > 0) {
      alignas(16) uint32_t d[4] = {};
      std::memcpy(d, drow + 4 * x, size_t(n) * 4);
      _mm_store_si128(reinterpret_cast<__m128i*>(d), quad(_mm_load_si128(reinterpret_cast<__m128i*>(d)), srow, x, n));
      std::memcpy(drow + 4 * x, d, size_t(n) * 4);
    }
  });
}

}  // namespace

const ModeTable kBlendRoutines = kTable<Feed::kSrc32Const>;
// Palette sources exist in Normal mode only, so this pair is indexed by form alone: 0 plain, 1
// lanes.
const std::array<RowRoutine, 2> kBlendPaletteRoutines = {&PlainBlendRows<kBlendNormal, Feed::kPalette>,
                                                         &LaneBlendRows<kBlendNormal, Feed::kPalette>};
const ModeTable kAlphaBlendRoutines = kTable<Feed::kSrc32Alpha>;
const ModeTable kColorFillRoutines = kTable<Feed::kColor>;
const ModeTable kCoverageFillRoutines = kTable<Feed::kCoverage>;

// Constant alpha applies here, so the source's own alpha byte has no influence on the result.
const std::array<RowRoutine, 2> kComposeRoutines = {&PlainComposeRows<Feed::kSrc32Const>,
                                                    &LaneComposeRows<Feed::kSrc32Const>};
const std::array<RowRoutine, 2> kAlphaComposeRoutines = {&PlainComposeRows<Feed::kSrc32Alpha>,
                                                         &LaneComposeRows<Feed::kSrc32Alpha>};
const std::array<RowRoutine, 2> kColorComposeRoutines = {&PlainComposeRows<Feed::kColor>,
                                                         &LaneComposeRows<Feed::kColor>};
const std::array<RowRoutine, 2> kCoverageComposeRoutines = {&PlainComposeRows<Feed::kCoverage>,
                                                            &LaneComposeRows<Feed::kCoverage>};

}  // namespace pixelops
