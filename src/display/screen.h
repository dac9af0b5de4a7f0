// The 16-bit Screen: the root Layer of the 16-bit tree and, as a Surface16, its back buffer;
// it keeps the dirty-rectangle list, an optional software-cursor sprite and the frame-skip
// state, and copies what changed to the window.
#pragma once

#include <cstdint>
#include <memory>

#include "display/layer.h"
#include "display/surface16.h"

// 1 when the last Screen was built without a cursor surface.
extern int32_t NoSoftwareCursor;
// The three 16 x 16 cursor cells.
extern const SpriteFrame CursorPresets[3];

constexpr int32_t kScreenDirtyCapacity = 500;

class Screen : public Layer, public Surface16 {
 public:
  // The back buffer is made by the owner (Surface16::Create, then Dib16::GetDC).
  Screen(Surface16* cursor_surface, const SpriteFrame* cursor_frame);

  // With more than one reference: closes (children destroyed, parent left) and counts down.
  // With the last one: closes and deletes the whole Screen. The node's Destroy is the same.
  int32_t Release() override;
  int32_t Destroy() override;
  int32_t OnMessage(uint32_t message, MessageArg a, MessageArg b) override;
  // The node's draw: update, redraw what changed, the cursor, the tasks, presentation.
  void Draw(void* context) override { Render(context); }
  void Render(void* context);

  // Presets 0 to 2 of the cursor sprite; other numbers are ignored.
  void SetCursorPreset(int32_t preset);
  void SetSkip(int32_t interval, int32_t counter) {
    skip_interval = interval;
    skip_counter = counter;
  }

  RectList* dirty_list() const { return dirty_list_.get(); }
  Sprite* cursor_sprite() const { return cursor_sprite_; }

  Surface16* cursor_surface = nullptr;  // not counted
  int32_t last_mouse_x = 0, last_mouse_y = 0;
  int32_t list_mode = 0;
  int32_t present_mode = 0;  // 0: the window's context; else the primary surface's, at screen coordinates
  int32_t skip_interval = 0;
  int32_t skip_counter = 0;

 protected:
  ~Screen() override;

 private:
  void Present(const DrawContext16& context, const Rect& a, const Rect& b);

  Sprite* cursor_sprite_ = nullptr;
  std::unique_ptr<RectList> dirty_list_;
  std::unique_ptr<RectList> cursor_list_;  // the cursor pass's own, so skipped frames keep the list
};
