#include "cli/signal_stop.h"

#include <signal.h>

#include <cstdio>
#include <ctime>

#include "platform/termination_signals.h"

namespace talvane::cli {

SignalStop::SignalStop() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &pipeBefore_);
  BlockTerminationSignals();
  reader_ = std::thread([this] {
    const sigset_t set = TerminationSignals();
    const timespec wait{0, 200 * 1000 * 1000};  // a look at done_ five times a second
    while (!done_) {
      const int signal = sigtimedwait(&set, nullptr, &wait);
      if (signal <= 0) continue;
      received_ = signal;
      stop_.request_stop();
      return;
    }
  });
}

SignalStop::~SignalStop() {
  done_ = true;
  reader_.join();
  sigaction(SIGPIPE, &pipeBefore_, nullptr);
  const int signal = received_;
  if (signal == 0) {
    const sigset_t set = TerminationSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return;
  }
  std::fflush(nullptr);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigaction(signal, &plain, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);  // the pending signal ends the process here
}

}  // namespace talvane::cli
