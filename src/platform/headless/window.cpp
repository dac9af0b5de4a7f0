// The headless backend of windows, menus and dialogs: nothing is shown, the framebuffer stays
// in memory, and dialogs are answered by the scripts a test queued.
#include <deque>

#include "platform/call_log.h"
#include "platform/headless/windowing.h"
#include "platform/window_internal.h"

namespace plat {

// Lets tests drive windows, menus and dialogs without a screen: window operations do nothing or
// count, while queued scripts play the user. Tests change the state through the functions in the
// headless namespace, the platform layer reaches it through kHeadlessWindowOps, and both meet in
// the one object behind H(). Dialog scripts are consumed in queue order, so a test queues them in
// the order the dialogs will open.
void ResetWindowState();
void ResetMenuState();

namespace {

struct Scripted {
  int32_t id;
  headless::DialogScript script;
};

struct HeadlessWindowing {
  std::deque<Scripted> dialogs;
  std::function<void(const std::string&)> unexpected;
  uint64_t presents = 0;
  std::function<bool()> wait_hook;
};

HeadlessWindowing& H() {
  static HeadlessWindowing h;
  return h;
}

void Report(const std::string& what) {
  if (H().unexpected) H().unexpected(what);
}

void HeadlessCreateMain(Window*) {}
void HeadlessDestroyMain(Window*) {}
void HeadlessPump() {}
bool HeadlessWait() { return H().wait_hook ? H().wait_hook() : false; }
void HeadlessPresent(Window*) { ++H().presents; }

void HeadlessRunDialog(Dialog* d) {
  SendToDialog(d, kWmPaint, 0, 0);
  d->paint_due = false;
  int32_t id = d->tmpl->id;
  // Only the front of the queue is compared. With scripts for 5 and 7 queued, opening dialog 9
  // reports that 5 was expected, closes 9 and leaves both scripts waiting.
  if (H().dialogs.empty() || H().dialogs.front().id != id) {
    Report("dialog " + std::to_string(id) + " opened with no script for it" +
           (H().dialogs.empty() ? std::string() : " (expected " + std::to_string(H().dialogs.front().id) + ")"));
    CloseDialogBox(d);
  } else {
    // The script leaves the queue before it runs, so a dialog that it opens in turn is matched
    // against the next script, not this one.
    headless::DialogScript script = std::move(H().dialogs.front().script);
    H().dialogs.pop_front();
    if (script) script(d);
    if (!d->ended) Report("dialog " + std::to_string(id) + " still open after its script");
  }
  EndDialog(d, -1);  // no effect once the dialog has ended
}

WindowRect HeadlessDesktop() { return {0, 0, 1024, 768}; }
void HeadlessShowCursor(bool) {}

// The entry with the id on the path from the bar, or false when grey or missing.
bool Reachable(Menu* menu, uint32_t id) {
  for (MenuEntry& e : menu->entries) {
    // A grey or disabled popup is skipped whole, so enabled items beneath it are unreachable too.
    if (e.flags & (kMfGrayed | kMfDisabled)) continue;
    if (e.popup ? Reachable(e.popup, id) : (!(e.flags & kMfSeparator) && e.id == id)) return true;
  }
  return false;
}

}  // namespace

// The initialiser is positional: the functions must stay in the field order of WindowOps.
const WindowOps kHeadlessWindowOps = {HeadlessCreateMain, HeadlessDestroyMain, HeadlessPump,    HeadlessWait,
                                      HeadlessPresent,    HeadlessRunDialog,   HeadlessDesktop, HeadlessShowCursor};

namespace headless {

// The handler for unexpected events is kept across a reset; the wait hook is not.
void ResetWindowing() {
  ResetWindowState();
  ResetMenuState();
  H().dialogs.clear();
  H().presents = 0;
  H().wait_hook = nullptr;
}

void SetWindowingUnexpectedHandler(std::function<void(const std::string&)> handler) {
  H().unexpected = std::move(handler);
}

void QueueDialogAnswer(int32_t template_id, DialogScript script) {
  H().dialogs.push_back({template_id, std::move(script)});
}

size_t PendingDialogAnswers() { return H().dialogs.size(); }

bool ChooseMenuCommand(uint32_t id) {
  Window* main = MainWindowHandle();
  Menu* bar = MenuOfWindow(main);
  if (!bar || !Reachable(bar, id)) {
    Report("menu command " + std::to_string(id) + " is not reachable in the menu bar");
    return false;
  }
  LogCall("menu", "choose " + std::to_string(id));
  // Posted, not sent: the command is still waiting in the queue when this returns true.
  PostMessage(main, kWmCommand, MakeWParam(id, 0), 0);
  return true;
}

uint64_t PresentCount() { return H().presents; }

void SetWaitHook(std::function<bool()> hook) { H().wait_hook = std::move(hook); }

}  // namespace headless
}  // namespace plat
