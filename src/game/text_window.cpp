// The text window: cells put one by one on a transparent canvas with the per-character wait,
// and the wait cursor's frame task.
#include "game/text_window.h"

#include <memory>

#include "base/act.h"
#include "base/input.h"
#include "game/game_screen.h"
#include "platform/sjis.h"
#include "shell/frame_step.h"
#include "sound/sound_device.h"

namespace {

constexpr uint32_t kWaitCursorQuery = 7;  // frame-task message: a = 0, b = the uint32_t to fill
// A pressed bit from this set ends the wait in state 0. Other pressed bits can still show up in
// the result but do not end it.
constexpr uint32_t kClickBits = kInputOk | kInputCancel | kInputMouseLeft;
constexpr uint32_t kCursorFrameMs = 100;

// The two cursors' four frames, 16 x 16 each, in the SYSTEM picture's row 16 to 32.
constexpr Rect kCursorFrames[2][4] = {
    {{0, 16, 16, 32}, {16, 16, 32, 32}, {32, 16, 48, 32}, {48, 16, 64, 32}},
    {{64, 16, 80, 32}, {80, 16, 96, 32}, {96, 16, 112, 32}, {112, 16, 128, 32}},
};

// The task's user word holds the only pointer to this record once StartWaitCursor has stored it,
// and the kACTFreed message deletes it.
struct WaitCursor {
  int32_t index = 0;
  ImageObject* image = nullptr;
  const Rect* frames = nullptr;
  int32_t voice = 0;  // the channel was playing at the start
  int32_t channel = -1;
  Timer frame_time;
  // In ms. Zero turns the skip keys off for this wait; otherwise it is how long state 1 lasts
  // before the cursor ends.
  uint32_t skip_hold = 0;
  uint32_t result = 0;
};

WaitCursor* CursorOf(ACT* task) { return reinterpret_cast<WaitCursor*>(task->user); }

void SetStyleBit(TextLayout& layout, uint32_t bit, uint32_t on) {
  if (on)
    layout.style |= bit;
  else
    layout.style &= ~bit;
}

// State 0 animates and looks for a reason to end, state 1 sits out the skip hold, state 2 cleans
// up. Each call runs one state, so the clean-up comes one step after the decision. The final -1
// matches no case, and further steps do nothing.
void StepWaitCursor(ACT* task, WaitCursor& c) {
  switch (task->state) {
    case 0:
      if (c.frame_time.Elapsed(kCursorFrameMs)) {
        c.frame_time.Start();
        // The rectangle is set before the index moves. The image already starts on frame 0, so the
        // first expiry sets frame 0 again and frame 1 follows about 200 ms after the start.
        c.image->SetRect(&c.frames[c.index]);
        c.index = (c.index + 1) % 4;
      }
      // Overwritten on each step in state 0, so what the query returns is the input of the step
      // that left this state.
      c.result = g_input.pressed;
      if (c.skip_hold == 0) c.result &= ~kSkipGroup;
      // Tested before the click: when the voice ends in the same step as a press, the result is 0
      // and the press is not reported.
      if (c.voice && !IsSoundChannelPlaying(c.channel)) {
        c.result = 0;
        task->state = 2;
      } else if (c.result & kClickBits) {
        task->state = 2;
      } else if (c.skip_hold != 0 && (g_input.held & kSkipGroup)) {
        // The animation timer is reused to measure the hold, which is why the cursor stands still
        // in state 1.
        c.frame_time.Start();
        task->state = 1;
      }
      break;
    case 1:
      // The keys are not read here, so letting go of the skip key does not cancel the ending.
      if (c.frame_time.Elapsed(c.skip_hold)) task->state = 2;
      break;
    case 2:
      if (c.voice) StopSoundChannel(c.channel);
      c.image->Hide();
      task->state = -1;
      break;
  }
}

int WaitCursorAct(ACT* task, int32_t message, uintptr_t a, uintptr_t b) {
  switch (message) {
    case kACTMade:
      // The record is attached only after MakeACT returns, so the zero lets the other messages
      // recognise a task that has none yet.
      task->user = 0;
      task->state = 0;
      break;
    case kACTStep:
      if (WaitCursor* c = CursorOf(task)) StepWaitCursor(task, *c);
      break;
    case kWaitCursorQuery:
      // Without a record, or with another a, the target is left untouched; WaitClick therefore
      // sets its variable to 0 first.
      if (WaitCursor* c = CursorOf(task); c && a == 0) *reinterpret_cast<uint32_t*>(b) = c->result;
      break;
    case kACTFreed:
      if (WaitCursor* c = CursorOf(task)) {
        if (c->image) c->image->Destroy();
        delete c;
        task->user = 0;
      }
      break;
  }
  return 0;
}

}  // namespace

void TextWindowBase::SetText(uint32_t color, uint32_t delay_ms, const char* text, TextHook text_hook,
                             uint32_t argument) {
  // Begin puts all the cells before it returns, waits included, so the array only has to live for
  // this call.
  auto cells = std::make_unique<TextCell[]>(kTextCellCapacity);
  const std::span<TextCell> all(cells.get(), kTextCellCapacity);
  TextToCells(all, text);
  struct Release {
    std::span<TextCell> cells;
    // Declared after the array, this is destroyed before it, so the cells are released while their
    // memory still exists.
    ~Release() { ReleaseCells(cells); }
  } release{all};  // also when the hook throws
  Begin(color, delay_ms, cells.get(), text_hook, argument);
}

TextWindow::TextWindow(int32_t width, int32_t height) : CanvasObject(width, height) {
  CanvasObject::SetPosition(0.0f, 0.0f);
  TextLayout::Init(&layout_);
  layout_.box = Rect{0, 0, width, height};
  layout_.style = kStyleBold | kStyleShadow;
  layout_.text_color = 0xFFFFFFFF;
  DrawParams params;
  params.flags = kDrawPerPixelWeight;
  SetDrawParams(&params, 0);
  FillRect(nullptr, 0x00000000);
  font_ = std::make_unique<Font>();
  font_->Init(SJIS(u8"ＭＳ ゴシック"), -16);
  surface()->SetFont(font_.get());
  SetTextAntialias(1);
}

// The font member is destroyed before the CanvasObject base, so the surface must drop its pointer
// first or it would hold a dead font.
TextWindow::~TextWindow() { surface()->SetFont(nullptr); }

// The pen stays where it was; a caller that wants to start again at the top also calls SetCursor.
void TextWindow::Clear(uint32_t color) {
  FillRect(nullptr, color);
  Invalidate(nullptr);
}

void TextWindow::SetCursor(int32_t x, int32_t y) {
  layout_.pen_x = x;
  layout_.pen_y = y;
}

int32_t TextWindow::NewLine() {
  layout_.pen_x = 0;
  layout_.pen_y += layout_.line_height;
  return layout_.line_height;
}

Point TextWindow::GetCursor() { return Point{layout_.pen_x, layout_.pen_y}; }
Point TextWindow::GetFontMetrics() { return Point{layout_.cell_width, layout_.line_height}; }
uint32_t TextWindow::GetTextColor() { return layout_.text_color; }
uint32_t TextWindow::GetOutlineColor() { return layout_.outline_color; }
uint32_t TextWindow::GetShadowColor() { return layout_.shadow_color; }
void TextWindow::SetTextColor(uint32_t color) { layout_.text_color = color; }
void TextWindow::SetOutlineColor(uint32_t color) { layout_.outline_color = color; }
void TextWindow::SetShadowColor(uint32_t color) { layout_.shadow_color = color; }

void TextWindow::SetFont(int32_t size, int32_t gap, const char* face) {
  // The new font is made and selected before the old one goes, so the canvas never holds a
  // released font.
  auto font = std::make_unique<Font>();
  font->Init(face ? face : SJIS(u8"ＭＳ ゴシック"), -size);
  surface()->SetFont(font.get());
  font_ = std::move(font);
  layout_.cell_width = size;
  layout_.line_height = size + gap;
}

// The spare layout word is set to 0 by Begin and by nothing else.
uint32_t TextWindow::GetLayoutSpare() { return 0; }

int32_t TextWindow::GetWidth() { return content().right - content().left; }
int32_t TextWindow::GetHeight() { return content().bottom - content().top; }
void TextWindow::Hide() { CanvasObject::Hide(); }
void TextWindow::Show() { CanvasObject::Show(); }

void TextWindow::Begin(uint32_t color, uint32_t delay_ms, const TextCell* cells, TextHook text_hook,
                       uint32_t argument) {
  layout_.hook = nullptr;
  delay = delay_ms;
  layout_.text_color = color;
  hook = text_hook;
  hook_argument = argument;
  // Waiting and delay start afresh with each text, while the pen and the style bits carry over
  // from the text before.
  waiting = 1;
  surface()->SetFont(font_.get());
  ForEachCell(cells);
}

void TextWindow::ForEachCell(const TextCell* cells) {
  // There is no length to check against: the list must end with a kCellEnd cell.
  for (; cells->kind != kCellEnd; ++cells) PutCell(*cells);
}

void TextWindow::PutCell(const TextCell& cell) {
  const uint32_t value = uint32_t(cell.value);
  switch (cell.kind) {
    case kCellChar: {
      Rect dirty;
      TextLayout::PutGlyph(surface(), &layout_, value, &dirty);
      if (!RectIsEmpty(dirty)) Invalidate(&dirty);
      // The hook belongs to the wait, not to the glyph: with a delay of 0 or waiting off, it is
      // not called and no frame is run here.
      if (delay != 0 && waiting != 0) {
        if (hook) hook(hook_argument);
        // The masks change only when a frame runs: an input that ends this wait also ends
        // every later one until the next frame, so the rest appears at once.
        WaitInputTimeout(delay, kWaitClick | kWaitSkip);
      }
      break;
    }
    case kCellDelay: delay = value; break;
    case kCellColor: layout_.text_color = value; break;
    case kCellWaiting: waiting = value; break;
    case kCellBold: SetStyleBit(layout_, kStyleBold, value); break;
    case kCellShadow: SetStyleBit(layout_, kStyleShadow, value); break;
    case kCellOutline: SetStyleBit(layout_, kStyleOutline, value); break;
    default: break;  // the end cell and unknown kinds change nothing
  }
}

// Blocks until the cursor task ends. The query has to come before the ScopedACT goes out of scope,
// because freeing the task deletes the record that holds the result.
uint32_t TextWindow::WaitClick(int32_t cursor, int32_t channel) {
  ScopedACT task(StartWaitCursor(cursor, channel));
  RunTaskToEnd(task.get());
  uint32_t result = 0;
  SendACT(task.get(), kWaitCursorQuery, 0, reinterpret_cast<uintptr_t>(&result));
  return result;
}

// Replaces all style bits at once and returns the new value, not the previous one.
uint32_t TextWindow::SetStyle(uint32_t style) {
  layout_.style = style;
  return style;
}

uint32_t TextWindow::GetStyle() { return layout_.style; }

ACT* TextWindow::StartWaitCursor(int32_t cursor, int32_t channel) {
  auto c = std::make_unique<WaitCursor>();
  // Only 1 selects the second cursor; other values fall back to the first.
  c->frames = kCursorFrames[cursor == 1 ? 1 : 0];
  ScopedObject<ImageObject> image(new ImageObject(g_system_picture, &c->frames[0]));
  if (NodeContainer* parent = this->parent()) parent->Adopt(image.get());
  image->SetPosition(float(TruncatePosition(position.x) + GetWidth()),
                     float(TruncatePosition(position.y) + GetHeight()));
  DrawParams params;
  params.flags = kDrawPerPixelWeight;
  image->SetDrawParams(&params, 1);
  c->skip_hold = skip_hold_time;
  c->channel = channel;
  // Only a channel already playing counts as a voice; otherwise a silent channel would end the
  // wait on its first step.
  c->voice = channel != -1 ? IsSoundChannelPlaying(channel) : 0;
  c->frame_time.Start();
  // From here the task owns the record and the image, and frees both with itself.
  ACT* task = MakeACT(WaitCursorAct, reinterpret_cast<uintptr_t>(this));
  c->image = image.release();
  task->user = reinterpret_cast<uintptr_t>(c.release());
  return task;
}
