// The two shared implementation objects, installed for new surfaces during static
// initialisation together with the blend tables.
#include "pixel/ops/blend_tables.h"
#include "pixel/ops/pixel_ops32.h"
#include "pixel/ops/pixel_ops8.h"

namespace {

PixelOps32 g_pixel_ops32;
PixelOps8 g_pixel_ops8;

struct PixelOpsSetup {
  PixelOpsSetup() {
    BuildBlendTables();
    InstallPixelOps(&g_pixel_ops8, &g_pixel_ops32);
  }
} g_setup;

}  // namespace

// Named in the pixel library's link options, so that every program that links the library
// keeps this object file and its initialiser.
extern "C" {
extern const int quoral_pixel_ops_anchor;
const int quoral_pixel_ops_anchor = 1;
}
