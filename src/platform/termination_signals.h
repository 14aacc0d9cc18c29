#pragma once
// The requests by which the desktop session (logout, shutdown), a terminal or console (Ctrl+C, a
// closed terminal or console window) and, on Linux, `kill` ask the program to end. The window
// program answers them with the shutdown a confirmed close runs, so they must not end it where
// they land: they are held back from the start and read on the UI thread alone
// (Toolkit::OnTerminationRequest).
//
// Linux: SIGTERM, SIGINT and SIGHUP, blocked in every thread (termination_signal_set.h has the set
// and the mask a child is started with). Windows: the console's control events, taken by a
// handler of the program's that keeps them pending for the toolkit instead of ending the process.

namespace talvane {

// Holds the termination requests back from now on. Called first in main, before any thread
// exists, so that no thread is left where such a request could end the process (on Linux the
// threads started afterwards inherit the block); they wait, pending, for their reader.
void BlockTerminationSignals();

}  // namespace talvane
