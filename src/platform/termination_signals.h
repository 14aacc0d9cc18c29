#pragma once
// The signals by which the desktop session (logout, shutdown), a terminal (Ctrl+C, a closed
// terminal) and `kill` ask the program to end: SIGTERM, SIGINT and SIGHUP. The window program
// answers them with the shutdown a confirmed close runs, so they must not end it where they land:
// they are blocked in every thread and read on the UI thread alone (Toolkit::OnTerminationRequest).
// A signal the process was started ignoring (nohup, a script's background job) stays ignored.

#include <signal.h>

namespace talvane {

// SIGTERM, SIGINT and SIGHUP, without those the process was started ignoring.
sigset_t TerminationSignals();

// Blocks the termination signals in the calling thread; the threads it starts afterwards inherit
// the block. Called first in main, before any thread exists, so that no thread is left where such
// a signal could end the process; they wait, pending, for their reader.
void BlockTerminationSignals();

// The calling thread's signal mask without the termination signals: the mask for a program started
// from here (posix_spawnattr_setsigmask), which would otherwise inherit the block and outlive
// every signal meant to end it.
sigset_t ChildSignalMask();

}  // namespace talvane
