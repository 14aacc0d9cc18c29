#pragma once
// Running the built programs from a test: a command to completion with its output, and a server
// that keeps running until the test is done.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace talvane::testing {

struct ProgramResult {
  int exitCode = -1;
  std::string out;
};

inline pid_t StartProgram(const std::vector<std::string>& argv, int& stdoutFd) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipeFds[1]);
  stdoutFd = pipeFds[0];
  return child;
}

// Runs a program (no shell) and collects its standard output.
inline ProgramResult RunProgram(const std::vector<std::string>& argv) {
  ProgramResult result;
  int fd = -1;
  const pid_t child = StartProgram(argv, fd);
  if (child < 0) return result;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) result.out.append(buffer, static_cast<size_t>(n));
  close(fd);
  int status = 0;
  waitpid(child, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A server program that prints its address as its first line; stopped when this goes.
class RunningServer {
 public:
  explicit RunningServer(const std::vector<std::string>& argv) {
    pid_ = StartProgram(argv, fd_);
    if (pid_ < 0) return;
    char c;
    while (read(fd_, &c, 1) == 1 && c != '\n') firstLine_ += c;
  }
  ~RunningServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;

  const std::string& firstLine() const { return firstLine_; }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string firstLine_;
};

}  // namespace talvane::testing
