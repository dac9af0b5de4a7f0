// Requests from outside to end the program (SIGTERM, SIGINT, SIGHUP): they end it as the
// orderly quit does, without a question. The signal handler only notes the request; the
// message pump hands it to the main window as kWmEndSession, and the modal loops of the
// backends (boxes, dialogs, open menus) give way when they see it.
#pragma once

namespace plat {

// Installs the handlers. A second signal of the same kind ends the process at once, as if
// no handler were there (for a program that no longer reaches its pump).
void WatchTerminationSignals();
// Puts back the handlers found at WatchTerminationSignals and forgets any request.
void StopWatchingTerminationSignals();

// A signal came since WatchTerminationSignals.
bool TerminationRequested();
// True once per request: the pump posts kWmEndSession then.
bool TakeTerminationRequest();

}  // namespace plat
