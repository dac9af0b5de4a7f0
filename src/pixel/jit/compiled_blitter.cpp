// The generated blitter's run: refusals, opacity, clipping (same size or scaled, with the
// bilinear neighbourhood kept inside the picture), the first pixels, the routine for the key,
// and the call.
#include "pixel/jit/compiled_blitter.h"

#include "pixel/dib_surface.h"
#include "pixel/environment.h"
#include "pixel/ops/blend_tables.h"

int CompiledBlitter::Run(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) {
  // 1. Refusals. A destination of another depth would have its rows overrun by 32-bit stores.
  Environment* env = Environment::Get();
  if (!env || !env->mmx() || !src || src->bit_depth() != 32) return 0;
  if (!dst || dst->bit_depth() != 32 || !dst_rect || !src_rect || !params) return 0;

  // 2. Opacity.
  uint32_t flags = params->flags;
  uint32_t opacity = 255;
  if (flags & kDrawOpacity) {
    opacity = params->opacity;
    if (opacity == 0) return 1;
    if (opacity > 255) return 0;
  }

  // 3. Clipping.
  Rect d = *dst_rect, s = *src_rect;
  const bool mirrored = s.left > s.right;
  const bool flipped = s.top > s.bottom;
  const int64_t dw = int64_t(d.right) - d.left, dh = int64_t(d.bottom) - d.top;
  const int64_t sw = mirrored ? int64_t(s.left) - s.right : int64_t(s.right) - s.left;
  const int64_t sh = flipped ? int64_t(s.top) - s.bottom : int64_t(s.bottom) - s.top;
  const bool scaled = dw != sw || dh != sh;
  StretchSteps steps;
  Rect bounds{0, 0, src->width(), src->height()};
  if (!scaled) {
    if (!dst->ClipBlit(&d, &s, &bounds)) return 1;
  } else {
    if ((flags & kDrawBilinear) && sw >= 2 && sh >= 2 && 2 * dw > sw && 2 * dh > sh) {
      // Give up the far column and row, and keep the neighbours read beside and below each
      // sampled pixel inside the picture (to the left and above for a mirrored or flipped one).
      if (mirrored) {
        s.right += 1;
        bounds.left += 1;
      } else {
        s.right -= 1;
        bounds.right -= 1;
      }
      if (flipped) {
        s.bottom += 1;
        bounds.top += 1;
      } else {
        s.bottom -= 1;
        bounds.bottom -= 1;
      }
    } else {
      flags &= ~uint32_t(kDrawBilinear);
    }
    if (!dst->ClipStretch(&d, &s, &bounds, &steps)) return 1;
  }

  // 4. The first pixels and the steps between rows.
  const DibView& dv = dst->view();
  const DibView& sv = src->view();
  const int64_t width = int64_t(d.right) - d.left, height = int64_t(d.bottom) - d.top;
  const int64_t src_row_step = flipped ? -int64_t(sv.row_step()) : int64_t(sv.row_step());
  const int32_t sx = mirrored ? s.right - 1 : s.left;
  const int32_t sy = flipped ? s.bottom - 1 : s.top;
  BlitArgs args;
  args.dst = dv.top_row() + int64_t(d.top) * dv.row_step() + 4 * int64_t(d.left);
  args.src = sv.top_row() + int64_t(sy) * sv.row_step() + 4 * int64_t(sx);
  args.dst_skip = dv.row_step() - 4 * width;
  args.src_skip = src_row_step + (mirrored ? 4 : -4) * width;
  args.src_row_step = src_row_step;
  args.width = width;
  args.height = height;
  args.opacity = opacity;
  args.color = params->color;
  args.channel_mask = params->channel_mask;
  args.mul_row = MulTable[opacity];
  args.compose_alpha = MulTable[opacity][opacity];
  args.steps = &steps;
  args.y_fraction = steps.y_start_fraction;
  args.weight_table = WeightTable;
  args.over_weight_table = OverWeightTable;
  args.over_alpha_table = OverAlphaTable;

  // 5. Compose only in Normal mode.
  if ((flags & kDrawBlendMask) != kBlendNormal) flags &= ~uint32_t(kDrawCompose);
  args.flags = flags;

  // 6. The routine for this kind of draw.
  plat::ExecMemory* code = Lock();
  if (!code) {
    Unlock();
    return 0;
  }
  const BlitKey key{flags, scaled, mirrored};
  if (!have_routine_ || !(key == key_)) {
    have_routine_ = false;
    if (!code->MakeWritable() || !GenerateBlitRoutine(key, code->data(), kCodeBytes) || !code->MakeExecutable()) {
      Unlock();
      return 0;
    }
    key_ = key;
    have_routine_ = true;
    ++builds_;
  }

  // 7. Run it.
  reinterpret_cast<BlitRoutine>(code->data())(&args);
  Unlock();
  return 1;
}
