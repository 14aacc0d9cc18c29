// The termination signals, read from a signal descriptor that the UI thread's event loop watches.
#include <sys/signalfd.h>
#include <unistd.h>

#include "internal/qt_toolkit.h"
#include "platform/termination_signal_set.h"

namespace talvane::qt {

void QtToolkit::OnTerminationRequest(std::function<void()> handler) {
  ui_->Check("OnTerminationRequest");
  StopTerminationWatch();
  terminationHandler_ = std::move(handler);
  if (!terminationHandler_) return;
  // The signals are blocked in every thread, so they stay pending until read here; a signal that
  // came before this call is read at once.
  const sigset_t wanted = TerminationSignals();
  terminationFd_ = signalfd(-1, &wanted, SFD_NONBLOCK | SFD_CLOEXEC);
  if (terminationFd_ < 0) return;
  terminationWatch_ = std::make_unique<QSocketNotifier>(terminationFd_, QSocketNotifier::Read);
  QObject::connect(terminationWatch_.get(), &QSocketNotifier::activated, terminationWatch_.get(), [this] {
    // Every pending signal is taken, so that signals sent together ask once.
    signalfd_siginfo info;
    bool arrived = false;
    while (read(terminationFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) arrived = true;
    if (!arrived) return;
    const std::function<void()> call = terminationHandler_;  // it may replace itself
    if (call) call();
  });
}

// The watch may be the one whose signal is being handled: it goes once that is over.
void QtToolkit::StopTerminationWatch() {
  if (terminationWatch_) {
    terminationWatch_->setEnabled(false);
    terminationWatch_.release()->deleteLater();
  }
  if (terminationFd_ >= 0) close(terminationFd_);
  terminationFd_ = -1;
}

}  // namespace talvane::qt
