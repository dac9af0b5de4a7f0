// Where the pixel operations and the 32-bit blit extension are plugged in at start. Plain
// pointers with constant initialisation, so they are valid whatever order static
// initialisers run in.
#include "pixel/blit_extension.h"
#include "pixel/ops/pixel_ops.h"

namespace {
constinit PixelOps* g_ops8 = nullptr;
constinit PixelOps* g_ops32 = nullptr;
constinit BlitExtensionFactory g_blit_factory = nullptr;
}  // namespace

void InstallPixelOps(PixelOps* ops8, PixelOps* ops32) {
  g_ops8 = ops8;
  g_ops32 = ops32;
}

PixelOps* PixelOpsForDepth(int bit_depth) { return bit_depth == 8 ? g_ops8 : g_ops32; }

void InstallBlitExtensionFactory(BlitExtensionFactory factory) { g_blit_factory = factory; }

BlitExtension* MakeBlitExtension32() { return g_blit_factory ? g_blit_factory() : nullptr; }
