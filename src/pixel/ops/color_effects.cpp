// The colour effects: the common frame (clipping, strength, the step from the source toward its
// recoloured version) and the plain and MMX-lane row routines of each effect.
#include "pixel/ops/color_effects.h"

#include <algorithm>

#include "pixel/dib_surface.h"
#include "pixel/dib_view.h"
#include "pixel/ops/lane_step.h"
#include "pixel/ops/pixel_ops_common.h"

namespace pixelops {

namespace {

// The clipped job PrepareEffect hands to PlainRows or MmxRows. The skips count bytes from the end
// of one row's clipped pixels to the start of the next row's; strength is 0..255, so it can index
// WeightTable directly.
struct EffectRows {
  uint32_t* dst;
  intptr_t dst_skip;
  const uint32_t* src;
  intptr_t src_skip;
  int32_t width, height;
  uint32_t strength;
};

// Every pixel s becomes s moved toward effect(s) by the strength's weight, keeping s's alpha.
template <class Effect>
void PlainRows(const EffectRows& r, Effect effect) {
  const int32_t w = WeightTable[r.strength].lane[0];
  uint32_t* d = r.dst;
  const uint32_t* s = r.src;
  for (int32_t y = 0; y < r.height; ++y) {
    // The step starts from s[x], not d[x], so the destination's old pixels never show through.
    // Each pixel is read before its own store, which lets source and destination be the same area.
    // The top byte effect returns doesn't matter, since alpha is kept from s.
    for (int32_t x = 0; x < r.width; ++x) d[x] = NormalStep(s[x], effect(s[x]), w);
    d = Advance(d + r.width, r.dst_skip);
    s = Advance(s + r.width, r.src_skip);
  }
}

// effect(pixels) works on two pixels in the low 64 bits, a last odd one alone.
template <class Effect>
void MmxRows(const EffectRows& r, Effect effect) {
  const __m128i w1 = WeightLanes(r.strength);
  // One pixel's four weights repeated, so both pixels of a pair move by the same strength.
  const __m128i w2 = _mm_unpacklo_epi64(w1, w1);
  uint32_t* d = r.dst;
  const uint32_t* s = r.src;
  for (int32_t y = 0; y < r.height; ++y) {
    int32_t x = 0;
    // Pairs only while two pixels remain: a width of 5 takes 0-1 and 2-3 here and leaves 4 to the
    // single load and store below, which keeps the walk inside the row.
    for (; x + 1 < r.width; x += 2) {
      __m128i p = Load2(s + x);
      Store2(d + x, NormalStep2(p, effect(p), w2));
    }
    if (x < r.width) {
      __m128i p = Load1(s + x);
      Store1(d + x, NormalStep2(p, effect(p), w1));
    }
    d = Advance(d + r.width, r.dst_skip);
    s = Advance(s + r.width, r.src_skip);
  }
}

__m128i WidenPair(__m128i p) { return _mm_unpacklo_epi8(p, _mm_setzero_si128()); }

// Clips the destination rectangle and the same-sized source area at src_pos to their surfaces
// (64-bit, so no position can wrap). False when nothing is left or the source is not 32-bit.
bool PrepareEffect(DibSurface* dst, const Rect* dst_rect, DibSurface* src, const Point* src_pos,
                   const EffectParams* params, EffectRows* rows) {
  if (!dst || !dst_rect || !src || !src_pos || !params) return false;
  if (!Is32(dst) || !Is32(src)) return false;
  int64_t dl = dst_rect->left, dt = dst_rect->top, sl = src_pos->x, st = src_pos->y;
  int64_t w = int64_t(dst_rect->right) - dl, h = int64_t(dst_rect->bottom) - dt;
  // One trim serves both surfaces, so the pixels stay paired. With a destination left of -5 and a
  // source x of -2 the trim is 5: the columns become 0 and 3, and the width shrinks by 5.
  const int64_t trim_l = std::max<int64_t>({0, -dl, -sl}), trim_t = std::max<int64_t>({0, -dt, -st});
  dl += trim_l, sl += trim_l, w -= trim_l;
  dt += trim_t, st += trim_t, h -= trim_t;
  w = std::min({w, int64_t(dst->width()) - dl, int64_t(src->width()) - sl});
  h = std::min({h, int64_t(dst->height()) - dt, int64_t(src->height()) - st});
  // Has to precede the pointers: only a positive size proves that both corners lie inside their
  // surfaces and that the casts to int32_t below lose nothing.
  if (w <= 0 || h <= 0) return false;
  const DibView& dv = dst->view();
  const DibView& sv = src->view();
  rows->dst = PixelAt<uint32_t>(dv.top_row(), dv.row_step(), int32_t(dl), int32_t(dt));
  rows->src = PixelAt<uint32_t>(sv.top_row(), sv.row_step(), int32_t(sl), int32_t(st));
  rows->dst_skip = intptr_t(dv.row_step()) - intptr_t(w) * 4;
  rows->src_skip = intptr_t(sv.row_step()) - intptr_t(w) * 4;
  rows->width = int32_t(w);
  rows->height = int32_t(h);
  // Without the flag the effect runs at full strength, whatever params->strength holds.
  rows->strength = (params->flags & kEffectStrengthGiven) ? std::min<uint32_t>(params->strength, 255) : 255;
  return true;
}

uint32_t Channel(uint32_t p, int shift) { return p >> shift & 0xFF; }

// The value of one channel at hue x (0..359) between m1 and m2; 34953 / 2^21 stands for 1/60.
int32_t HueValue(int32_t x, int32_t m1, int32_t m2) {
  // The factor is rounded up so that exact quotients don't truncate one short: x of 40 over a span
  // of 30 gives 20, where 34952 would give 19.
  if (x < 60) return m1 + int32_t((int64_t(x) * (m2 - m1) * 34953) >> 21);
  if (x < 180) return m2;
  if (x < 240) return m1 + int32_t((int64_t(240 - x) * (m2 - m1) * 34953) >> 21);
  return m1;
}

}  // namespace

uint32_t RgbToHls(uint32_t pixel) {
  const int32_t r = int32_t(Channel(pixel, 16)), g = int32_t(Channel(pixel, 8)), b = int32_t(Channel(pixel, 0));
  const int32_t max = std::max({r, g, b}), min = std::min({r, g, b});
  const int32_t l = (max + min) / 2;
  // Greys get hue 0 and saturation 0, and leave before the divisions by delta.
  if (max == min) return uint32_t(l) << 8;
  const int32_t delta = max - min;
  // Neither divisor can be 0: the first is at least 1 because max > min, the second at least 2.
  // The quotient stays within 0..255, so it fits the low byte.
  const int32_t s = delta * 255 / (l < 128 ? max + min : 511 - (max + min));
  int32_t h;
  if (r == max) {
    // The fraction runs from -60 to 60; the added 360 keeps h positive for the single wrap below.
    // 0xFF8000 has delta 255, so h = 30 + 360, wrapped to 30, and the packed result is 0x1E7FFF.
    h = (g - b) * 60 / delta + 360;
  } else if (g == max) {
    h = (b - r) * 60 / delta + 480;
  } else {
    h = (r - g) * 60 / delta + 600;
  }
  if (h >= 360) h -= 360;
  return uint32_t(h) << 16 | uint32_t(l) << 8 | uint32_t(s);
}

uint32_t HlsToRgb(uint32_t hls) {
  // The hue has to be 0..359 already, as the wraps below correct by one turn at most.
  const int32_t h = int32_t(hls >> 16), l = int32_t(hls >> 8 & 0xFF), s = int32_t(hls & 0xFF);
  // 32897 / 2^23 stands for 1/255.
  const int32_t m2 = l < 128 ? int32_t((int64_t(s + 255) * l * 32897) >> 23) : s + l - (l * s + 127) / 255;
  // m1 and m2 both stay within 0..255, so the packed channels can't overlap. Saturation 0 makes
  // both equal to l, a grey at any hue.
  const int32_t m1 = 2 * l - m2;
  const int32_t hr = h + 120 >= 360 ? h + 120 - 360 : h + 120;
  const int32_t hb = h < 120 ? h - 120 + 360 : h - 120;
  // HueValue is green's curve; red reads it 120 degrees ahead and blue 120 behind. Truncation
  // makes the round trip inexact: 0x1E7FFF comes back as 0xFE7F00, not 0xFF8000.
  return uint32_t(HueValue(hr, m1, m2)) << 16 | uint32_t(HueValue(h, m1, m2)) << 8 | uint32_t(HueValue(hb, m1, m2));
}

int Greyscale32(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos, const EffectParams* params) {
  EffectRows rows;
  // Null arguments, a wrong depth and an empty clip all end here with 1, so the result doesn't
  // tell whether anything was drawn.
  if (!PrepareEffect(dst, dst_rect, src, src_pos, params, &rows)) return 1;
  if (UseMmx()) {
    // (29 B + 150 G + 77 R) >> 8 from three 16-bit lane products, spread over B, G and R.
    const __m128i weights = _mm_setr_epi16(29, 150, 77, 0, 29, 150, 77, 0);
    MmxRows(rows, [&](__m128i p) {
      // Each pixel yields two 32-bit sums, 29 B + 150 G and 77 R; the next line adds the second to
      // the first. The weights total 256, so white stays 255.
      __m128i m = _mm_madd_epi16(WidenPair(p), weights);
      __m128i v = _mm_srli_epi32(_mm_add_epi32(m, _mm_srli_epi64(m, 32)), 8);
      __m128i v16 = _mm_packs_epi32(_mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 0, 0)), _mm_setzero_si128());
      // Copies each pixel's grey over its four lanes, the first pixel in the low half and the
      // second in the high half, ready for the pack to bytes.
      v16 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_unpacklo_epi64(v16, v16), _MM_SHUFFLE(0, 0, 0, 0)),
                                _MM_SHUFFLE(2, 2, 2, 2));
      return _mm_packus_epi16(v16, v16);
    });
  } else {
    PlainRows(rows, [](uint32_t p) {
      return uint32_t(Luma(uint8_t(Channel(p, 0)), uint8_t(Channel(p, 8)), uint8_t(Channel(p, 16)))) * 0x010101u;
    });
  }
  return 1;
}

int ColorBalance32(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos, const EffectParams* params) {
  EffectRows rows;
  if (!PrepareEffect(dst, dst_rect, src, src_pos, params, &rows)) return 1;
  // Gains above 257 or offsets outside -768..512 would leave the clamp table and part the plain
  // and MMX results, so they are held there.
  auto gain = [](uint32_t word) { return std::min<int32_t>(int32_t(word & 0xFFFF), 257); };
  auto offset = [](uint32_t word) { return std::clamp<int32_t>(int16_t(uint16_t(word & 0xFFFF)), -768, 512); };
  // Gains are fixed point with 128 as one. Words run blue, green, red from the low half of the
  // first parameter; the offsets are laid out alike but signed.
  const int32_t gb = gain(params->param[0]), gg = gain(params->param[0] >> 16), gr = gain(params->param[1]);
  const int32_t ob = offset(params->param[2]), og = offset(params->param[2] >> 16), orr = offset(params->param[3]);
  if (UseMmx()) {
    const __m128i gains =
        _mm_setr_epi16(int16_t(gb), int16_t(gg), int16_t(gr), 0, int16_t(gb), int16_t(gg), int16_t(gr), 0);
    const __m128i offsets =
        _mm_setr_epi16(int16_t(ob), int16_t(og), int16_t(orr), 0, int16_t(ob), int16_t(og), int16_t(orr), 0);
    MmxRows(rows, [&](__m128i p) {
      // At the gain limit 255 * 257 = 65535 just fills an unsigned lane, hence the logical shift.
      // A channel of 200 at gain 192 gives 38400 >> 7 = 300; an offset of -20 makes 280, which the
      // pack saturates to 255.
      __m128i e = _mm_adds_epi16(_mm_srli_epi16(_mm_mullo_epi16(WidenPair(p), gains), 7), offsets);
      return _mm_packus_epi16(e, e);
    });
  } else {
    PlainRows(rows, [&](uint32_t p) {
      auto c = [&](int shift, int32_t g, int32_t o) {
        return uint32_t(ClampByte(int32_t((Channel(p, shift) * uint32_t(g)) >> 7) + o)) << shift;
      };
      return c(0, gb, ob) | c(8, gg, og) | c(16, gr, orr);
    });
  }
  return 1;
}

int AdjustHls32(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos, const EffectParams* params) {
  EffectRows rows;
  if (!PrepareEffect(dst, dst_rect, src, src_pos, params, &rows)) return 1;
  int32_t hue = int32_t(params->param[0]) % 360;
  // The remainder keeps the sign of the parameter: -30 becomes 330. With both hues below 360, the
  // one subtraction in the loop is enough.
  if (hue < 0) hue += 360;
  // Changes beyond +-768 would leave the clamp table; they saturate there anyway.
  const int32_t saturation = std::clamp<int32_t>(int32_t(params->param[1]), -768, 768);
  const int32_t lightness = std::clamp<int32_t>(int32_t(params->param[2]), -768, 768);
  const bool colorise = params->param[3] != 0;
  PlainRows(rows, [&](uint32_t p) {
    const uint32_t hls = RgbToHls(p);
    int32_t h = hue;
    // Colorising replaces the pixel's hue, while lightness and saturation still start from its
    // own. Otherwise the hue is a shift, and a grey, whose hue is 0, turns reddish if only
    // saturation is raised.
    if (!colorise) {
      h += int32_t(hls >> 16);
      if (h >= 360) h -= 360;
    }
    const uint32_t l = ClampByte(int32_t(hls >> 8 & 0xFF) + lightness), s = ClampByte(int32_t(hls & 0xFF) + saturation);
    return HlsToRgb(uint32_t(h) << 16 | l << 8 | s);
  });
  return 1;
}

int Negative32(DibSurface* dst, Rect* dst_rect, DibSurface* src, Point* src_pos, const EffectParams* params) {
  EffectRows rows;
  if (!PrepareEffect(dst, dst_rect, src, src_pos, params, &rows)) return 1;
  if (UseMmx()) {
    // Flips alpha too, but the zero alpha weight in the step discards that.
    MmxRows(rows, [](__m128i p) { return _mm_xor_si128(p, _mm_set1_epi32(-1)); });
  } else {
    PlainRows(rows, [](uint32_t p) { return ~p; });
  }
  return 1;
}

}  // namespace pixelops
