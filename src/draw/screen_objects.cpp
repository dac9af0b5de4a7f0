// The composite screen objects: their positions, visibility and the drawable-link messages.
#include "draw/screen_objects.h"

#include <cmath>

namespace {

MessageArg DrawNodeArg(DrawNode* node) { return reinterpret_cast<MessageArg>(node); }
DrawNode* DrawNodeOf(MessageArg a) { return reinterpret_cast<DrawNode*>(a); }

// Message 1 on a leaf or group composite: its drawable is announced to the scene parent.
void AnnounceToParent(Node* self, DrawNode* drawable) {
  if (NodeContainer* parent = self->parent()) parent->OnMessage(kDrawLinkChild, DrawNodeArg(drawable), 0);
}

// Takes a child's drawable under `under` and gives every scene child its z.
void LinkChild(NodeContainer* container, DrawNode* under, MessageArg a) {
  if (DrawNode* child = DrawNodeOf(a)) child->SetParent(under);
  RenumberDrawChildren(container);
}

// The composites keep their two halves in step: the transform takes the exact position, the
// drawable the truncated one; the visible bit alone also shows or hides the drawable.
template <class Object>
void MoveBothHalves(Object* object, float x, float y) {
  object->TransformNode::SetPosition(x, y);
  object->DrawNode::SetPosition(TruncatePosition(x), TruncatePosition(y));
}

template <class Object>
void SetFlagsOnBothHalves(Object* object, uint16_t bits, int32_t on) {
  if (bits == kNodeVisible) object->DrawNode::SetVisible(on != 0);
  object->Node::SetFlags(bits, on);
}

// A leaf composite's messages: it announces its drawable when adopted and takes its z.
template <class Object>
int32_t LeafMessage(Object* object, uint32_t message, MessageArg a, MessageArg b) {
  switch (message) {
    case kNodeAdopted: AnnounceToParent(object, object->drawable()); return 1;
    case kDrawLinkZ: object->DrawNode::SetZ(int32_t(a)); return 1;
    default: return object->TransformNode::OnMessage(message, a, b);
  }
}

}  // namespace

int32_t TruncatePosition(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return int32_t(v);
}

void RenumberDrawChildren(NodeContainer* container) {
  int32_t i = 0;
  for (Node* child = container->FirstChild(); child; child = child->NextSibling(), ++i)
    child->OnMessage(kDrawLinkZ, i, 0);
}

WindowObject::WindowObject() = default;
WindowObject::~WindowObject() = default;

int32_t WindowObject::OnMessage(uint32_t message, MessageArg a, MessageArg b) {
  switch (message) {
    case kDrawLinkChild: LinkChild(this, draw_root(), a); return 1;
    case kDrawLinkZ: draw_root()->SetZ(int32_t(a)); return 1;
    case kDrawLinkRenumber: RenumberDrawChildren(this); return 1;
    default: return TransformGroup::OnMessage(message, a, b);
  }
}

NodeObject::NodeObject() : DrawNode(nullptr) {
  MarkNotOwnedByParent();
  SetClipChildren(0);
}

NodeObject::~NodeObject() = default;

const Point* NodeObject::SetPosition(const Point* point) {
  SetPosition(float(point->x), float(point->y));
  return point;
}

void NodeObject::SetPosition(float x, float y) { MoveBothHalves(this, x, y); }

int32_t NodeObject::SetPosition(int32_t x, int32_t y) {
  SetPosition(float(x), float(y));
  return 1;
}

int32_t NodeObject::OnMessage(uint32_t message, MessageArg a, MessageArg b) {
  switch (message) {
    case kNodeAdopted: AnnounceToParent(this, drawable()); return 1;
    case kDrawLinkChild: LinkChild(this, drawable(), a); return 1;
    case kDrawLinkZ: DrawNode::SetZ(int32_t(a)); return 1;
    case kDrawLinkRenumber: RenumberDrawChildren(this); return 1;
    default: return TransformGroup::OnMessage(message, a, b);
  }
}

void NodeObject::SetFlags(uint16_t bits, int32_t on) { SetFlagsOnBothHalves(this, bits, on); }

ImageObject::ImageObject(DibSurface* source, const Rect* rect) : ImageNode(nullptr, source, rect) {
  MarkNotOwnedByParent();
}

ImageObject::~ImageObject() = default;

const Point* ImageObject::SetPosition(const Point* point) {
  SetPosition(float(point->x), float(point->y));
  return point;
}

void ImageObject::SetPosition(float x, float y) { MoveBothHalves(this, x, y); }

int32_t ImageObject::SetPosition(int32_t x, int32_t y) {
  SetPosition(float(x), float(y));
  return 1;
}

int32_t ImageObject::OnMessage(uint32_t message, MessageArg a, MessageArg b) {
  return LeafMessage(this, message, a, b);
}

void ImageObject::SetFlags(uint16_t bits, int32_t on) { SetFlagsOnBothHalves(this, bits, on); }

CanvasObject::CanvasObject(int32_t width, int32_t height) : CanvasNode(nullptr, 32) {
  MarkNotOwnedByParent();
  CanvasNode::Create(width, height);  // a failure leaves an empty canvas that draws nothing
}

CanvasObject::~CanvasObject() = default;

const Point* CanvasObject::SetPosition(const Point* point) {
  SetPosition(float(point->x), float(point->y));
  return point;
}

void CanvasObject::SetPosition(float x, float y) { MoveBothHalves(this, x, y); }

int32_t CanvasObject::SetPosition(int32_t x, int32_t y) {
  SetPosition(float(x), float(y));
  return 1;
}

int32_t CanvasObject::OnMessage(uint32_t message, MessageArg a, MessageArg b) {
  return LeafMessage(this, message, a, b);
}

void CanvasObject::SetFlags(uint16_t bits, int32_t on) { SetFlagsOnBothHalves(this, bits, on); }
