// The composite screen objects: each is a transform node of the scene tree and a drawable of
// the drawing tree in one object, sharing the transform part's single Node. Adopting one into a
// group composite links its drawable under the group's drawable, and the scene order of the
// siblings becomes their z.
#pragma once

#include <cstdint>

#include "draw/draw_node.h"
#include "draw/tiled_present.h"
#include "scene/transform_node.h"

// Messages of the drawable links.
enum DrawLinkMessage : uint32_t {
  kDrawLinkChild = 0x40C9,  // a: the child's DrawNode*; the receiver takes it as a drawing child
  kDrawLinkZ = 0x40CA,      // a: index; the receiver's drawable takes z = a
  kDrawLinkRenumber = 0x40CB,
};

// Float position -> drawing position: truncated toward zero, clamped to the 32-bit range
// (NaN becomes 0).
int32_t TruncatePosition(float v);

// The group composites' renumbering: child i of the scene container gets kDrawLinkZ with a = i.
void RenumberDrawChildren(NodeContainer* container);

// The root of everything shown: the window's drawing root under the scene's group.
class WindowObject : public TransformGroup, public GdiWindow {
 public:
  WindowObject();
  ~WindowObject() override;

  // The scene's child operations; the drawing tree's are reached through draw_root().
  using GdiWindow::OnMessage;
  using NodeContainer::AddChild;
  using NodeContainer::RemoveChild;
  int32_t OnMessage(uint32_t message, MessageArg a, MessageArg b) override;

  GdiWindow* draw_root() { return this; }
};

// A group whose drawable is a plain node drawing nothing itself, with its children unclipped.
class NodeObject : public TransformGroup, public DrawNode {
 public:
  NodeObject();
  ~NodeObject() override;

  using NodeContainer::AddChild;
  using NodeContainer::RemoveChild;

  const Point* SetPosition(const Point* point) override;
  // Stores the transform position and moves the drawable to the truncated position.
  void SetPosition(float x, float y) override;
  // The drawable's own setter, kept in step: the transform position follows it.
  int32_t SetPosition(int32_t x, int32_t y) override;
  int32_t OnMessage(uint32_t message, MessageArg a, MessageArg b) override;
  // The visible bit alone also shows or hides the drawable.
  void SetFlags(uint16_t bits, int32_t on) override;

  DrawNode* drawable() { return this; }
};

// A transform node with no drawable: the base of the picture and canvas objects.
class SceneObject : public TransformNode {
 public:
  SceneObject() = default;
};

class ImageObject : public SceneObject, public ImageNode {
 public:
  ImageObject(DibSurface* source, const Rect* rect);
  ~ImageObject() override;

  const Point* SetPosition(const Point* point) override;
  void SetPosition(float x, float y) override;
  int32_t SetPosition(int32_t x, int32_t y) override;
  int32_t OnMessage(uint32_t message, MessageArg a, MessageArg b) override;
  void SetFlags(uint16_t bits, int32_t on) override;

  ImageNode* drawable() { return this; }
};

// A 32-bit canvas of the given size (a failed creation leaves an empty canvas).
class CanvasObject : public SceneObject, public CanvasNode {
 public:
  CanvasObject(int32_t width, int32_t height);
  ~CanvasObject() override;

  const Point* SetPosition(const Point* point) override;
  void SetPosition(float x, float y) override;
  int32_t SetPosition(int32_t x, int32_t y) override;
  int32_t OnMessage(uint32_t message, MessageArg a, MessageArg b) override;
  void SetFlags(uint16_t bits, int32_t on) override;

  CanvasNode* drawable() { return this; }
  DibSurface* surface() { return this; }
};
