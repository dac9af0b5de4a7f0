// Stand-in for the message windows until they are built: an empty group that opens and
// closes at once.
#include "game/message_window.h"

#include "base/act.h"

namespace {

int Done(ACT* task, int32_t message, uintptr_t, uintptr_t) {
  if (message == kACTMade) task->state = -1;
  return 0;
}

}  // namespace

MessageWindow::MessageWindow(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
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
