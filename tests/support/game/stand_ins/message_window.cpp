// Stand-in for the message windows until they are built: a group with a frame canvas and a
// text window inside it, opened and closed at once.
#include "game/message_window.h"

#include "base/act.h"
#include "game/text_window.h"

namespace {

int Done(ACT* task, int32_t message, uintptr_t, uintptr_t) {
  if (message == kACTMade) task->state = -1;
  return 0;
}

}  // namespace

MessageWindow::MessageWindow(int32_t width, int32_t height, int32_t left, int32_t right, int32_t top, int32_t bottom) {
  frame = new CanvasObject(width, height);
  Adopt(frame);
  text = new TextWindow(width - left - right, height - top - bottom);
  text->SetPosition(float(left), float(top));
  Adopt(text);
}
MessageWindow::~MessageWindow() = default;
int32_t MessageWindow::OnMessage(uint32_t message, MessageArg a, MessageArg b) {
  return NodeObject::OnMessage(message, a, b);
}
ACT* MessageWindow::StartOpen() { return MakeACT(Done, 0); }
ACT* MessageWindow::StartClose() { return MakeACT(Done, 0); }
void MessageWindow::CloseModal() {}

GameMessageWindow::GameMessageWindow(int32_t width, int32_t height, int32_t left, int32_t right, int32_t top,
                                     int32_t bottom)
    : MessageWindow(width, height, left, right, top, bottom) {}
