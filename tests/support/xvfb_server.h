#pragma once
// An X server of a test's own (Xvfb), on a display number chosen from the test's process ID so that
// tests running side by side never share or reuse one. The server dies with the test process, and
// holds none of its output pipes.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <string>

namespace talvane {

class XvfbServer {
 public:
  explicit XvfbServer(const char* screen = "1280x1024x24") {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    for (int attempt = 0; attempt < 20 && display_.empty(); ++attempt) {
      const int number = 100 + static_cast<int>((static_cast<unsigned>(getpid()) * 7u + attempt * 131u) % 800u);
      const std::string display = ":" + std::to_string(number);
      pid_ = fork();
      if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int devnull = open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) dup2(devnull, fd);
        execl("/usr/bin/Xvfb", "Xvfb", display.c_str(), "-nolisten", "tcp", "-screen", "0", screen,
              static_cast<char*>(nullptr));
        _exit(127);
      }
      if (pid_ < 0) return;
      if (WaitUntilReachable(display)) display_ = display;
      else Stop();
    }
  }
  ~XvfbServer() { Stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":N", or empty when no server could start (no Xvfb on the machine).
  const std::string& display() const { return display_; }

 private:
  bool WaitUntilReachable(const std::string& display) {
    for (int i = 0; i < 250; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {  // it ended: the number was taken
        pid_ = -1;
        return false;
      }
      xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
      const bool ok = xcb_connection_has_error(c) == 0;
      xcb_disconnect(c);
      if (ok) return true;
      usleep(20000);
    }
    return false;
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
