// The 16-bit Screen: its frame (update, redraw of the dirty rectangles, software cursor, frame
// tasks, presentation), its release and its messages.
#include "display/screen.h"

#include "base/act.h"
#include "base/input.h"
#include "base/rect.h"
#include "display/dc_copy.h"
#include "display/display_device.h"

// Draws one frame by gathering changed rectangles from the node tree, clearing and redrawing each
// under its own clip, then laying the cursor on top. The areas touched by the tree and by the
// cursor are collected apart and handed to Present, which copies them to the window or the primary
// surface. skip_counter lets frames pass without presentation; the commit, the list reset and the
// clearing of dirty wait for a presented frame.
int32_t NoSoftwareCursor = 0;

// The origin is the hot spot: preset 0 hangs from the mouse position by its corner, while preset
// 2, with (8, 8), is centred on it.
const SpriteFrame CursorPresets[3] = {
    {16, 16, 0, 0, {0, 0, 16, 16}, 0},
    {16, 16, 4, 0, {16, 0, 32, 16}, 0},
    {16, 16, 8, 8, {112, 0, 128, 16}, 0},
};

Screen::Screen(Surface16* cursor, const SpriteFrame* cursor_frame) : cursor_surface(cursor) {
  if (cursor) {
    // Not added to the tree here, so Render places, updates, draws and commits it by hand.
    cursor_sprite_ = new Sprite(cursor, cursor_frame, 0);
    cursor_sprite_->params.flags = KeySkipMarked;  // marked pixels of the cursor are transparent
    NoSoftwareCursor = 0;
  } else {
    NoSoftwareCursor = 1;
  }
  pivot = {0, 0, 0};
  Layer::SetPosition(0, 0);
  dirty_list_ = std::make_unique<RectList>(kScreenDirtyCapacity);
  cursor_list_ = std::make_unique<RectList>(kScreenDirtyCapacity);
}

Screen::~Screen() {
  if (cursor_sprite_) cursor_sprite_->Destroy();
}

int32_t Screen::Release() {
  if (ref_count() > 1) {
    Close();
    return Surface16::Release();
  }
  // Named with its class because the virtual Destroy leads back to Release and would recurse.
  Node::Destroy();
  return 0;
}

int32_t Screen::Destroy() { return Release(); }

int32_t Screen::OnMessage(uint32_t message, MessageArg a, MessageArg b) {
  switch (message) {
    case kLayerRedraw:
      if (a) dirty_list_->Add(*reinterpret_cast<const Rect*>(a));
      return 1;
    case kLayerCopyRect: {
      auto* window = reinterpret_cast<plat::Window*>(b);
      plat::DisplayDc* source = GetDC();
      plat::DisplayDc target = WindowDc(window);
      if (source && a && target.bits) {
        const Rect& r = *reinterpret_cast<const Rect*>(a);
        CopyToDc(target, r.left, r.top, r.right - r.left, r.bottom - r.top, SourceOfDc(*source), r.left, r.top);
        plat::PresentClient(window);
      }
      if (source) ReleaseDC();
      return 1;
    }
    default: return Layer::OnMessage(message, a, b);
  }
}

void Screen::SetCursorPreset(int32_t preset) {
  if (preset < 0 || preset > 2 || !cursor_sprite_) return;
  cursor_sprite_->SetSourceRect(&CursorPresets[preset]);
}

void Screen::Render(void* context) {
  // Works on a copy, so the caller's context keeps its own target word.
  DrawContext16 copy = context ? *static_cast<DrawContext16*>(context) : DrawContext16{};
  Surface16* s = this;
  copy.words[3] = reinterpret_cast<intptr_t>(s);
  RectList& list = *dirty_list_;
  Rect a, b;
  bool drawn = false;

  Layer::OnMessage(kLayerUpdate, reinterpret_cast<MessageArg>(s), reinterpret_cast<MessageArg>(&list));
  for (int32_t i = 0; i < list.count(); ++i) {
    Rect& r = list[i];
    r = IntersectRects(r, bounds);
    if (RectIsEmpty(r)) continue;
    // The area is cleared first because the tree draws only what is there now and would leave
    // traces of moved nodes.
    Fill(&r, 0, 0);
    clip = r;
    a = UnionRects(a, r);
    // A skipped frame leaves the list unreset, so these rectangles come up again next time.
    if (skip_counter == 0) TransformGroup::Draw(&copy);
    drawn = true;
  }

  int32_t mouse_x = g_input.mouse_x, mouse_y = g_input.mouse_y;
  // Redrawing the tree may have painted over the cursor, so it is renewed then even if the mouse
  // stood still.
  if (!NoSoftwareCursor && cursor_sprite_ && (drawn || mouse_x != last_mouse_x || mouse_y != last_mouse_y)) {
    RectList& cursor = *cursor_list_;
    cursor.Reset(list_mode);
    cursor_sprite_->SetPosition(float(mouse_x), float(mouse_y));
    cursor_sprite_->MarkDirty(kDirtyMoved);
    cursor_sprite_->OnMessage(kLayerUpdate, reinterpret_cast<MessageArg>(s), reinterpret_cast<MessageArg>(&cursor));
    for (int32_t i = 0; i < cursor.count(); ++i) {
      Rect& r = cursor[i];
      r = IntersectRects(r, bounds);
      if (RectIsEmpty(r)) continue;
      Fill(&r, 0, 0);
      clip = r;
      b = UnionRects(b, r);
      // Restores the picture under the cursor before the sprite is drawn on top.
      TransformGroup::Draw(&copy);
    }
    cursor_sprite_->Draw(&copy);
    cursor_sprite_->OnMessage(kLayerCommit, 0, 0);
    last_mouse_x = mouse_x;
    last_mouse_y = mouse_y;
  }

  if (skip_counter == 0) {
    Layer::OnMessage(kLayerCommit, 0, 0);
    list.Reset(list_mode);
    clip = {};
  }
  RunACTLayers(4, 4);
  // Read after the tasks ran, so that areas they add to dirty are presented too.
  a = UnionRects(a, dirty);
  if (skip_counter == 0) {
    Present(copy, a, b);
    dirty = {};  // a skipped frame keeps what was drawn for the next presented one
    // With an interval of 2, one presented frame is followed by two skipped ones.
    skip_counter = skip_interval;
  } else {
    --skip_counter;
  }
}

void Screen::Present(const DrawContext16& context, const Rect& a, const Rect& b) {
  auto* device = reinterpret_cast<DisplayDevice*>(context.words[2]);
  if (!device) return;
  plat::DisplayDc* source_dc = GetDC();
  if (!source_dc) return;
  PixelSource source = SourceOfDc(*source_dc);
  if (present_mode == 0) {
    plat::DisplayDc target = WindowDc(device->window());
    bool copied = false;
    for (const Rect* r : {&a, &b}) {
      if (RectIsEmpty(*r) || !device->drawing_enabled || !target.bits) continue;
      CopyToDc(target, r->left, r->top, r->right - r->left, r->bottom - r->top, source, r->left, r->top);
      copied = true;
    }
    // Shown once after both copies, and not at all when nothing was copied.
    if (copied) plat::PresentClient(device->window());
  } else {
    plat::DisplayDc* target = nullptr;
    if (device->primary() && plat::GetSurfaceDc(device->primary(), &target) == plat::kDisplayOk) {
      for (const Rect* r : {&a, &b}) {
        if (RectIsEmpty(*r)) continue;
        int32_t left = r->left, top = r->top, right = r->right, bottom = r->bottom;
        // The primary surface covers the whole screen: with the client area at (100, 50), left 10
        // becomes 110, while the source is still read at 10.
        plat::ClientToScreen(device->window(), &left, &top);
        plat::ClientToScreen(device->window(), &right, &bottom);
        if (device->drawing_enabled) CopyToDc(*target, left, top, right - left, bottom - top, source, r->left, r->top);
      }
      plat::ReleaseSurfaceDc(device->primary(), target);
    }
  }
  ReleaseDC();
}
