#include "platform/signal_stop.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <thread>

#include "platform/termination_signal_set.h"

namespace talvane {

struct SignalStop::Watch {
  struct sigaction pipeBefore {};
  std::atomic<int> received{0};
  std::atomic<bool> done{false};
  int signals = -1;  // the termination signals, read as a descriptor
  int wake = -1;     // written when the command ends
  std::thread reader;
};

SignalStop::SignalStop() : watch_(std::make_unique<Watch>()) {
  Watch& w = *watch_;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &w.pipeBefore);
  BlockTerminationSignals();
  const sigset_t set = TerminationSignals();
  // The reader sleeps until a signal comes or the command ends, so that ending costs no wait.
  w.signals = signalfd(-1, &set, SFD_CLOEXEC);
  w.wake = eventfd(0, EFD_CLOEXEC);
  w.reader = std::thread([this, &w, set] {
    if (w.signals < 0 || w.wake < 0) {
      // Without the descriptors the reader looks at `done` five times a second instead.
      const timespec wait{0, 200 * 1000 * 1000};
      while (!w.done) {
        const int signal = sigtimedwait(&set, nullptr, &wait);
        if (signal <= 0) continue;
        w.received = signal;
        stop_.request_stop();
        return;
      }
      return;
    }
    pollfd watched[2] = {{w.signals, POLLIN, 0}, {w.wake, POLLIN, 0}};
    while (!w.done) {
      if (poll(watched, 2, -1) < 0) continue;
      if ((watched[0].revents & POLLIN) == 0) continue;
      signalfd_siginfo info{};
      if (read(w.signals, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
      w.received = static_cast<int>(info.ssi_signo);
      stop_.request_stop();
      return;
    }
  });
}

SignalStop::~SignalStop() {
  Watch& w = *watch_;
  w.done = true;
  if (w.wake >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(w.wake, &one, sizeof one);
  }
  w.reader.join();
  if (w.signals >= 0) close(w.signals);
  if (w.wake >= 0) close(w.wake);
  sigaction(SIGPIPE, &w.pipeBefore, nullptr);
  const int signal = w.received;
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

}  // namespace talvane
