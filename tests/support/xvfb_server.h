#pragma once
// An X server of a test's own (Xvfb). The server picks a free display number itself and reports it
// once it accepts connections, so tests running side by side never share one. It dies with the
// test process, and holds none of its output pipes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <string>

namespace talvane {

class XvfbServer {
 public:
  // Whether the machine has Xvfb: where it has, a server that does not start is a failure.
  static bool Installed() { return access("/usr/bin/Xvfb", X_OK) == 0; }

  explicit XvfbServer(const char* screen = "1280x1024x24") {
    if (!Installed()) return;
    int report[2];
    if (pipe(report) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int devnull = open("/dev/null", O_RDWR);
      for (int fd = 0; fd <= 2; ++fd) dup2(devnull, fd);
      close(report[0]);
      const std::string fd = std::to_string(report[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0", screen,
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(report[1]);
    if (pid_ > 0) display_ = ReadDisplay(report[0]);
    close(report[0]);
    if (display_.empty()) Stop();
  }
  ~XvfbServer() { Stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":N", or empty when no server could start (no Xvfb on the machine).
  const std::string& display() const { return display_; }

 private:
  // The server writes its display number and a line break when it is ready; up to 10 s.
  static std::string ReadDisplay(int fd) {
    std::string number;
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) return {};
      char c;
      if (read(fd, &c, 1) != 1) return {};  // the server ended without a display
      if (c == '\n') break;
      if (!std::isdigit(static_cast<unsigned char>(c))) return {};
      number += c;
    }
    return number.empty() ? std::string() : ":" + number;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace talvane
