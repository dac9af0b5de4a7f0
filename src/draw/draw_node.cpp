// The drawing tree: setters, children, the dirty pass and the tree walk that draws.
#include "draw/draw_node.h"

#include <algorithm>
#include <cassert>

#include "draw/tiled_present.h"

namespace {

// Keeps a tree of drawable nodes and repaints in two passes. Setters only record change flags; the
// dirty pass, UpdateDirty, turns these into areas to repaint, both where a node was last shown and
// where it shows now, and reports them in root coordinates. RenderInto then walks the same tree in
// z order and draws each visible node before its children. Both passes add up positions on the way
// down and sort children lazily, and hooks may alter the tree while either is running.
bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Sums of positions, offsets and edges saturate: a node placed at the far end of the
// coordinate range (a script can put it there) ends up off screen instead of wrapping.
int32_t Sat(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

Rect Offset(const Rect& r, int32_t dx, int32_t dy) {
  return {Sat(int64_t(r.left) + dx), Sat(int64_t(r.top) + dy), Sat(int64_t(r.right) + dx), Sat(int64_t(r.bottom) + dy)};
}

// Each walk over a child array marks the children it visits with a number of its own.
uint64_t g_child_walks = 0;

}  // namespace

DrawNode::DrawNode(DrawNode* parent) {
  if (parent) {
    parent_ = parent;
    AddChild(parent, this);
  }
}

// A scope guard, so that the early returns of both walks also lower the count which the node's
// destructor asserts to be zero.
class DrawNode::Walking {
 public:
  explicit Walking(DrawNode* node) : node_(node) { ++node_->walking_; }
  ~Walking() { --node_->walking_; }
  Walking(const Walking&) = delete;
  Walking& operator=(const Walking&) = delete;

 private:
  DrawNode* node_;
};

// If visiting B in [A, B, C] removes A, slot 1 holds C, so the scan restarts: B carries this
// walk's mark and is skipped, and C is visited. After the visit the child is compared by address
// only, since its hook may have led to its deletion.
template <typename Visit>
void DrawNode::ForEachChild(DrawNode* node, Visit visit) {
  const uint64_t walk = ++g_child_walks;
  const std::vector<DrawNode*>& kids = node->children_;
  for (size_t i = 0; i < kids.size(); ++i) {
    DrawNode* child = kids[i];
    if (child->walk_mark_ == walk) continue;  // visited already, and moved since
    child->walk_mark_ = walk;
    // The index wraps to 0 at the loop's increment when the restart below sets it to the largest
    // size_t.
    visit(child);
    // A hook changed the array: look through it again from the start for children not yet visited.
    if (i >= kids.size() || kids[i] != child) i = size_t(-1);
  }
}

// Children go first, so that their last-shown areas gather in this node's pending area and pass to
// the parent with its own in the final RemoveChild.
DrawNode::~DrawNode() {
  assert(walking_ == 0 && "a drawing node deleted while the tree walk is inside it");
  while (!children_.empty()) {
    DrawNode* child = children_.back();
    if (child->owned_by_parent_) {
      delete child;  // its destructor takes it out of this node
    } else {
      RemoveChild(this, child);
      child->parent_ = nullptr;
    }
  }
  if (parent_) RemoveChild(parent_, this);
}

// The visibility flag lets CollectAll process a node that has just been hidden; without it the old
// image would stay on screen.
int32_t DrawNode::SetVisible(int32_t flag) {
  if (flag == visible_) return flag;
  int32_t old = visible_;
  change_ |= kDrawChanged | kDrawVisibilityChanged;
  visible_ = flag;
  return old;
}

int32_t DrawNode::SetPosition(int32_t x, int32_t y) {
  if (x == x_ && y == y_) return 1;
  x_ = x;
  y_ = y;
  change_ |= kDrawChanged | kDrawMoved;
  return 1;
}

// The new order takes effect when the parent's children are next sorted, at the start of a walk
// over them.
int32_t DrawNode::SetZ(int32_t z) {
  if (!parent_ || z == z_) return z_;
  int32_t old = z_;
  z_ = z;
  parent_->sort_needed_ = 1;
  change_ |= kDrawChanged;
  return old;
}

int32_t DrawNode::SetOrigin(int32_t x, int32_t y) {
  if (x == origin_x_ && y == origin_y_) return 1;
  origin_x_ = x;
  origin_y_ = y;
  // The origin moves the node and its children just as the position does.
  change_ |= kDrawChanged | kDrawMoved;
  return 1;
}

int32_t DrawNode::SetRect(const Rect* rect) {
  if (!rect || rect->right < rect->left || rect->bottom < rect->top)
    content_ = {};
  else
    content_ = *rect;
  // A new rectangle is a new clip for the children: they are collected with the node, so that
  // their last-shown areas follow.
  change_ |= kDrawChanged | kDrawMoved;
  // A root starts afresh: this clears the flags just set, forgets the last-shown areas and marks
  // the content of the whole tree for redrawing.
  if (!parent_) ResetTree(this);
  return 1;
}

// Null is also the result for a node that had no parent before, so it does not by itself mean
// refusal.
DrawNode* DrawNode::SetParent(DrawNode* parent) {
  if (parent == parent_) return parent;
  if (!parent) return nullptr;
  for (DrawNode* p = parent; p; p = p->parent_)
    if (p == this) return nullptr;  // itself or one of its descendants
  DrawNode* old = parent_;
  // Unlinking comes first: it hands the old image's area to the old parent and marks the whole
  // subtree for redrawing under the new one.
  if (old) RemoveChild(old, this);
  AddChild(parent, this);
  parent_ = parent;
  return old;
}

void DrawNode::OnUpdate() {}
void DrawNode::OnInvalidated() {}
int32_t DrawNode::Draw(DibSurface*, const Rect*) { return 1; }
void DrawNode::DrawAfterChildren(DibSurface*, const Rect*) {}

// Sets no change flag, so the children are not collected and the last-shown area is not queued.
int32_t DrawNode::Invalidate(const Rect* rect) {
  if (!rect)
    invalid_ = content_;
  else
    invalid_ = IntersectRects(UnionRects(invalid_, *rect), content_);
  invalidated_ = 1;
  return 1;
}

int32_t DrawNode::SetClipChildren(int32_t flag) {
  int32_t old = clip_children_;
  clip_children_ = flag;
  // Children drawn outside the node until now must be repainted where they were.
  change_ |= kDrawChanged | kDrawMoved;
  return old;
}

int32_t DrawNode::Resize(int32_t width, int32_t height) {
  Rect r{content_.left, content_.top, int32_t(int64_t(content_.left) + width), int32_t(int64_t(content_.top) + height)};
  return SetRect(&r);
}

// Links downwards only; the constructor and SetParent set the child's own parent pointer.
void DrawNode::AddChild(DrawNode* parent, DrawNode* child) {
  auto& kids = parent->children_;
  if (kids.size() == kids.capacity()) kids.reserve(kids.size() + std::max<size_t>(kids.size(), 1));
  kids.push_back(child);
  parent->change_ |= kDrawChanged;
  parent->sort_needed_ = 1;
}

// Leaves the child's parent pointer as it was; the caller must replace or clear it, unless the
// child is being destroyed.
int32_t DrawNode::RemoveChild(DrawNode* parent, DrawNode* child) {
  if (!parent) return 0;
  auto& kids = parent->children_;
  auto it = std::find(kids.begin(), kids.end(), child);
  if (it == kids.end()) return 0;
  // Both forces are on so that hidden nodes and clipped descendants also give up their last-shown
  // areas, which the parent reports in its next dirty pass.
  CollectAll(child, 1, 1);
  parent->pending_ = UnionRects(parent->pending_, child->pending_);
  child->pending_ = {};
  kids.erase(it);
  return 1;
}

void DrawNode::SortChildren(DrawNode* node, int32_t only_this_node) {
  if (node->sort_needed_) {
    node->sort_needed_ = 0;
    // Insertion sort: stable (equal z keeps the insertion order), allocates nothing, and the
    // array is nearly sorted after a single change.
    auto& kids = node->children_;
    for (size_t i = 1; i < kids.size(); ++i) {
      DrawNode* c = kids[i];
      size_t j = i;
      // The strict comparison keeps equal z values in order. For z values 0, 5, 2 the 5 moves up
      // one slot and the 2 lands between.
      while (j > 0 && kids[j - 1]->z_ > c->z_) {
        kids[j] = kids[j - 1];
        --j;
      }
      kids[j] = c;
    }
  }
  if (!only_this_node)
    for (DrawNode* c : node->children_) SortChildren(c, 0);
}

// Gathers the old areas of a subtree into its top node's pending area and marks the contents
// invalid. The flags are consumed even when a hidden node is then passed over.
int32_t DrawNode::CollectAll(DrawNode* node, int32_t force_visibility, int32_t force_moved) {
  uint32_t f = node->change_;
  node->change_ = 0;
  int32_t fv = force_visibility || (f & kDrawVisibilityChanged);
  int32_t fm = force_moved || (f & kDrawMoved);
  if (!node->visible_ && !fv) return 0;
  // Clipped children of a node that has not moved lie within its own last-shown area, which is
  // repainted anyway, so they can be left out.
  if (!node->clip_children_ || fm) {
    for (DrawNode* c : node->children_) {
      if (CollectAll(c, fv, fm)) {
        node->pending_ = UnionRects(node->pending_, c->pending_);
        c->pending_ = {};
      }
    }
  }
  node->invalid_ = node->content_;
  node->pending_ = UnionRects(node->pending_, node->last_shown_);
  return 1;
}

void DrawNode::ResetTree(DrawNode* node) {
  node->change_ = 0;
  node->invalid_ = node->content_;
  node->last_shown_ = {};
  node->pending_ = {};
  for (DrawNode* c : node->children_) ResetTree(c);
}

int32_t DrawNode::UpdateDirty(DirtyTileMap* map, int32_t not_forced) {
  return UpdateDirtyAt(this, map, 0, 0, content_, not_forced);
}

// Handles one node and then its children; x and y carry the parent's accumulated position, and
// clip is the area in which the node may show.
int32_t DrawNode::UpdateDirtyAt(DrawNode* node, DirtyTileMap* map, int32_t x, int32_t y, Rect clip,
                                int32_t not_forced) {
  Walking walking(node);
  int32_t result = 0;
  // Runs before the flags are read, so changes made by the hook count in this same pass.
  if (not_forced) node->OnUpdate();
  if (node->change_) CollectAll(node, 0, 0);
  // Comes before the visibility test, so a node that was just hidden still has its old area
  // repainted.
  if (!Empty(node->pending_)) {
    if (map) map->AddDirtyRect(&node->pending_);
    node->pending_ = {};
    result = 1;
  }
  const bool root = node->parent_ == nullptr;
  if (!root) {
    if (!node->visible_) return result;
    x = Sat(int64_t(x) + node->x_ + node->origin_x_);
    y = Sat(int64_t(y) + node->y_ + node->origin_y_);
  }
  if (!Empty(node->invalid_)) {
    const Rect& c = node->content_;
    bool whole = node->invalid_ == c;
    // Moves the invalid area from content to root coordinates: with the content's left edge at 10
    // and the node at 100, content column 20 becomes 110.
    Rect shown = IntersectRects(Offset(node->invalid_, Sat(int64_t(x) - c.left), Sat(int64_t(y) - c.top)), clip);
    if (!Empty(shown)) {
      // A partial area must not replace the last-shown one, or a later move would repaint too
      // little of the old image.
      if (whole) node->last_shown_ = shown;
      if (map) map->AddDirtyRect(&shown);
      if (node->invalidated_) {
        node->invalidated_ = 0;
        node->OnInvalidated();
      }
      result = 1;
    } else if (whole) {
      node->last_shown_ = {};
    }
    node->invalid_ = {};
  }
  // Nothing of such a node shows, so its clipped children are passed over too, along with their
  // update hooks.
  if (node->clip_children_ && Empty(node->last_shown_)) return result;
  // A root's position shifts its children but not its own content, which is why it is added only
  // after the content was reported.
  if (root) {
    x = Sat(int64_t(x) + node->x_ + node->origin_x_);
    y = Sat(int64_t(y) + node->y_ + node->origin_y_);
  } else if (node->clip_children_) {
    clip = node->last_shown_;
  }
  SortChildren(node, 1);
  ForEachChild(node, [&](DrawNode* c) { result |= UpdateDirtyAt(c, map, x, y, clip, not_forced); });
  return result;
}

// Here clip is in root coordinates, p is the surface pixel of its top-left corner, and pos is the
// position accumulated above this node.
void DrawNode::DrawTree(DrawNode* node, DibSurface* surface, Point p, Point pos, const Rect& clip) {
  Walking walking(node);
  const bool root = node->parent_ == nullptr;
  Point base = pos;
  if (!root) {
    if (!node->visible_) return;
    base = {Sat(int64_t(pos.x) + node->x_ + node->origin_x_), Sat(int64_t(pos.y) + node->y_ + node->origin_y_)};
  }
  const Rect& c = node->content_;
  // Content coordinates -> root coordinates: + (base - content top-left).
  const int32_t dx = Sat(int64_t(base.x) - c.left), dy = Sat(int64_t(base.y) - c.top);
  // Clips in root coordinates, then shifts the result back to content coordinates, which is what
  // Draw expects.
  Rect visible = Offset(IntersectRects(Offset(c, dx, dy), clip), Sat(-int64_t(dx)), Sat(-int64_t(dy)));
  if (Empty(visible)) visible = {};
  Point child_pos =
      root ? Point{Sat(int64_t(pos.x) + node->x_ + node->origin_x_), Sat(int64_t(pos.y) + node->y_ + node->origin_y_)}
           : base;
  SortChildren(node, 1);
  if (!Empty(visible)) {
    // With clip.left 50, p.x 0 and dx 60, the origin is 10: content column 10 is root column 70
    // and lands on surface column 20.
    const int32_t ox = Sat(int64_t(p.x) - clip.left + dx), oy = Sat(int64_t(p.y) - clip.top + dy);
    Rect surface_clip = Offset(visible, ox, oy);
    surface->SetOrigin(ox, oy);
    surface->SetClip(&surface_clip);
    int32_t r = node->Draw(surface, &visible);
    if (root && !node->visible_) return;
    Rect child_clip = clip;
    Point child_p = p;
    if (!root && node->clip_children_) {
      child_clip = Offset(visible, dx, dy);
      // Corner and clip move together, so the mapping from root coordinates to surface pixels
      // stays the same for the children.
      child_p = {Sat(int64_t(p.x) + child_clip.left - clip.left), Sat(int64_t(p.y) + child_clip.top - clip.top)};
    }
    if (r) ForEachChild(node, [&](DrawNode* ch) { DrawTree(ch, surface, child_p, child_pos, child_clip); });
    // The children have set their own origin and clip on the shared surface, so this node's are
    // put back.
    surface->SetOrigin(ox, oy);
    surface->SetClip(&surface_clip);
    node->DrawAfterChildren(surface, &visible);
    return;
  }
  if (root) {
    if (!node->visible_) return;
  } else if (node->clip_children_) {
    return;
  }
  // The node's own content is out of view, but children it does not clip may still be in view; its
  // own drawing hooks are not called.
  ForEachChild(node, [&](DrawNode* ch) { DrawTree(ch, surface, p, child_pos, clip); });
}

void DrawNode::RenderInto(DibSurface* surface, int32_t x, int32_t y, const Rect* rect) {
  const int32_t saved_ox = surface->origin_x(), saved_oy = surface->origin_y();
  const Rect saved_clip = surface->clip();
  Rect r = rect ? *rect : content_;
  const int32_t dx = saved_ox + x - r.left, dy = saved_oy + y - r.top;
  // Intersects in surface pixels and converts back: content starting at 0, drawn at pixel 20 under
  // a clip starting at 30, begins at content column 10.
  Rect part{std::max(saved_clip.left, r.left + dx) - dx, std::max(saved_clip.top, r.top + dy) - dy,
            std::min(r.right + dx, saved_clip.right) - dx, std::min(r.bottom + dy, saved_clip.bottom) - dy};
  Point p{part.left + dx, part.top + dy};
  DrawTree(this, surface, p, {0, 0}, part);
  surface->SetOrigin(saved_ox, saved_oy);
  surface->SetClip(&saved_clip);
}

// During construction the virtual calls resolve to this class, so a null rectangle already selects
// the whole source here.
ImageNode::ImageNode(DrawNode* parent, DibSurface* source, const Rect* rect) : DrawNode(parent) {
  SetSource(source, rect);
}

int32_t ImageNode::SetRect(const Rect* rect) {
  if (source_ && !rect) {
    Rect whole{0, 0, source_->width(), source_->height()};
    return DrawNode::SetRect(&whole);
  }
  return DrawNode::SetRect(rect);
}

int32_t ImageNode::Draw(DibSurface* surface, const Rect*) {
  if (!source_) return 1;  // nothing to show; DrawOp would read the target itself
  const Rect& c = content();
  // The same rectangle serves as destination and source, so content coordinates are also source
  // coordinates.
  surface->DrawOp(&c, source_, &c, &params_);
  return 1;
}

DibSurface* ImageNode::SetSource(DibSurface* source, const Rect* rect) {
  DibSurface* old = source_;
  // Stored before SetRect, which measures the new source when the rectangle is null.
  source_ = source;
  SetRect(rect);
  return old;
}

// Without the invalidate flag the new block is stored but nothing is marked, so it shows only when
// something else causes a redraw.
int32_t ImageNode::SetDrawParams(const DrawParams* params, int32_t invalidate) {
  params_ = params ? *params : DrawParams{};
  return invalidate ? Invalidate(nullptr) : 0;
}

// The node starts without a source, since there are no pixels to show until Create succeeds.
CanvasNode::CanvasNode(DrawNode* parent, int bit_depth) : DibSurface(bit_depth), ImageNode(parent, nullptr, nullptr) {}

// On failure the node's source and rectangle are left untouched.
int CanvasNode::Create(int32_t width, int32_t height) {
  if (!DibSurface::Create(width, height)) return 0;
  ImageNode::SetSource(this, nullptr);
  return 1;
}

DibSurface* CanvasNode::SetSource(DibSurface*, const Rect* rect) { return ImageNode::SetSource(this, rect); }
