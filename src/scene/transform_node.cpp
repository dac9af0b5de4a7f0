// Transform nodes and groups: composing transforms along the tree, coordinate conversions,
// the screen rectangle, the per-frame update and the matrix draw pass.
#include "scene/transform_node.h"

#include <cmath>

namespace {

int32_t TruncToInt32(double v) {
  // NaN and values outside the range are handled before the cast, because converting them to
  // int32_t is undefined. Within the range the fraction is dropped, so -2.7 gives -2.
  if (!(v == v)) return 0;  // NaN
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

}  // namespace

TransformNode::TransformNode() { Reset(); }

void TransformNode::Reset() {
  update_callback = nullptr;
  position = {};
  pivot = {};
  scale = {1, 1, 1};
  rotation_b = {};
  rotation_a = {};
  transform_flags = kApplyPivot | kApplyScale;
}

const Point* TransformNode::SetPosition(const Point* point) {
  position.x = float(point->x);
  position.y = float(point->y);
  return point;
}

void TransformNode::SetPosition(float x, float y) {
  position.x = x;
  position.y = y;
}

void TransformNode::GetScreenRect(Rect*) {}

void TransformNode::ParentTransform(Matrix4* m, TransformParams* p) {
  *m = Matrix4(1);
  p->Reset();
  // A TransformGroup parent forwards the request to its own parent before adding its share. A
  // parent that is a plain container ignores the message, so the identity and the reset params
  // stand and the chain ends there.
  if (NodeContainer* up = parent())
    up->OnMessage(kTransformCompose, reinterpret_cast<MessageArg>(m), reinterpret_cast<MessageArg>(p));
}

void TransformNode::ScreenOrigin(int16_t* origin) {
  Matrix4 m;
  TransformParams p;
  ParentTransform(&m, &p);
  // Only the position goes through the parents' matrix; the node's own rotations, scale and pivot
  // have no effect on its origin.
  const float at[3] = {position.x, position.y, position.z};
  m.TransformPoint(at, origin);
}

void TransformNode::LocalToScreen(Point* points, int32_t count) {
  if (!points || count <= 0) return;
  int16_t origin[2];
  ScreenOrigin(origin);
  for (int32_t i = 0; i < count; ++i) {
    points[i].x += origin[0];
    points[i].y += origin[1];
  }
}

void TransformNode::LocalToScreen(Rect* rect) {
  if (!rect) return;
  int16_t origin[2];
  ScreenOrigin(origin);
  rect->left += origin[0];
  rect->right += origin[0];
  rect->top += origin[1];
  rect->bottom += origin[1];
}

void TransformNode::ScreenToLocal(Point* points, int32_t count) {
  if (!points || count <= 0) return;
  Point offset;
  // The offset comes from the virtual LocalToScreen, so an override of the points version also
  // changes the reverse conversion. This relies on a default Point being (0, 0).
  LocalToScreen(&offset, 1);
  for (int32_t i = 0; i < count; ++i) {
    points[i].x -= offset.x;
    points[i].y -= offset.y;
  }
}

void TransformNode::ScreenToLocal(Rect* rect) {
  if (!rect) return;
  Point offset;
  LocalToScreen(&offset, 1);
  rect->left -= offset.x;
  rect->right -= offset.x;
  rect->top -= offset.y;
  rect->bottom -= offset.y;
}

void TransformNode::ApplyTransform(Matrix4* m) {
  if (!m) return;
  // The last step multiplied in acts first on a point: pivot, scale, rotation B, position,
  // rotation A. With pivot 5, scale 2, position 100 and no rotation, x = 10 becomes (10 - 5) * 2 +
  // 100 = 110. Rotation A therefore also swings the position around the parent's origin.
  if (transform_flags & kApplyRotationA) m->Rotate(rotation_a.x, rotation_a.y, rotation_a.z);
  m->Translate(position.x, position.y, position.z);
  if (transform_flags & kApplyRotationB) m->Rotate(rotation_b.x, rotation_b.y, rotation_b.z);
  if (transform_flags & kApplyScale) m->Scale(scale.x, scale.y, scale.z);
  if (transform_flags & kApplyPivot) m->Translate(-pivot.x, -pivot.y, -pivot.z);
}

void TransformNode::AccumulateParams(TransformParams* p) {
  // transform_flags is not consulted here: a scale whose flag is off still multiplies into the
  // record.
  if (!p) return;
  p->rotation_b.x += float(rotation_b.x);
  p->rotation_b.y += float(rotation_b.y);
  p->rotation_b.z += float(rotation_b.z);
  p->scale.x *= scale.x;
  p->scale.y *= scale.y;
  p->scale.z *= scale.z;
  p->pivot.x += pivot.x;
  p->pivot.y += pivot.y;
  p->pivot.z += pivot.z;
  p->rotation_a.x += float(rotation_a.x);
  p->rotation_a.y += float(rotation_a.y);
  p->rotation_a.z += float(rotation_a.z);
  p->position.x += position.x;
  p->position.y += position.y;
  p->position.z += position.z;
}

int32_t TransformNode::OnMessage(uint32_t message, MessageArg a, MessageArg b) {
  if (message == kTransformCallback) RunCallback();
  return Node::OnMessage(message, a, b);
}

void TransformNode::Update() { RunCallback(); }

void TransformNode::Recompute() {
  // These defaults remain when there is no parent or it does not answer. A group overwrites both
  // with its own pointer and totals, so params then covers the ancestors but not this node.
  matrix = &g_draw_matrix;
  params.Reset();
  if (NodeContainer* up = parent())
    up->OnMessage(kTransformGetMatrix, reinterpret_cast<MessageArg>(&matrix), reinterpret_cast<MessageArg>(&params));
}

TransformGroup::TransformGroup() {
  position.x = 0;
  position.y = 0;
}

void TransformGroup::GetScreenRect(Rect* out) {
  if (!out) return;
  Matrix4 m;
  TransformParams p;
  ParentTransform(&m, &p);
  const float at[3] = {position.x, position.y, position.z};
  int16_t origin[2];
  m.TransformPoint(at, origin);
  // The record covers the ancestors only, so the group's own scale is multiplied in here. With
  // width 100, ancestor scale 2, own scale 1.5 and origin x 40, the right edge is 100 * 3 + 40 =
  // 340.
  double sx = double(p.scale.x) * scale.x, sy = double(p.scale.y) * scale.y;
  *out = {origin[0], origin[1], TruncToInt32(width * sx + origin[0]), TruncToInt32(height * sy + origin[1])};
}

int32_t TransformGroup::OnMessage(uint32_t message, MessageArg a, MessageArg b) {
  switch (message) {
    case kTransformCallback: RunCallback(); return 0;
    case kTransformGetMatrix:
      // Hands out the stored params, which Draw refreshes before drawing the children; a child
      // that asks during that pass gets totals including this group.
      if (b) *reinterpret_cast<TransformParams*>(b) = params;
      if (a) *reinterpret_cast<Matrix4**>(a) = matrix;
      return 0;
    case kTransformCompose:
      // Going up first means the root multiplies in first and this group last, so the group's
      // transform acts on a point before its ancestors' do.
      if (NodeContainer* up = parent()) up->OnMessage(kTransformCompose, a, b);
      ApplyTransform(reinterpret_cast<Matrix4*>(a));
      AccumulateParams(reinterpret_cast<TransformParams*>(b));
      return 0;
    case kTransformHitTest: return HitTest(reinterpret_cast<Point*>(a), reinterpret_cast<Node**>(b));
    default: return NodeContainer::OnMessage(message, a, b);
  }
}

// Children are asked from the last (the topmost) to the first; on a hit the point is left in the
// group's space, and on a miss it is restored exactly as it came.
int32_t TransformGroup::HitTest(Point* point, Node** hit) {
  if (!visible() || !point || !hit) return 0;
  // Kept because the subtraction below truncates and cannot be undone exactly: 15 - 4.5 is stored
  // as 10, and adding 4.5 back would not give 15.
  const Point original = *point;
  point->x = TruncToInt32(double(point->x) - position.x);
  point->y = TruncToInt32(double(point->y) - position.y);
  *hit = nullptr;
  for (Node* c = LastChild(); c;) {
    Node* before = c->PreviousSibling();
    c->OnMessage(kTransformHitTest, reinterpret_cast<MessageArg>(point), reinterpret_cast<MessageArg>(hit));
    // The result of OnMessage is no guide, since a plain Node returns 1 for messages it does not
    // handle; only a filled *hit counts.
    if (*hit) return 1;
    c = before;
  }
  *point = original;
  return 0;
}

void TransformGroup::Update() {
  RunCallback();
  NodeContainer::Update();
}

void TransformGroup::Draw(void* context) {
  if (!visible()) return;
  Recompute();
  // Adds the group's own share before the children draw, so that their Recompute picks up complete
  // totals.
  AccumulateParams(&params);
  // Saved so that siblings drawn later start from the parent's matrix again. The early return for
  // a hidden group comes before the push, which keeps pushes and pops paired.
  PushMatrix(g_draw_matrix);
  ApplyTransform(&g_draw_matrix);
  NodeContainer::Draw(context);
  PopMatrix(g_draw_matrix);
}
