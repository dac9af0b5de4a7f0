// Transform nodes: a position, pivot, scale and two rotations composed along the node tree into
// a Matrix4, a per-frame update callback, the conversions between screen and local coordinates
// and the hit-test protocol. TransformGroup is a TransformNode that is also a NodeContainer and
// has a size; both share one virtual Node.
#pragma once

#include <cstdint>

#include "base/rect.h"
#include "scene/matrix.h"
#include "scene/node.h"

// Messages of the transform tree.
enum TransformMessage : uint32_t {
  kTransformCallback = 0x4001,   // run the update callback
  kTransformGetMatrix = 0x4002,  // a: Matrix4** (receives the matrix pointer), b: TransformParams*
  kTransformCompose = 0x4003,    // a: Matrix4*, b: TransformParams*; composed parent first
  kTransformHitTest = 0x4004,    // a: Point* (in and out), b: Node** (receives the object hit)
};

// TransformNode flag bits.
enum TransformFlag : int32_t {
  kApplyPivot = 1 << 0,
  kApplyScale = 1 << 1,
  kApplyRotationB = 1 << 2,
  kApplyRotationA = 1 << 3,
};

struct Vec3f {
  float x = 0, y = 0, z = 0;
};

struct Angles3 {
  int32_t x = 0, y = 0, z = 0;
};

// Transform parameters summed (and scales multiplied) from the root down to a node.
struct TransformParams {
  void Reset() { *this = TransformParams(); }

  Vec3f position;
  Vec3f pivot;
  Vec3f scale{1, 1, 1};
  Vec3f rotation_b;
  Vec3f rotation_a;
};

class TransformNode : public virtual Node {
 public:
  using UpdateCallback = void (*)(TransformNode* object);

  TransformNode();

  // Sets the position's x and y from the point's integers; returns the pointer.
  virtual const Point* SetPosition(const Point* point);
  // Sets the position's x and y; z stays.
  virtual void SetPosition(float x, float y);
  // Nothing here; TransformGroup computes it.
  virtual void GetScreenRect(Rect* out);
  // Offsets the points (or the rectangle) by the node's screen origin, without rotating or
  // scaling them; ScreenToLocal is the reverse offset.
  virtual void LocalToScreen(Point* points, int32_t count);
  virtual void LocalToScreen(Rect* rect);
  virtual void ScreenToLocal(Point* points, int32_t count);
  virtual void ScreenToLocal(Rect* rect);
  // Multiplies the node's transform into the matrix: rotation A, position, rotation B, scale,
  // minus the pivot, each on the left. A null matrix does nothing.
  virtual void ApplyTransform(Matrix4* matrix);
  // Adds the node's parameters into the record (scales multiply). A null record does nothing.
  virtual void AccumulateParams(TransformParams* params);

  // kTransformCallback runs the callback; everything else as Node.
  int32_t OnMessage(uint32_t message, MessageArg a, MessageArg b) override;
  // The callback only.
  void Update() override;

  // No callback, position 0, pivot 0, scale 1, rotations 0, flags pivot and scale.
  void Reset();
  // Points the matrix at the draw matrix, resets the params and asks the parent for its
  // accumulated params and matrix pointer.
  void Recompute();

  UpdateCallback update_callback = nullptr;
  Matrix4* matrix = &g_draw_matrix;
  Vec3f position;
  Vec3f pivot;
  Vec3f scale{1, 1, 1};
  Angles3 rotation_b;
  Angles3 rotation_a;
  int32_t transform_flags = kApplyPivot | kApplyScale;
  TransformParams params;

 protected:
  // The parent chain's transform (identity and reset params without a parent).
  void ParentTransform(Matrix4* m, TransformParams* p);
  // The node's position through the parent chain's transform.
  void ScreenOrigin(int16_t* origin);
  void RunCallback() {
    if (update_callback) update_callback(this);
  }
};

class TransformGroup : public TransformNode, public virtual NodeContainer {
 public:
  TransformGroup();

  // The origin through the parent chain, the size scaled by the accumulated scale; rotations
  // do not enter the size.
  void GetScreenRect(Rect* out) override;
  int32_t OnMessage(uint32_t message, MessageArg a, MessageArg b) override;
  // The callback, then every child's Update, first to last.
  void Update() override;
  // Only while visible: composes the group into the draw matrix around the children's Draw.
  void Draw(void* context) override;

  int16_t width = 0;
  int16_t height = 0;

 private:
  int32_t HitTest(Point* point, Node** hit);
};
