// The pixel library's own pieces, set up by the library itself on first use: the blend tables
// and the two shared operation objects a new surface takes by its depth, and the generated
// blitter as the 32-bit surfaces' blit extension. So every program that links the library
// draws the same, whatever else it links.
#include <new>

#include "pixel/blit_extension.h"
#include "pixel/jit/compiled_blitter.h"
#include "pixel/ops/blend_tables.h"
#include "pixel/ops/pixel_ops.h"
#include "pixel/ops/pixel_ops32.h"
#include "pixel/ops/pixel_ops8.h"

namespace {

PixelOps* g_ops8 = nullptr;
PixelOps* g_ops32 = nullptr;

}  // namespace

void SetUpPixelLibrary() {
  // A function-local static: built once, on the first call from any thread.
  static const bool ready = [] {
    BuildBlendTables();
    static PixelOps8 ops8;
    static PixelOps32 ops32;
    g_ops8 = &ops8;
    g_ops32 = &ops32;
    return true;
  }();
  (void)ready;
}

void InstallPixelOps(PixelOps* ops8, PixelOps* ops32) {
  SetUpPixelLibrary();
  g_ops8 = ops8;
  g_ops32 = ops32;
}

PixelOps* PixelOpsForDepth(int bit_depth) {
  SetUpPixelLibrary();
  return bit_depth == 8 ? g_ops8 : g_ops32;
}

BlitExtension* MakeBlitExtension32() { return new (std::nothrow) CompiledBlitter; }
