// The retained-mode 16-bit renderer's tree: Layer carries the update passes down to its
// children, Visual remembers the screen rectangle it covered at the last presented frame and
// what changed since, Sprite blits a frame of a Surface16, and RectList collects the rectangles
// that need redrawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/rect.h"
#include "blit16/blit_params.h"
#include "scene/transform_node.h"

class Surface16;

// Node messages of the 16-bit layer.
enum LayerMessage : uint32_t {
  kLayerUpdate = 0x4065,     // a: target Surface16*, b: RectList*
  kLayerCommit = 0x4066,     // the frame was presented
  kLayerMarkDirty = 0x4067,  // a: dirty bits
  kLayerRedraw = 0x4068,     // a: Rect* that must be redrawn
  kLayerCopyRect = 0x4069,   // a: Rect*, b: plat::Window*
};

// Dirty bits of a Visual.
enum DirtyBit : int32_t {
  kDirtyMoved = 0x01,
  kDirtySourcePixels = 0x08,  // only the pixels of a sprite's source changed
  kDirtyShape = 0x10,         // adopted, shown or hidden, or a new source rectangle
};

// What Node::Draw gets in this layer: word 2 the DisplayDevice, word 3 the target Surface16.
struct DrawContext16 {
  intptr_t words[7] = {};
};

class RectList {
 public:
  explicit RectList(int32_t capacity);
  // Mode 0 keeps one rectangle, the union of everything added; any other mode keeps separate
  // rectangles.
  void Reset(int32_t mode);
  void Add(const Rect& rect);

  int32_t capacity() const { return int32_t(rects_.size()); }
  int32_t count() const { return count_; }
  int32_t mode() const { return mode_; }
  Rect& operator[](int32_t i) { return rects_[size_t(i)]; }

 private:
  int32_t count_ = 0;
  std::vector<Rect> rects_;
  int32_t mode_ = 0;
};

class Layer : public TransformGroup {
 public:
  Layer() = default;
  // The point's integers as floats, through the float form.
  const Point* SetPosition(const Point* point) override;
  // Every node below is marked moved.
  void SetPosition(float x, float y) override;
  void SetFlags(uint16_t bits, int32_t on) override;
  int32_t OnMessage(uint32_t message, MessageArg a, MessageArg b) override;
};

class Visual : public TransformNode {
 public:
  Visual() = default;
  // The point's integers as floats, through the float form.
  const Point* SetPosition(const Point* point) override;
  // Marks the node moved.
  void SetPosition(float x, float y) override;
  void SetFlags(uint16_t bits, int32_t on) override;
  int32_t OnMessage(uint32_t message, MessageArg a, MessageArg b) override;
  void Draw(void*) override {}

  // {x, y, x, y} of the position truncated toward zero.
  virtual void GetPositionRect(Rect* out);
  // Nothing here.
  virtual void ComputeScreenRect(Surface16* target, Rect* out);
  virtual void MarkDirty(int32_t bits) { dirty |= bits; }

  int32_t dirty = 0;
  Rect old_rect;
  Rect new_rect;
};

struct SpriteFrame {
  uint16_t width = 0, height = 0;
  int16_t origin_x = 0, origin_y = 0;  // the point of the frame that sits at the position
  Rect source;
  int32_t spare = 0;
};

class Sprite : public Visual {
 public:
  // Without a frame it shows the whole source; the sprite starts marked moved.
  Sprite(Surface16* source, const SpriteFrame* frame, uint32_t blit_flags);
  ~Sprite() override;

  // With a frame, that frame; without one, the whole source again (nothing without either).
  void SetSourceRect(const SpriteFrame* frame);
  void ComputeScreenRect(Surface16* target, Rect* out) override;
  void Draw(void* context) override;
  int32_t OnMessage(uint32_t message, MessageArg a, MessageArg b) override;

  Surface16* source = nullptr;  // not counted
  SpriteFrame frame;
  int32_t release_source = 0;  // the destructor releases the source
  BlitParams params;

 private:
  void FrameFromSource();
  // Adds the part of `placed` that shows the changed source pixels, or all of it.
  void AddChanged(RectList* list, const Rect& placed);
};
