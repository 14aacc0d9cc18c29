#pragma once
// The console's control events as termination requests (platform/termination_signals.h): Ctrl+C,
// Ctrl+Break, the console's close, the user's logoff and the system's shutdown. Once
// BlockTerminationSignals has put the program's handler in place, an event no longer ends the
// process: it is kept pending until the toolkit takes it on the UI thread. The handler runs on a
// thread of the system's; a close, a logoff or a shutdown ends the process as soon as it returns,
// so for those it waits (a few seconds at most, as the system allows) until the request has been
// handled, so that the shutdown the program runs for it has finished when the process goes.

#include <functional>

namespace talvane {

// `wake` is called (from the system's thread) for each event from now on, and at once when one is
// pending already; it must only hand over to the UI thread. An empty one lets events wait again.
void WatchTerminationRequests(std::function<void()> wake);

// Takes the pending request: true when there was one.
bool TakeTerminationRequest();

// The request taken last has been answered: a close, logoff or shutdown waiting for that may end
// the process now.
void TerminationRequestHandled();

}  // namespace talvane
