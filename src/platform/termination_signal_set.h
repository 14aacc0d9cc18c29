#pragma once
// The termination signals of a POSIX system (termination_signals.h): SIGTERM, SIGINT and SIGHUP.
// A signal the process was started ignoring (nohup, a script's background job) stays ignored.
// Only the Linux back-ends and the Qt toolkit include this.

#include <signal.h>

#include "platform/termination_signals.h"

namespace talvane {

// SIGTERM, SIGINT and SIGHUP, without those the process was started ignoring.
sigset_t TerminationSignals();

// The calling thread's signal mask without the termination signals: the mask for a program started
// from here (posix_spawnattr_setsigmask), which would otherwise inherit the block and outlive
// every signal meant to end it.
sigset_t ChildSignalMask();

}  // namespace talvane
