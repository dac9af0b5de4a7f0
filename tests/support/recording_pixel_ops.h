// A PixelOps that records which operation a draw reached and with what, for tests of the
// choice of operation; installed for both depths while a RecordingPixelOpsScope lives.
#pragma once

#include <vector>

#include "pixel/ops/pixel_ops.h"

namespace support {

// Logs drawing calls instead of carrying them out. Every operation of RecordingPixelOps passes its
// arguments with a fixed slot number to Record, which appends a RecordedOp to calls and returns
// result; no pixel is read or written. A test installs the recorder through
// RecordingPixelOpsScope, draws, and then looks at calls, which keeps the order of the draws and
// is not cleared here.
struct RecordedOp {
  int slot = -1;
  DibSurface* dst = nullptr;
  Rect dst_rect;
  DibSurface* src = nullptr;
  Rect src_rect;
  // Tells a draw without a source rectangle from one whose rectangle happens to equal the default
  // src_rect.
  bool has_src_rect = false;
  // Good for checking which object was passed; it may dangle once the draw returns, so read the
  // values from params_copy.
  const DrawParams* params = nullptr;
  DrawParams params_copy;
};

class RecordingPixelOps final : public PixelOps {
 public:
  std::vector<RecordedOp> calls;
  // Returned by every operation, so a test can set it to see how the caller takes another result.
  int result = 1;

  // The slot numbers run from 0 here to 18 for Negative. Tests that compare slot depend on them,
  // so they must stay with their operations.
  int Blur(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    return Record(0, d, dr, s, sr, p);
  }
  int MaskCopy(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    return Record(1, d, dr, s, sr, p);
  }
  int Copy(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    return Record(2, d, dr, s, sr, p);
  }
  int RuleTransition(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    return Record(3, d, dr, s, sr, p);
  }
  int Blend(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    return Record(4, d, dr, s, sr, p);
  }
  int AlphaBlend(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    return Record(5, d, dr, s, sr, p);
  }
  int Compose(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    return Record(6, d, dr, s, sr, p);
  }
  int AlphaCompose(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    return Record(7, d, dr, s, sr, p);
  }
  int BlurCoverageFill(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    return Record(8, d, dr, s, sr, p);
  }
  int MaskFill(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    return Record(9, d, dr, s, sr, p);
  }
  int FillRect(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    return Record(10, d, dr, s, sr, p);
  }
  int ColorFill(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    return Record(11, d, dr, s, sr, p);
  }
  int CoverageFill(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    return Record(12, d, dr, s, sr, p);
  }
  int ColorCompose(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    return Record(13, d, dr, s, sr, p);
  }
  int CoverageCompose(DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) override {
    return Record(14, d, dr, s, sr, p);
  }
  // The four effect operations take a source point and EffectParams, which RecordedOp has no
  // fields for. Their entries keep the slot, the surfaces and the destination rectangle, with
  // has_src_rect false and params null.
  int Greyscale(DibSurface* d, Rect* dr, DibSurface* s, Point*, const EffectParams*) override {
    return Record(15, d, dr, s, nullptr, nullptr);
  }
  int ColorBalance(DibSurface* d, Rect* dr, DibSurface* s, Point*, const EffectParams*) override {
    return Record(16, d, dr, s, nullptr, nullptr);
  }
  int AdjustHls(DibSurface* d, Rect* dr, DibSurface* s, Point*, const EffectParams*) override {
    return Record(17, d, dr, s, nullptr, nullptr);
  }
  int Negative(DibSurface* d, Rect* dr, DibSurface* s, Point*, const EffectParams*) override {
    return Record(18, d, dr, s, nullptr, nullptr);
  }

 private:
  // Copies the rectangles and parameters by value, as the caller's objects may change or end
  // before the test looks. Null pointers are accepted and leave the default values: a Blend
  // without source rectangle or parameters is logged as slot 4, has_src_rect false and params
  // null.
  int Record(int slot, DibSurface* d, Rect* dr, DibSurface* s, Rect* sr, const DrawParams* p) {
    RecordedOp op;
    op.slot = slot;
    op.dst = d;
    if (dr) op.dst_rect = *dr;
    op.src = s;
    op.has_src_rect = sr != nullptr;
    if (sr) op.src_rect = *sr;
    op.params = p;
    if (p) op.params_copy = *p;
    calls.push_back(op);
    return result;
  }
};

// Installs the recorder for both depths (surfaces made meanwhile take it) and puts back what
// was installed before.
class RecordingPixelOpsScope {
 public:
  // Both old pointers are read in the initialisers, before the body replaces them. ops is not
  // owned and must outlive the scope.
  explicit RecordingPixelOpsScope(RecordingPixelOps* ops) : old8_(PixelOpsForDepth(8)), old32_(PixelOpsForDepth(32)) {
    InstallPixelOps(ops, ops);
  }
  // Puts both depths back together. Scopes that overlap must end in reverse order, or the earlier
  // recorder would be installed again.
  ~RecordingPixelOpsScope() { InstallPixelOps(old8_, old32_); }

 private:
  PixelOps* old8_;
  PixelOps* old32_;
};

}  // namespace support
