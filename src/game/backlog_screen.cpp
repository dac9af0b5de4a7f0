// The backlog screen: the stored message texts line by line in a fixed column under a dark
// veil, scrolled by the arrow keys, the two scroll buttons and the draggable thumb.
#include "game/backlog_screen.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/input.h"
#include "base/rect.h"
#include "draw/screen_objects.h"
#include "draw/text_layout.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "pixel/font.h"
#include "platform/sjis.h"
#include "shell/frame_step.h"

namespace {

constexpr int32_t kVisibleLines = 25;
constexpr int32_t kThumbTop = 36;      // the thumb's travel, top edge at top 0 ...
constexpr int32_t kThumbBottom = 532;  // ... and at the maximum top
constexpr int32_t kThumbTravel = kThumbBottom - kThumbTop;
constexpr Rect kUpButton{688, 16, 720, 36};
constexpr Rect kDownButton{688, 564, 720, 584};
constexpr Rect kTrackSource{0, 240, 32, 808};
constexpr Rect kThumbSource{32, 240, 56, 272};
constexpr int32_t kThumbX = 692;
constexpr uint32_t kCloseBits = kInputMouseRight | kInputCancel;

// One entry per line of each text, then an empty line (null) after each text.
std::vector<const char*> LineIndex() {
  std::vector<const char*> lines;
  for (const std::string& text : BacklogList) {
    const char* p = text.c_str();
    lines.push_back(p);
    for (; *p; ++p)
      if (*p == '\n') lines.push_back(p + 1);  // 0x0A is never a trail byte
    lines.push_back(nullptr);
  }
  return lines;
}

bool Over(const Rect& rect, int32_t x, int32_t y) { return HitTestRects(&rect, 1, x, y) == 0; }

// The screen's objects, in the window object in drawing order; destroyed on every way out.
struct BacklogObjects {
  Font font;
  ScopedObject<CanvasObject> veil;
  ScopedObject<CanvasObject> column;
  ScopedObject<ImageObject> track;
  ScopedObject<ImageObject> thumb;

  explicit BacklogObjects(bool with_thumb) {
    veil.reset(new CanvasObject(800, 600));
    veil->FillRect(nullptr, 0xFF000000);
    DrawParams params;
    params.flags = kDrawOpacity;
    params.opacity = 192;
    veil->SetDrawParams(&params, 1);
    g_window_root->Adopt(veil.get());
    veil->Show();

    column.reset(new CanvasObject(552, 600));
    column->SetPosition(124.0f, 0.0f);
    column->FillRect(nullptr, 0x00000000);
    params = DrawParams{};
    params.flags = kDrawPerPixelWeight;
    column->SetDrawParams(&params, 1);
    column->SetTextAntialias(1);
    font.Init(SJIS(u8"ＭＳ 明朝"), -24);
    column->surface()->SetFont(&font);
    g_window_root->Adopt(column.get());

    track.reset(new ImageObject(g_system_picture, &kTrackSource));
    track->SetDrawParams(&params, 1);
    track->SetPosition(688.0f, 16.0f);
    g_window_root->Adopt(track.get());

    if (with_thumb) {
      thumb.reset(new ImageObject(g_system_picture, &kThumbSource));
      thumb->SetPosition(float(kThumbX), float(kThumbBottom));
      g_window_root->Adopt(thumb.get());
    }
  }

  ~BacklogObjects() { Destroy(); }

  void Destroy() {
    column.reset();
    veil.reset();
    track.reset();
    thumb.reset();
  }
};

class Backlog {
 public:
  Backlog() : lines_(LineIndex()), objects_(count() > kVisibleLines) {
    max_top_ = count() > kVisibleLines ? count() - kVisibleLines : 0;
    top_ = max_top_;
    thumb_rect_ = Rect{kThumbX, kThumbBottom, kThumbX + 24, kThumbBottom + 32};
    TextLayout::Init(&layout_);
    layout_.box = Rect{0, 0, 552, 600};
    layout_.style = 0;
    layout_.cell_width = 24;
    layout_.line_height = 24;
  }

  void Run() {
    for (;;) {
      PumpFrame();
      const int32_t x = g_input.mouse_x, y = g_input.mouse_y;
      if (redraw_) Redraw();
      if (dragging_) {
        Drag(y);
        continue;
      }
      if ((g_input.repeat & kInputMouseLeft) && objects_.thumb && Over(thumb_rect_, x, y)) {
        dragging_ = true;
        grab_ = y - thumb_rect_.top;
        continue;
      }
      const bool left = (g_input.repeat & kInputMouseLeft) != 0;
      const bool up = (g_input.repeat & kInputUp) || (left && Over(kUpButton, x, y));
      const bool down = (g_input.repeat & kInputDown) || (left && Over(kDownButton, x, y));
      if (up && top_ > 0) {
        --top_;
        redraw_ = true;
      }
      if (down && top_ + kVisibleLines < count()) {
        ++top_;
        redraw_ = true;
      }
      if ((up || down) && max_top_ != 0) PlaceThumb(int32_t(int64_t(top_) * kThumbTravel / max_top_) + kThumbTop);
      if (g_input.pressed & kCloseBits) break;
    }
    objects_.Destroy();
    PumpFrame();
  }

 private:
  int32_t count() const { return int32_t(lines_.size()); }

  void Redraw() {
    CanvasObject* column = objects_.column.get();
    column->FillRect(nullptr, 0x00000000);
    layout_.pen_x = layout_.pen_y = 0;
    Rect dirty;
    for (int32_t i = top_; i < count() && i < top_ + kVisibleLines; ++i) {
      const char* text = lines_[size_t(i)];
      const std::string_view line(text ? text : "", text ? std::strcspn(text, "\n") : 0);
      for (size_t at = 0, n; (n = plat::SjisTextCharLength(line, at)) != 0; at += n) {
        const uint8_t b = uint8_t(line[at]);
        if (n == 2)
          TextLayout::PutGlyph(column, &layout_, uint32_t(b) << 8 | uint8_t(line[at + 1]), &dirty);
        else if (plat::IsSjisLead(b))
          break;  // a lead byte without its trail byte ends the line
        else
          TextLayout::PutGlyph(column, &layout_, b, &dirty);
      }
      TextLayout::PutGlyph(column, &layout_, '\n', &dirty);
    }
    column->Invalidate(nullptr);
    redraw_ = false;
  }

  void Drag(int32_t mouse_y) {
    const int32_t thumb_y = std::clamp(mouse_y - grab_, kThumbTop, kThumbBottom);
    // Exact in integers: the product is truncated once, as the screen's fraction of the travel.
    const int32_t top = int32_t(int64_t(thumb_y - kThumbTop) * max_top_ / kThumbTravel);
    if (top != top_) {
      top_ = top;
      redraw_ = true;
    }
    PlaceThumb(thumb_y);
    if (!(g_input.held & kInputMouseLeft)) dragging_ = false;
  }

  void PlaceThumb(int32_t y) {
    if (!objects_.thumb) return;
    objects_.thumb->SetPosition(float(kThumbX), float(y));
    MoveRectTo(thumb_rect_, kThumbX, y);
  }

  std::vector<const char*> lines_;
  BacklogObjects objects_;
  TextLayout layout_;
  int32_t top_ = 0;
  int32_t max_top_ = 0;
  Rect thumb_rect_;
  bool redraw_ = true;
  bool dragging_ = false;
  int32_t grab_ = 0;
};

}  // namespace

void ShowBacklog() {
  // A ScriptException from a frame (a menu request) leaves through the objects' destructor,
  // which takes everything off the screen; the exception goes on as it is.
  Backlog backlog;
  backlog.Run();
}
