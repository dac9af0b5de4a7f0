// The object a surface hands a whole draw to when the flag word has bit 31 set: on 32-bit
// surfaces the generated blitter (pixel/jit/); 8-bit surfaces have none and refuse such draws.
#pragma once

#include "base/rect.h"
#include "pixel/draw_params.h"

class DibSurface;

class BlitExtension {
 public:
  virtual ~BlitExtension() = default;
  virtual int Run(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) = 0;
};

// A new generated blitter for a 32-bit surface (null when it cannot be allocated).
BlitExtension* MakeBlitExtension32();
