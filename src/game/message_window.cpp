// Message windows: the frame and the text window inside it, the opening and closing frame
// tasks for the four styles, and the game's window with its five buttons.
#include "game/message_window.h"

#include <new>

#include "base/act.h"
#include "game/game_screen.h"
#include "game/text_window.h"
#include "shell/frame_step.h"

namespace {

constexpr uint32_t kFrameOpacity = 128;
constexpr int32_t kWipeStep = 8;
constexpr int32_t kFadeStep = 2;

// The axis a wipe runs along: the rectangle's two edges on it and the frame's position on it.
struct WipeAxis {
  int32_t& lo;
  int32_t& hi;
  int32_t& pos;
};

bool VerticalWipe(uint32_t style) { return style == kOpenWipeVertical; }

WipeAxis AxisOf(uint32_t style, Rect& rect, int32_t& x, int32_t& y) {
  return VerticalWipe(style) ? WipeAxis{rect.top, rect.bottom, y} : WipeAxis{rect.left, rect.right, x};
}

uint32_t FrameOpacity(CanvasObject* frame) { return frame->draw_params().opacity; }

void SetFrameOpacity(CanvasObject* frame, uint32_t opacity) {
  DrawParams params = frame->draw_params();
  params.opacity = opacity;
  frame->SetDrawParams(&params, 1);
}

int32_t FrameX(CanvasObject* frame) { return TruncatePosition(frame->position.x); }
int32_t FrameY(CanvasObject* frame) { return TruncatePosition(frame->position.y); }

// A wipe starts from (or shrinks to) the centre: one column of an odd extent, two of an even
// one. The counter of its ticks starts at the low edge of those columns.
int32_t WipeCounter(int32_t extent) { return extent % 2 != 0 ? extent / 2 : extent / 2 - 1; }

// Places the frame for one wipe step and shows the window.
void ShowWipe(MessageWindow* w, const Rect& rect, int32_t x, int32_t y) {
  w->frame->SetPosition(float(x), float(y));
  w->frame->SetRect(&rect);
  w->Show();
}

struct OpenRecord {
  int32_t counter = 0;
  MessageWindow* window = nullptr;
  uint32_t target = 0;
  Rect rect;
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
};

struct CloseRecord {
  int32_t counter = 0;
  MessageWindow* window = nullptr;
  int32_t saved = 0;  // the opacity of a fade, the frame's x or y of a wipe
  Rect rect;
  Rect initial;
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
};

template <class Record>
Record* RecordOf(ACT* task) {
  return reinterpret_cast<Record*>(task->user);
}

// The record of the task's window, owned by the task; null when the task ends at once because
// the window is already shown (`to_shown`) or hidden (not `to_shown`).
template <class Record>
Record* NewRecord(ACT* task, bool to_shown) {
  auto* w = reinterpret_cast<MessageWindow*>(task->value);
  auto* r = new (std::nothrow) Record;
  task->user = reinterpret_cast<uintptr_t>(r);
  if (!r || w->visible() == to_shown) {
    task->state = -1;
    return nullptr;
  }
  r->window = w;
  return r;
}

// The frame task of an opening or closing: make sets the record up (or ends the task at once),
// step runs one tick, and the record goes with the task.
template <class Record>
int AnimationAct(ACT* task, int32_t message, void (*make)(ACT*), void (*step)(ACT*, Record&)) {
  switch (message) {
    case kACTMade: make(task); break;
    case kACTStep:
      if (Record* r = RecordOf<Record>(task); r && task->state != -1) step(task, *r);
      break;
    case kACTFreed:
      delete RecordOf<Record>(task);
      task->user = 0;
      break;
  }
  return 0;
}

void MakeOpen(ACT* task) {
  OpenRecord* r = NewRecord<OpenRecord>(task, true);
  if (!r) return;
  MessageWindow* w = r->window;
  switch (w->style) {
    case kOpenFade:
      w->text->Hide();
      r->target = FrameOpacity(w->frame);
      r->counter = 0;
      break;
    case kOpenWipeHorizontal:
    case kOpenWipeVertical: {
      w->text->Hide();
      r->rect = w->frame->content();
      r->width = r->rect.right - r->rect.left;
      r->height = r->rect.bottom - r->rect.top;
      r->x = FrameX(w->frame);
      r->y = FrameY(w->frame);
      WipeAxis axis = AxisOf(w->style, r->rect, r->x, r->y);
      const int32_t extent = VerticalWipe(w->style) ? r->height : r->width;
      r->counter = WipeCounter(extent);
      axis.lo = r->counter;
      axis.hi = extent / 2 + 1;
      axis.pos += r->counter;
      break;
    }
    default:
      w->Show();
      w->text->Show();
      task->state = -1;
      break;
  }
}

void StepOpen(ACT* task, OpenRecord& r) {
  MessageWindow* w = r.window;
  if (w->style == kOpenFade) {
    w->Show();
    if (r.counter > int32_t(r.target)) r.counter = int32_t(r.target);
    SetFrameOpacity(w->frame, uint32_t(r.counter));
    if (r.counter == int32_t(r.target)) {
      w->text->Show();
      task->state = -1;
    } else {
      r.counter += kFadeStep;
    }
    return;
  }
  ShowWipe(w, r.rect, r.x, r.y);
  if (r.counter == 0) {
    w->text->Show();
    task->state = -1;
    return;
  }
  WipeAxis axis = AxisOf(w->style, r.rect, r.x, r.y);
  r.counter -= kWipeStep;
  axis.lo -= kWipeStep;
  axis.hi += kWipeStep;
  axis.pos -= kWipeStep;
  if (r.counter < 0) {  // the last step reaches the full extent exactly
    axis.lo -= r.counter;
    axis.hi += r.counter;
    axis.pos -= r.counter;
    r.counter = 0;
  }
}

int MessageWindowOpenAct(ACT* task, int32_t message, uintptr_t, uintptr_t) {
  return AnimationAct<OpenRecord>(task, message, MakeOpen, StepOpen);
}

void MakeClose(ACT* task) {
  CloseRecord* r = NewRecord<CloseRecord>(task, false);
  if (!r) return;
  MessageWindow* w = r->window;
  switch (w->style) {
    case kOpenFade:
      w->text->Hide();
      r->counter = r->saved = int32_t(FrameOpacity(w->frame));
      break;
    case kOpenWipeHorizontal:
    case kOpenWipeVertical: {
      w->text->Hide();
      r->rect = r->initial = w->frame->content();
      r->width = r->rect.right - r->rect.left;
      r->height = r->rect.bottom - r->rect.top;
      r->x = FrameX(w->frame);
      r->y = FrameY(w->frame);
      const bool vertical = VerticalWipe(w->style);
      r->saved = vertical ? r->y : r->x;
      r->counter = WipeCounter(vertical ? r->height : r->width);
      break;
    }
    default:
      w->Hide();
      task->state = -1;
      break;
  }
}

void StepClose(ACT* task, CloseRecord& r) {
  MessageWindow* w = r.window;
  if (w->style == kOpenFade) {
    if (r.counter < 0) r.counter = 0;
    SetFrameOpacity(w->frame, uint32_t(r.counter));
    if (r.counter == 0) {
      w->Hide();
      SetFrameOpacity(w->frame, uint32_t(r.saved));
      w->text->Show();
      task->state = -1;
    } else {
      r.counter -= kFadeStep;
    }
    return;
  }
  ShowWipe(w, r.rect, r.x, r.y);
  if (r.counter == 0) {
    // The text window's own flag is set again while the window is hidden, so the next
    // instant opening needs only the window shown.
    w->text->Show();
    w->Hide();
    w->frame->SetRect(&r.initial);
    if (VerticalWipe(w->style))
      w->frame->SetPosition(float(r.x), float(r.saved));
    else
      w->frame->SetPosition(float(r.saved), float(r.y));
    task->state = -1;
    return;
  }
  WipeAxis axis = AxisOf(w->style, r.rect, r.x, r.y);
  r.counter -= kWipeStep;
  axis.lo += kWipeStep;
  axis.hi -= kWipeStep;
  axis.pos += kWipeStep;
  if (r.counter < 0) {  // the last step ends on the centre exactly
    axis.lo += r.counter;
    axis.hi -= r.counter;
    axis.pos += r.counter;
    r.counter = 0;
  }
}

int MessageWindowCloseAct(ACT* task, int32_t message, uintptr_t, uintptr_t) {
  return AnimationAct<CloseRecord>(task, message, MakeClose, StepClose);
}

// The buttons' parts of the SYSTEM picture, top to bottom; each sits at x 752 in the window.
constexpr int32_t kButtonX = 752;
constexpr int32_t kButtonWidth = 48;
constexpr int32_t kButtonHeight = 24;
constexpr int32_t kButtonSourceTop = 288;
constexpr int32_t kButtonTop = 40;
constexpr int32_t kHoverTop = 440;  // the buttons of a window placed at (0, 400)

}  // namespace

MessageWindow::MessageWindow(int32_t width, int32_t height, int32_t left, int32_t right, int32_t top, int32_t bottom) {
  frame = new CanvasObject(width, height);
  DrawParams params;
  params.flags = kDrawPerPixelWeight | kDrawOpacity;
  params.opacity = kFrameOpacity;
  frame->SetDrawParams(&params, 0);
  frame->FillRect(nullptr, 0xFF000000);
  Adopt(frame);
  text = new TextWindow(width - left - right, height - top - bottom);
  text->SetPosition(float(left), float(top));
  text->SetCursor(0, 0);
  Adopt(text);
}

// The frame and the text window are children: they go with the window.
MessageWindow::~MessageWindow() = default;

int32_t MessageWindow::OnMessage(uint32_t message, MessageArg a, MessageArg b) {
  return NodeObject::OnMessage(message, a, b);
}

ACT* MessageWindow::StartOpen() { return MakeACT(MessageWindowOpenAct, reinterpret_cast<uintptr_t>(this)); }
ACT* MessageWindow::StartClose() { return MakeACT(MessageWindowCloseAct, reinterpret_cast<uintptr_t>(this)); }

void MessageWindow::CloseModal() {
  ScopedACT task(StartClose());
  RunTaskToEnd(task.get());
}

GameMessageWindow::GameMessageWindow(int32_t width, int32_t height, int32_t left, int32_t right, int32_t top,
                                     int32_t bottom)
    : MessageWindow(width, height, left, right, top, bottom) {
  for (int i = 0; i < kMessageButtonCount; ++i) {
    const Rect source{kButtonX, kButtonSourceTop + kButtonHeight * i, kButtonX + kButtonWidth,
                      kButtonSourceTop + kButtonHeight * (i + 1)};
    buttons[i] = new ImageObject(g_system_picture, &source);
    DrawParams params;
    params.flags = kDrawPerPixelWeight | kDrawOpacity;
    params.opacity = kFrameOpacity;
    buttons[i]->SetDrawParams(&params, 0);
    buttons[i]->SetPosition(float(kButtonX), float(kButtonTop + kButtonHeight * i));
    Adopt(buttons[i]);
    hover_rects[i] =
        Rect{kButtonX, kHoverTop + kButtonHeight * i, kButtonX + kButtonWidth, kHoverTop + kButtonHeight * (i + 1)};
  }
}
