#pragma once
// A command that writes a large file (a download, a pack install) must not die where a signal
// lands: a Ctrl+C, a closed terminal or `kill` would leave its temporary file behind. While a
// SignalStop lives, SIGTERM, SIGINT and SIGHUP only ask its token to stop; the command ends its
// work as stopped, cleaning up, and the SignalStop's end then lets the signal end the process the
// usual way (its exit status tells the signal, as the shell expects). A closed standard output (a
// pipe whose reader went) does not end the work either: the file is what the command makes.

#include <signal.h>

#include <atomic>
#include <stop_token>
#include <thread>

namespace talvane::cli {

class SignalStop {
 public:
  // Made on the command's thread before it starts any other, so that every thread inherits the
  // block of the signals.
  SignalStop();
  // Ends the signal reader; when a signal came, the process ends by it here.
  ~SignalStop();
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

  std::stop_token token() const { return stop_.get_token(); }

 private:
  std::stop_source stop_;
  struct sigaction pipeBefore_ {};
  std::atomic<int> received_{0};
  std::atomic<bool> done_{false};
  int signals_ = -1;  // the termination signals, read as a descriptor
  int wake_ = -1;     // written when the command ends
  std::thread reader_;
};

}  // namespace talvane::cli
