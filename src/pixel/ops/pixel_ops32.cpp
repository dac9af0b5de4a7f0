// The 32-bit pixel operations: checks in their order, clipping, and the choice of row routine
// (plain or MMX from the Environment at every call).
#include "pixel/ops/pixel_ops32.h"

#include <algorithm>
#include <cstring>

#include "pixel/ops/copy_within.h"
#include "pixel/ops/pixel_math.h"
#include "pixel/ops/pixel_ops_common.h"
#include "pixel/ops/row_routines.h"

using namespace pixelops;

namespace {

// Draws onto 32-bit surfaces by checking a request, clipping its rectangles and handing what is
// left to a row routine. A refused request returns 0; a zero opacity in a blend or an empty clip
// result returns 1 with no pixel touched. Clipping rewrites the rectangles in place, so pixel
// addresses are built from them only afterwards. Work that reduces to a simpler operation, such as
// Blend to Copy, is passed on before clipping, so each request is clipped once.
constexpr uint32_t kUndefinedMode = 7;

// Null parameters read as mode 0 with no flags, so operations that accept a null pointer need no
// test of their own.
uint32_t ModeOf(const DrawParams* p) { return p ? p->flags & kDrawBlendMask : 0; }
uint32_t FlagsOf(const DrawParams* p) { return p ? p->flags : 0; }

// The clipped rectangles as a block: the source read forward from its clipped top-left.
Block SameSizeBlock(DibSurface* dst, const Rect& d, const DibSurface* src, const Rect& s) {
  Block b;
  b.dst = PixelAddress(dst, d.left, d.top);
  b.dst_step = dst->view().row_step();
  b.width = d.right - d.left;
  b.height = d.bottom - d.top;
  if (src) {
    b.src = PixelAddress(src, s.left, s.top);
    b.src_step = src->view().row_step();
  }
  return b;
}

Block FillBlock(DibSurface* dst, const Rect& d) { return SameSizeBlock(dst, d, nullptr, d); }

// The AVX2 routines read ahead of their writes: a source inside the destination surface, other
// than the destination rectangle itself, keeps the order of the MMX routines.
Form FormFor(Form form, const DibSurface* dst, const Rect& d, const DibSurface* src, const Rect& s) {
  // Equal rectangles read each pixel from the place it is written to, so AVX2 can stay. With a
  // shifted source, reading ahead could miss pixels that the MMX order would already have written.
  return form == Form::kAvx2 && src == dst && !(d == s) ? Form::kMmx : form;
}

}  // namespace

// ---- copies ----

int PixelOps32::Copy(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  if (!Is32(dst) || !src) return 0;
  if (!Is32(src) && !Is8(src)) return 0;
  const Form form = CurrentForm();
  const bool mmx = IsMmx(form);
  if (!SizeDiffers(*dst_rect, *src_rect)) {
    // Direction is noted before ClipBlit, because the code below addresses the source as an
    // ordered rectangle and only these flags say how to walk it. Left 20 and right 10 mean ten
    // mirrored pixels.
    const bool mirrored = src_rect->right < src_rect->left, flipped = src_rect->bottom < src_rect->top;
    Rect bounds = SourceBounds(src);
    if (!dst->ClipBlit(dst_rect, src_rect, &bounds)) return 1;
    const Rect& d = *dst_rect;
    const Rect& s = *src_rect;
    // Source and destination share memory here, so an ordinary row copy could overwrite pixels
    // still to be read.
    if (src == dst && Overlaps(d, s)) {
      if (d == s && !mirrored && !flipped) return 1;  // the same pixels onto themselves
      CopyWithinSurface<uint32_t>(dst, d, s, mirrored, flipped);
      return 1;
    }
    Block b = SameSizeBlock(dst, d, src, s);
    // A flip starts at the last source row and steps upward: with top 10 and bottom 14 the rows
    // are read as 13, 12, 11, 10 while the destination runs downward.
    if (flipped) {
      b.src = PixelAddress(src, s.left, s.bottom - 1);
      b.src_step = -b.src_step;
    }
    if (Is32(src))
      CopyRows32(b, mirrored);
    else
      CopyRowsPalette(b, Palette(src), mirrored);
    return 1;
  }
  // PrepareStretch can turn this off, so the sample kind is chosen only after it has run.
  bool bilinear = (FlagsOf(params) & kDrawBilinear) != 0;
  StretchSteps steps;
  if (!PrepareStretch(dst, &steps, dst_rect, src, src_rect, &bilinear)) return 1;
  Block b = SameSizeBlock(dst, *dst_rect, src, *src_rect);
  RowArgs args;
  StretchSample sample;
  if (Is32(src)) {
    // mmx is true for AVX2 as well, so both SIMD forms take raw samples and only the plain form
    // substitutes transparent neighbours.
    sample = !bilinear ? StretchSample::kNearest32 : mmx ? StretchSample::kBilinear32Raw : StretchSample::kBilinear32;
  } else {
    args.palette = Palette(src);
    sample = bilinear ? StretchSample::kBilinearPalette : StretchSample::kNearestPalette;
  }
  StretchRows(b, args, steps, sample, StretchSink::kCopy, FormFor(form, dst, *dst_rect, src, *src_rect));
  return 1;
}

int PixelOps32::MaskCopy(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  if (!Is32(dst) || !src || !params) return 0;
  if (SizeDiffers(*dst_rect, *src_rect)) return 0;
  Rect bounds = SourceBounds(src);
  if (!dst->ClipBlit(dst_rect, src_rect, &bounds)) return 1;
  Block b = SameSizeBlock(dst, *dst_rect, src, *src_rect);
  // The source depth is tested only after clipping, so a source of another depth gives 0 only when
  // something is left to draw.
  if (Is32(src))
    MaskCopyRows32(b, params->channel_mask, UseMmx());
  else if (Is8(src))
    MaskCopyRows8(b, params->channel_mask);
  else
    return 0;
  return 1;
}

// ---- blends ----

int PixelOps32::Blend(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  if (!Is32(dst) || !src) return 0;
  const uint32_t mode = ModeOf(params), flags = FlagsOf(params);
  // The routine tables hold modes 0 to 6; mode 7 would index past their end, at 14 in the 14-entry
  // table.
  if (mode == kUndefinedMode) return 0;
  uint32_t opacity;
  if (!GetOpacity(params, &opacity)) return 0;
  if (opacity == 0) return 1;
  // An opaque Normal blend is handed to Copy, which repeats the depth checks and does its own
  // clipping; kDrawNoShortcut keeps it on the blend routines instead.
  if (!(flags & kDrawNoShortcut) && opacity == 255 && mode == kBlendNormal)
    return Copy(dst, dst_rect, src, src_rect, params);
  if (!Is32(src) && !Is8(src)) return 0;
  const Form form = CurrentForm();
  const bool mmx = IsMmx(form);
  RowArgs args;
  args.alpha = opacity;
  if (SizeDiffers(*dst_rect, *src_rect)) {
    if (mode != kBlendNormal) return 0;
    // An 8-bit source is sampled nearest here, unlike in Copy.
    bool bilinear = Is32(src) && (flags & kDrawBilinear);
    StretchSteps steps;
    if (!PrepareStretch(dst, &steps, dst_rect, src, src_rect, &bilinear)) return 1;
    Block b = SameSizeBlock(dst, *dst_rect, src, *src_rect);
    if (Is32(src)) {
      StretchSample sample = !bilinear ? StretchSample::kNearest32
                             : mmx     ? StretchSample::kBilinear32Raw
                                       : StretchSample::kBilinear32;
      StretchRows(b, args, steps, sample, StretchSink::kBlend, FormFor(form, dst, *dst_rect, src, *src_rect));
    } else {
      args.palette = Palette(src);
      StretchRows(b, args, steps, StretchSample::kNearestPalette, StretchSink::kBlend, Form::kPlain);
    }
    return 1;
  }
  Rect bounds = SourceBounds(src);
  if (!dst->ClipBlit(dst_rect, src_rect, &bounds)) return 1;
  Block b = SameSizeBlock(dst, *dst_rect, src, *src_rect);
  if (Is32(src)) {
    ModeRoutine(kBlendRoutines, kBlendRoutinesAvx2, mode, FormFor(form, dst, *dst_rect, src, *src_rect))(b, args);
    return 1;
  }
  if (mode != kBlendNormal) return 0;
  args.palette = Palette(src);
  // An 8-bit source cannot be the 32-bit destination itself, so the form needs no FormFor check
  // for a shared surface.
  FormRoutine(kBlendPaletteRoutines, kBlendPaletteRoutineAvx2, form)(b, args);
  return 1;
}

int PixelOps32::AlphaBlend(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  // A source that is not a readable 32-bit surface, null included, offers no per-pixel alpha;
  // Blend then does the whole job or refuses it.
  if (!Is32(src)) return Blend(dst, dst_rect, src, src_rect, params);
  if (!Is32(dst)) return 0;
  const uint32_t mode = ModeOf(params), flags = FlagsOf(params);
  if (mode == kUndefinedMode) return 0;
  uint32_t opacity;
  if (!GetOpacity(params, &opacity)) return 0;
  if (opacity == 0) return 1;
  const Form form = CurrentForm();
  RowArgs args;
  args.alpha = opacity;
  // The plain and MMX routines look up each source pixel's alpha in this row, while the AVX2 ones
  // take the opacity from args.alpha, so both are set. There is no shortcut at 255 because the
  // source alpha still counts.
  args.mul_row = MulTable[opacity];
  if (SizeDiffers(*dst_rect, *src_rect)) {
    if (mode != kBlendNormal) return 0;
    bool bilinear = (flags & kDrawBilinear) != 0;
    StretchSteps steps;
    if (!PrepareStretch(dst, &steps, dst_rect, src, src_rect, &bilinear)) return 1;
    Block b = SameSizeBlock(dst, *dst_rect, src, *src_rect);
    StretchSample sample = StretchSample::kNearest32;
    // The dead zone changes both the samples and the weight table, and only for a bilinear stretch
    // that PrepareStretch has let stand; otherwise the weights remain WeightTable.
    if (bilinear && (flags & kDrawDeadZone)) {
      sample = StretchSample::kBilinear32Raw;
      args.weights = DeadZoneWeightTable;
    } else if (bilinear) {
      sample = StretchSample::kBilinear32;
    }
    StretchRows(b, args, steps, sample, StretchSink::kAlphaBlend, FormFor(form, dst, *dst_rect, src, *src_rect));
    return 1;
  }
  Rect bounds = SourceBounds(src);
  if (!dst->ClipBlit(dst_rect, src_rect, &bounds)) return 1;
  ModeRoutine(kAlphaBlendRoutines, kAlphaBlendRoutinesAvx2, mode, FormFor(form, dst, *dst_rect, src, *src_rect))(
      SameSizeBlock(dst, *dst_rect, src, *src_rect), args);
  return 1;
}

// ---- compositing over destination alpha ----

namespace {

// Shared body of Compose and AlphaCompose, which differ in their routines and in per_pixel: when
// set, source alpha is scaled through a MulTable row; when clear, mul_row stays null and the
// opacity applies evenly. Only equal sizes in Normal mode are accepted.
int ComposeSource(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params,
                  const std::array<RowRoutine, 2>& routines, RowRoutine wide, bool per_pixel) {
  if (!Is32(src) || !Is32(dst)) return 0;
  if (ModeOf(params) != kBlendNormal) return 0;
  if (SizeDiffers(*dst_rect, *src_rect)) return 0;
  uint32_t opacity;
  if (!GetOpacity(params, &opacity)) return 0;
  if (opacity == 0) return 1;
  Rect bounds = SourceBounds(src);
  if (!dst->ClipBlit(dst_rect, src_rect, &bounds)) return 1;
  RowArgs args;
  args.alpha = opacity;
  if (per_pixel) args.mul_row = MulTable[opacity];
  FormRoutine(routines, wide, FormFor(CurrentForm(), dst, *dst_rect, src, *src_rect))(
      SameSizeBlock(dst, *dst_rect, src, *src_rect), args);
  return 1;
}

}  // namespace

int PixelOps32::Compose(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  return ComposeSource(dst, dst_rect, src, src_rect, params, kComposeRoutines, kComposeRoutineAvx2, false);
}

int PixelOps32::AlphaCompose(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                             const DrawParams* params) {
  return ComposeSource(dst, dst_rect, src, src_rect, params, kAlphaComposeRoutines, kAlphaComposeRoutineAvx2, true);
}

// The colour's top byte is the strength: 0x80FF0000 composes at 128. The source arguments are
// unused, so no sizes are compared.
int PixelOps32::ColorCompose(DibSurface* dst, Rect* dst_rect, DibSurface*, Rect*, const DrawParams* params) {
  if (!Is32(dst) || !params) return 0;
  if (ModeOf(params) != kBlendNormal) return 0;
  const uint32_t alpha = params->color >> 24;
  if (alpha == 0) return 1;
  if (!dst->ClipRect(dst_rect)) return 1;
  RowArgs args;
  args.alpha = alpha;
  args.color = params->color;
  FormRoutine(kColorComposeRoutines, kColorComposeRoutineAvx2, CurrentForm())(FillBlock(dst, *dst_rect), args);
  return 1;
}

// Source bytes are coverage, not colour, so only an 8-bit source is accepted; the colour and its
// alpha come from params.
int PixelOps32::CoverageCompose(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                                const DrawParams* params) {
  if (!Is8(src) || !Is32(dst) || !params) return 0;
  if (ModeOf(params) != kBlendNormal) return 0;
  if (SizeDiffers(*dst_rect, *src_rect)) return 0;
  const uint32_t alpha = params->color >> 24;
  if (alpha == 0) return 1;
  Rect bounds = SourceBounds(src);
  if (!dst->ClipBlit(dst_rect, src_rect, &bounds)) return 1;
  RowArgs args;
  args.alpha = alpha;
  args.mul_row = MulTable[alpha];
  args.color = params->color;
  FormRoutine(kCoverageComposeRoutines, kCoverageComposeRoutineAvx2, CurrentForm())(
      SameSizeBlock(dst, *dst_rect, src, *src_rect), args);
  return 1;
}

// ---- fills ----

int PixelOps32::FillRect(DibSurface* dst, Rect* dst_rect, DibSurface*, Rect*, const DrawParams* params) {
  if (!Is32(dst) || !params) return 0;
  if (!dst->ClipRect(dst_rect)) return 1;
  // The colour word is written whole, so its top byte becomes the destination alpha, and a zero
  // there does not skip the fill.
  FillRows(FillBlock(dst, *dst_rect), params->color, UseMmx());
  return 1;
}

int PixelOps32::MaskFill(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  if (!Is32(dst) || !params) return 0;
  // A full mask keeps no destination bits, so it is an ordinary fill; a mask of 0x00FFFFFF, by
  // contrast, leaves each pixel's top byte as it was.
  if (params->channel_mask == 0xFFFFFFFFu) return FillRect(dst, dst_rect, src, src_rect, params);
  if (!dst->ClipRect(dst_rect)) return 1;
  MaskFillRows(FillBlock(dst, *dst_rect), params->color, params->channel_mask, UseMmx());
  return 1;
}

int PixelOps32::ColorFill(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  if (!Is32(dst) || !params) return 0;
  const uint32_t mode = ModeOf(params);
  if (mode == kUndefinedMode) return 0;
  const uint32_t alpha = params->color >> 24;
  if (alpha == 0) return 1;
  // With a colour such as 0xFF102030 in Normal mode nothing needs mixing, so FillRect writes it
  // directly and clips for itself.
  if (!(params->flags & kDrawNoShortcut) && alpha == 255 && mode == kBlendNormal)
    return FillRect(dst, dst_rect, src, src_rect, params);
  if (!dst->ClipRect(dst_rect)) return 1;
  RowArgs args;
  args.alpha = alpha;
  args.color = params->color;
  ModeRoutine(kColorFillRoutines, kColorFillRoutinesAvx2, mode, CurrentForm())(FillBlock(dst, *dst_rect), args);
  return 1;
}

int PixelOps32::CoverageFill(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect,
                             const DrawParams* params) {
  if (!Is32(dst) || !src || !params) return 0;
  const uint32_t mode = ModeOf(params);
  if (mode == kUndefinedMode) return 0;
  if (SizeDiffers(*dst_rect, *src_rect)) return 0;
  if (!Is8(src)) return 0;
  const uint32_t alpha = params->color >> 24;
  if (alpha == 0) return 1;
  Rect bounds = SourceBounds(src);
  if (!dst->ClipBlit(dst_rect, src_rect, &bounds)) return 1;
  RowArgs args;
  args.alpha = alpha;
  // Each coverage byte is looked up in this row to give the pixel's alpha, so partial coverage
  // weakens the colour's own alpha; the AVX2 form works from args.alpha.
  args.mul_row = MulTable[alpha];
  args.color = params->color;
  ModeRoutine(kCoverageFillRoutines, kCoverageFillRoutinesAvx2, mode, CurrentForm())(
      SameSizeBlock(dst, *dst_rect, src, *src_rect), args);
  return 1;
}
