// The object a surface hands a whole draw to when the flag word has bit 31 set. The 32-bit
// surfaces' kind (the generated blitter) is made through a factory its own code installs at
// start; without one, and on 8-bit surfaces, such draws are refused.
#pragma once

#include "base/rect.h"
#include "pixel/draw_params.h"

class DibSurface;

class BlitExtension {
 public:
  virtual ~BlitExtension() = default;
  virtual int Run(DibSurface* dst, Rect* dst_rect, DibSurface* src, Rect* src_rect, const DrawParams* params) = 0;
};

using BlitExtensionFactory = BlitExtension* (*)();
void InstallBlitExtensionFactory(BlitExtensionFactory factory);
BlitExtension* MakeBlitExtension32();  // null when no factory is installed
