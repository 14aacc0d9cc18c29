#pragma once
// A command that writes a large file (a download, a pack install) must not die where a signal
// lands: a Ctrl+C, a closed terminal or `kill` would leave its temporary file behind. While a
// SignalStop lives, the requests to end (on Linux SIGTERM, SIGINT and SIGHUP; on Windows the
// console's Ctrl+C, Ctrl+Break and close) only ask its token to stop; the command ends its work as
// stopped, cleaning up, and the SignalStop's end then lets the request end the process the usual
// way (its exit status tells the signal, as the shell expects). A closed standard output (a pipe
// whose reader went) does not end the work either: the file is what the command makes.

#include <atomic>
#include <memory>
#include <stop_token>

namespace talvane {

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

  struct Watch;  // what the system's back-end keeps while the stop is armed

 private:
  std::stop_source stop_;
  std::unique_ptr<Watch> watch_;
};

}  // namespace talvane
