#include <pthread.h>

#include "platform/termination_signal_set.h"

namespace talvane {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

// A blocked signal is never discarded, even one whose action is to be ignored: it waits for its
// reader, who would take it for a request to end. So a signal ignored from the start is left out.
sigset_t TerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kTerminationSignals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&set, signal);
  }
  return set;
}

void BlockTerminationSignals() {
  const sigset_t set = TerminationSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

sigset_t ChildSignalMask() {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  for (const int signal : kTerminationSignals) sigdelset(&mask, signal);
  return mask;
}

}  // namespace talvane
