// The retained drawing tree: nodes placed relative to their parents, ordered by z, with
// visibility and the dirty-rectangle bookkeeping that lets a frame redraw only what changed.
// ImageNode shows a rectangle of a surface; CanvasNode is a surface that shows itself.
#pragma once

#include <cstdint>
#include <vector>

#include "base/rect.h"
#include "pixel/dib_surface.h"
#include "pixel/draw_params.h"

class DirtyTileMap;

// Change flags of a node.
enum DrawChange : uint32_t {
  kDrawChanged = 1,
  kDrawMoved = 2,
  kDrawVisibilityChanged = 4,
};

class DrawNode {
 public:
  // With a parent, the node is appended to its children.
  explicit DrawNode(DrawNode* parent);
  // Deletes the children (last first; children the parent does not own are only unlinked),
  // then leaves the parent, whose pending area takes the node's last-shown one.
  virtual ~DrawNode();
  DrawNode(const DrawNode&) = delete;
  DrawNode& operator=(const DrawNode&) = delete;

  // Setters: SetVisible, SetZ and SetParent return the previous value; the others 1.
  virtual int32_t SetVisible(int32_t flag);
  virtual int32_t SetPosition(int32_t x, int32_t y);
  // Without a parent nothing is stored and the current z is returned.
  virtual int32_t SetZ(int32_t z);
  virtual int32_t SetOrigin(int32_t x, int32_t y);
  // Null, or a negative width or height, makes the content empty. A root resets its tree.
  virtual int32_t SetRect(const Rect* rect);
  // Refuses (returns null, changes nothing) the node itself, null and its own descendants.
  virtual DrawNode* SetParent(DrawNode* parent);
  // Hooks: called on every node the dirty pass visits when the render is not forced, and once
  // after an invalidated node's area has been reported.
  //
  // The hooks (these two, Draw and DrawAfterChildren) may change the tree while it is walked:
  // add, remove, reorder and delete nodes. The walk still visits every child once that is in
  // the array when it gets there, and what changed is drawn in full from the next frame on.
  // Only the nodes the walk is inside (the one whose hook runs and its ancestors) must stay:
  // deleting one of them is refused with an assertion.
  virtual void OnUpdate();
  virtual void OnInvalidated();
  // Draws the node's visible content (content coordinates; the surface's origin and clip are
  // set for it). Nonzero: draw the children.
  virtual int32_t Draw(DibSurface* surface, const Rect* visible);
  virtual void DrawAfterChildren(DibSurface* surface, const Rect* visible);

  // Marks part of the content (null: all of it) for redrawing. Returns 1.
  int32_t Invalidate(const Rect* rect);
  int32_t SetClipChildren(int32_t flag);
  // SetRect with the size changed and the top-left corner kept.
  int32_t Resize(int32_t width, int32_t height);

  // The dirty pass on a root: every changed area in root coordinates goes to the map.
  // Nonzero when anything was reported.
  int32_t UpdateDirty(DirtyTileMap* map, int32_t not_forced);
  // Draws rectangle rect of the node (content coordinates; null: the content) onto the
  // surface with its top-left corner at surface pixel (origin x + x, origin y + y).
  void RenderInto(DibSurface* surface, int32_t x, int32_t y, const Rect* rect);

  static void AddChild(DrawNode* parent, DrawNode* child);
  // 0 when the child is not there (or there is no parent).
  static int32_t RemoveChild(DrawNode* parent, DrawNode* child);
  static void SortChildren(DrawNode* node, int32_t only_this_node);
  // Marks a subtree for complete redraw; 1 when the node takes part (visible, or forced).
  static int32_t CollectAll(DrawNode* node, int32_t force_visibility, int32_t force_moved);
  static void ResetTree(DrawNode* node);
  static void DrawTree(DrawNode* node, DibSurface* surface, Point p, Point pos, const Rect& clip);

  DrawNode* draw_parent() const { return parent_; }
  const Rect& content() const { return content_; }
  int32_t x() const { return x_; }
  int32_t y() const { return y_; }
  int32_t origin_x() const { return origin_x_; }
  int32_t origin_y() const { return origin_y_; }
  int32_t draw_visible() const { return visible_; }
  int32_t z() const { return z_; }
  int32_t clip_children() const { return clip_children_; }
  uint32_t change_flags() const { return change_; }
  const Rect& invalid() const { return invalid_; }
  const Rect& pending() const { return pending_; }
  const Rect& last_shown() const { return last_shown_; }
  const std::vector<DrawNode*>& children() const { return children_; }

 protected:
  // The drawable half of a composite screen object belongs to that object: a drawing parent
  // only links it and unlinks it when the parent goes.
  void MarkNotOwnedByParent() { owned_by_parent_ = false; }

 private:
  static int32_t UpdateDirtyAt(DrawNode* node, DirtyTileMap* map, int32_t x, int32_t y, Rect clip, int32_t not_forced);
  // Calls visit on each child in order while the hooks may change the array (see OnUpdate).
  template <typename Visit>
  static void ForEachChild(DrawNode* node, Visit visit);

  // Marks a node as one the walk is inside for as long as the mark lives.
  class Walking;

  DrawNode* parent_ = nullptr;
  Rect content_;
  int32_t x_ = 0, y_ = 0;
  int32_t visible_ = 1;
  Rect invalid_;
  int32_t origin_x_ = 0, origin_y_ = 0;
  int32_t z_ = 0;
  int32_t clip_children_ = 1;
  int32_t invalidated_ = 0;
  Rect pending_;     // root coordinates
  Rect last_shown_;  // root coordinates
  int32_t sort_needed_ = 0;
  uint32_t change_ = 0;
  std::vector<DrawNode*> children_;
  bool owned_by_parent_ = true;
  int32_t walking_ = 0;     // walks inside this node now
  uint64_t walk_mark_ = 0;  // the last walk over its parent's children that visited it
};

// A rectangle of a source surface (not owned), drawn with a parameter block.
class ImageNode : public DrawNode {
 public:
  ImageNode(DrawNode* parent, DibSurface* source, const Rect* rect);

  // With a source, null means the whole source.
  int32_t SetRect(const Rect* rect) override;
  // Nothing without a source; otherwise DrawOp of the content rectangle. Returns 1.
  int32_t Draw(DibSurface* surface, const Rect* visible) override;
  // Returns the previous source.
  virtual DibSurface* SetSource(DibSurface* source, const Rect* rect);

  // Copies the block (null: all 0); with invalidate, the whole content is redrawn.
  int32_t SetDrawParams(const DrawParams* params, int32_t invalidate);

  DibSurface* source() const { return source_; }
  const DrawParams& draw_params() const { return params_; }

 private:
  DibSurface* source_ = nullptr;
  DrawParams params_;
};

// A surface and the node that shows it, in one object. Whoever draws into the surface
// invalidates the changed area on the node.
class CanvasNode : public DibSurface, public ImageNode {
 public:
  CanvasNode(DrawNode* parent, int bit_depth);

  // Makes the pixels and shows all of them.
  int Create(int32_t width, int32_t height) override;
  // Always the canvas's own surface; only the rectangle is taken.
  DibSurface* SetSource(DibSurface* source, const Rect* rect) override;
};
