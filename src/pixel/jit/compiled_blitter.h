// The 32-bit surfaces' blit extension: draws whose flag word has bit 31 set. It builds one
// machine-code routine for the kind of draw (flag word, scaled or not, source read right to
// left or not) in its code buffer, keeps it while the same kind repeats, and runs it over the
// clipped rectangle.
#pragma once

#include "pixel/jit/blit_codegen.h"
#include "pixel/jit/code_buffer.h"

class CompiledBlitter : public CodeBuffer {
 public:
  // 0 refused (no MMX, a source or destination that is not 32-bit, an opacity above 255, or no
  // code memory), 1 drawn or nothing to draw.
  int Run(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) override;

  // How many routines this blitter has built so far.
  int build_count() const { return builds_; }

 private:
  BlitKey key_;
  bool have_routine_ = false;
  int builds_ = 0;
};
