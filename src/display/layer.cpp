// The 16-bit layer's nodes and the dirty-rectangle list.
#include "display/layer.h"

#include <cmath>

#include "base/rect.h"
#include "display/surface16.h"

namespace {

// Sends the message to every child, first to last; the next child is fetched first, so a
// child may leave the ring while it handles the message.
void SendToChildren(NodeContainer* container, uint32_t message, MessageArg a, MessageArg b) {
  for (Node* c = container->FirstChild(); c;) {
    Node* next = c->NextSibling();
    c->OnMessage(message, a, b);
    c = next;
  }
}

int32_t Trunc(double v) {
  // Written as a negated comparison so that NaN lands here too. Converting NaN or a value outside
  // the range to int32_t would be undefined.
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483648.0)) return INT32_MAX;
  return int32_t(v);
}

}  // namespace

RectList::RectList(int32_t capacity) : rects_(size_t(capacity > 0 ? capacity : 0)) {}

// Mode 0 gathers everything into one bounding rectangle, other modes keep a list. Entry 0 must be
// cleared because mode 0 unites new rectangles with it even while count_ is 0.
void RectList::Reset(int32_t mode) {
  mode_ = mode;
  count_ = 0;
  if (!rects_.empty()) rects_[0] = {};
}

void RectList::Add(const Rect& rect) {
  if (rects_.empty()) return;
  if (mode_ == 0) {
    rects_[0] = UnionRects(rects_[0], rect);
    count_ = 1;
    return;
  }
  // A rectangle already covered by one entry adds nothing. In the other direction, entries covered
  // by the new one are emptied but keep their slots, so the list can contain empty rectangles and
  // count_ does not shrink.
  for (int32_t i = 0; i < count_; ++i)
    if (RectContains(rects_[size_t(i)], rect)) return;
  for (int32_t i = 0; i < count_; ++i)
    if (RectContains(rect, rects_[size_t(i)])) rects_[size_t(i)] = {};
  if (count_ >= capacity()) {
    // Full: the last entry grows to cover the new rectangle, so nothing is lost.
    rects_[size_t(count_ - 1)] = UnionRects(rects_[size_t(count_ - 1)], rect);
    return;
  }
  rects_[size_t(count_++)] = rect;
}

const Point* Layer::SetPosition(const Point* point) {
  SetPosition(float(point->x), float(point->y));
  return point;
}

// The children's screen rectangles depend on this layer's place, so the mark is passed down to
// them; the rectangles themselves change at the next kLayerUpdate.
void Layer::SetPosition(float x, float y) {
  TransformNode::SetPosition(x, y);
  OnMessage(kLayerMarkDirty, kDirtyMoved, 0);
}

void Layer::SetFlags(uint16_t bits, int32_t on) {
  Node::SetFlags(bits, on);
  if (bits == kNodeVisible) OnMessage(kLayerMarkDirty, kDirtyShape, 0);
}

int32_t Layer::OnMessage(uint32_t message, MessageArg a, MessageArg b) {
  switch (message) {
    case kLayerUpdate: {
      Recompute();
      AccumulateParams(&params);
      // The push and pop enclose the children, so that they are placed with this layer's transform
      // while the layer's later siblings are not.
      PushMatrix(*matrix);
      ApplyTransform(matrix);
      SendToChildren(this, message, a, b);
      PopMatrix(*matrix);
      return 1;
    }
    case kLayerCommit:
    case kLayerMarkDirty: SendToChildren(this, message, a, b); return 1;
    case kLayerRedraw:
      // Travels up the tree, unlike the update, commit and dirty messages, which go down to the
      // children.
      if (parent()) parent()->OnMessage(kLayerRedraw, a, 0);
      return 1;
    default: return TransformGroup::OnMessage(message, a, b);
  }
}

const Point* Visual::SetPosition(const Point* point) {
  SetPosition(float(point->x), float(point->y));
  return point;
}

void Visual::SetPosition(float x, float y) {
  TransformNode::SetPosition(x, y);
  MarkDirty(kDirtyMoved);
}

void Visual::SetFlags(uint16_t bits, int32_t on) {
  Node::SetFlags(bits, on);
  if (bits == kNodeVisible) MarkDirty(kDirtyShape);
}

void Visual::GetPositionRect(Rect* out) {
  int32_t x = Trunc(position.x), y = Trunc(position.y);
  *out = {x, y, x, y};
}

// A plain visual has no extent: new_rect stays empty, so an update adds nothing for it.
void Visual::ComputeScreenRect(Surface16*, Rect*) {}

int32_t Visual::OnMessage(uint32_t message, MessageArg a, MessageArg b) {
  switch (message) {
    case kNodeAdopted: MarkDirty(kDirtyShape); return 1;
    case kNodeClosing:
      // Reports the area last committed, so that what lies beneath can be redrawn. The message
      // carries the address of a member, which is good only while this node exists.
      if (!RectIsEmpty(old_rect) && parent())
        parent()->OnMessage(kLayerRedraw, reinterpret_cast<MessageArg>(&old_rect), 0);
      return 1;
    case kLayerUpdate: {
      auto* list = reinterpret_cast<RectList*>(b);
      // A move needs both areas, the one left behind and the one now covered. A 10-pixel-wide
      // visual going from x = 0 to x = 50 lists 0 to 10 here and 50 to 60 after the rectangle is
      // computed.
      if (!RectIsEmpty(old_rect) && dirty) list->Add(old_rect);
      Recompute();
      new_rect = {};
      ComputeScreenRect(reinterpret_cast<Surface16*>(a), &new_rect);
      if (!RectIsEmpty(new_rect) && dirty) list->Add(new_rect);
      return 1;
    }
    case kLayerCommit:
      dirty = 0;
      // From here on, the placement just updated is the one the next update treats as left behind.
      old_rect = new_rect;
      return 1;
    case kLayerMarkDirty: MarkDirty(int32_t(a)); return 1;
    default: return TransformNode::OnMessage(message, a, b);
  }
}

Sprite::Sprite(Surface16* source_surface, const SpriteFrame* sprite_frame, uint32_t blit_flags)
    : source(source_surface) {
  if (sprite_frame)
    frame = *sprite_frame;
  else
    FrameFromSource();
  params.flags = blit_flags;
  params.level = 32;
  Visual::SetPosition(0, 0);
}

Sprite::~Sprite() {
  // Without release_source the surface belongs to someone else, who must keep it alive as long as
  // the sprite uses it.
  if (release_source && source) source->Release();
}

void Sprite::FrameFromSource() {
  frame = SpriteFrame{};
  if (!source) return;
  frame.width = uint16_t(source->Width());
  frame.height = uint16_t(source->Height());
  frame.source = {0, 0, source->Width(), source->Height()};
}

// A null frame means the whole source surface; with no source either, the old frame stays and
// nothing is marked dirty.
void Sprite::SetSourceRect(const SpriteFrame* sprite_frame) {
  if (sprite_frame)
    frame = *sprite_frame;
  else if (source)
    FrameFromSource();
  else
    return;
  OnMessage(kLayerMarkDirty, kDirtyShape, 0);
}

void Sprite::ComputeScreenRect(Surface16*, Rect* out) {
  // The caller has emptied the rectangle beforehand, so a hidden sprite lists just its old area,
  // which erases it.
  if (!visible()) return;
  int16_t p[2];
  matrix->TransformPoint(&position.x, p);
  // The origin is the point of the frame that sits on the position: a transformed x of 100 with
  // origin 8 and width 20 covers 92 to 112.
  int32_t left = int16_t(p[0] - frame.origin_x), top = int16_t(p[1] - frame.origin_y);
  *out = {left, top, left + frame.width, top + frame.height};
}

void Sprite::Draw(void* context) {
  if (!visible() || !source || !context) return;
  auto* target = reinterpret_cast<Surface16*>(static_cast<DrawContext16*>(context)->words[3]);
  if (!target) return;
  Rect r = IntersectRects(new_rect, target->clip);
  // Passes the unclipped corner along with the clipped rectangle, so the frame stays aligned when
  // part of it is cut off.
  if (!RectIsEmpty(r)) target->Blt(new_rect.left, new_rect.top, source, &frame.source, &r, &params);
}

// If changed source pixels are the sole reason, just their part of the sprite is listed; a move or
// a new shape needs the whole rectangle. With the frame starting at 32, changed pixels 40 to 44
// and the sprite placed at 100, the part is 108 to 112.
void Sprite::AddChanged(RectList* list, const Rect& placed) {
  if (dirty == kDirtySourcePixels && source) {
    Rect r = IntersectRects(frame.source, source->dirty);
    if (RectIsEmpty(r)) return;  // the changed pixels are not in the frame
    int32_t left = placed.left - frame.source.left + r.left, top = placed.top - frame.source.top + r.top;
    list->Add({left, top, left + (r.right - r.left), top + (r.bottom - r.top)});
    return;
  }
  list->Add(placed);
}

int32_t Sprite::OnMessage(uint32_t message, MessageArg a, MessageArg b) {
  switch (message) {
    case kLayerUpdate: {
      auto* list = reinterpret_cast<RectList*>(b);
      if (source && !RectIsEmpty(source->dirty)) dirty |= kDirtySourcePixels;
      if (!RectIsEmpty(old_rect) && dirty) AddChanged(list, old_rect);
      Recompute();
      new_rect = {};
      ComputeScreenRect(reinterpret_cast<Surface16*>(a), &new_rect);
      if (!RectIsEmpty(new_rect) && dirty) AddChanged(list, new_rect);
      return 1;
    }
    case kLayerCommit:
      dirty = 0;
      old_rect = new_rect;
      // Several sprites may share a surface. Clearing its dirty area at commit, not during the
      // update, lets them all see the change first.
      if (source) source->dirty = {};
      return 1;
    case kTransformHitTest: {
      auto* point = reinterpret_cast<Point*>(a);
      if (!visible() || !source || !point || !b) return 0;
      // The frame's top-left corner sits at the position minus the origin.
      const Point original = *point;
      // On a hit the point is left in frame coordinates for the caller: position 100, origin 8 and
      // point 95 give 3. On a miss it is restored, so the next node tests the original point.
      point->x = Trunc(double(point->x) - (double(position.x) - frame.origin_x));
      point->y = Trunc(double(point->y) - (double(position.y) - frame.origin_y));
      if (point->x >= 0 && point->x <= frame.width - 1 && point->y >= 0 && point->y <= frame.height - 1) {
        *reinterpret_cast<Node**>(b) = this;
        return 1;
      }
      *point = original;
      return 0;
    }
    default: return Visual::OnMessage(message, a, b);
  }
}
