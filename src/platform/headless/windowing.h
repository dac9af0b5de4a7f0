// Controls of the headless backend's windows, menus and dialogs, for tests: start from
// nothing, choose menu commands as a person would, answer dialogs by script, and count
// presented frames. An unexpected dialog or an unreachable command is reported.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dialog.h"

namespace plat::headless {

// Destroys every window and menu, drops queued messages, classes and dialog scripts.
void ResetWindowing();

// Called with a description when a dialog opens with no script for it, or a scripted menu
// command cannot be reached.
void SetWindowingUnexpectedHandler(std::function<void(const std::string& what)> handler);

// The next dialog must be template_id; the script acts on it with the control actions of
// dialog.h (ClickControl, TypeIntoEdit, ...). A dialog still open after its script is
// reported and ended with -1.
using DialogScript = std::function<void(Dialog* dialog)>;
void QueueDialogAnswer(int32_t template_id, DialogScript script);
size_t PendingDialogAnswers();

// Picks the item from the main window's attached bar: it must be there and enabled (its
// popups too); then kWmCommand is posted to the window. Answers whether it could.
bool ChooseMenuCommand(uint32_t id);

// How often the main window's picture was shown.
uint64_t PresentCount();

// Runs when the program waits for a message with an empty queue (GetMessage): it may post
// messages, as events that arrive during the wait, and answers whether the wait goes on.
// Without one, nothing can arrive and the wait ends at once.
void SetWaitHook(std::function<bool()> hook);

}  // namespace plat::headless
