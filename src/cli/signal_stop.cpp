/*
 * Turns termination signals into a stop request. The constructor ignores SIGPIPE, blocks the
 * termination signals and starts a reader thread that waits for one, records it and requests stop
 * on the token. The destructor wakes and joins the reader and restores SIGPIPE. When a signal
 * came, it re-raises that signal with its default action so the process ends by it.
 */
#include "cli/signal_stop.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/termination_signals.h"

namespace talvane::cli {

SignalStop::SignalStop() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &pipeBefore_);
  BlockTerminationSignals();
  const sigset_t set = TerminationSignals();
  // The reader sleeps until a signal comes or the command ends, so that ending costs no wait.
  signals_ = signalfd(-1, &set, SFD_CLOEXEC);
  wake_ = eventfd(0, EFD_CLOEXEC);
  reader_ = std::thread([this, set] {
    if (signals_ < 0 || wake_ < 0) {
      // Without the descriptors the reader looks at done_ five times a second instead.
      const timespec wait{0, 200 * 1000 * 1000};
      while (!done_) {
        const int signal = sigtimedwait(&set, nullptr, &wait);
        if (signal <= 0) continue;
        received_ = signal;
        stop_.request_stop();
        return;
      }
      return;
    }
    pollfd watched[2] = {{signals_, POLLIN, 0}, {wake_, POLLIN, 0}};
    while (!done_) {
      // A failed poll, such as one interrupted by EINTR, just retries; the wake descriptor only
      // breaks the wait so that done_ is checked again.
      if (poll(watched, 2, -1) < 0) continue;
      if ((watched[0].revents & POLLIN) == 0) continue;
      signalfd_siginfo info{};
      if (read(signals_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
      received_ = static_cast<int>(info.ssi_signo);
      stop_.request_stop();
      return;
    }
  });
}

SignalStop::~SignalStop() {
  done_ = true;
  if (wake_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
  }
  reader_.join();
  if (signals_ >= 0) close(signals_);
  if (wake_ >= 0) close(wake_);
  sigaction(SIGPIPE, &pipeBefore_, nullptr);
  const int signal = received_;
  if (signal == 0) {
    const sigset_t set = TerminationSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return;
  }
  // Output is flushed first because the default action ends the process without running stdio's
  // cleanup.
  std::fflush(nullptr);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigaction(signal, &plain, nullptr);
  // Only the received signal is unblocked, so it is delivered at the unblock while the other
  // termination signals stay blocked.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);  // the pending signal ends the process here
}

}  // namespace talvane::cli
