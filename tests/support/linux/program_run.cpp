/*
 * Runs programs for tests with fork and execv, no shell, catching their output through pipes or a
 * pseudo-terminal. RunProgram reads standard output to its end and then reaps the child;
 * RunProgramWithErrors drains standard output and standard error together under a time limit;
 * RunProgramOnTerminal answers one prompt through a pseudo-terminal; RunningServer leaves the
 * program running after its first line and stops it with SIGTERM when destroyed. The exit code is
 * -1 when the child did not exit normally, and 127 when execv failed.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/linux/program_start.h"

namespace talvane::testing {

namespace {

// In a child: standard input from /dev/null.
void InputFromNowhere() {
  const int none = open("/dev/null", O_RDONLY);
  // When standard input was closed, open returns 0 itself, which must be neither duplicated nor
  // closed.
  if (none >= 0 && none != STDIN_FILENO) {
    dup2(none, STDIN_FILENO);
    close(none);
  }
}

}  // namespace

pid_t StartProgram(const std::vector<std::string>& argv, int& stdoutFd) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    InputFromNowhere();
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    // After dup2 only descriptor 1 holds the write end, so the parent sees end of file once the
    // program and its children close their output.
    close(pipeFds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // argv[0] must be the program's path: execv does no PATH search.
    execv(args[0], args.data());
    // _exit skips the atexit handlers and stdio buffers copied from the parent.
    _exit(127);
  }
  // Without closing the parent's write end, read would never see end of file.
  close(pipeFds[1]);
  stdoutFd = pipeFds[0];
  return child;
}

ProgramResult RunProgram(const std::vector<std::string>& argv) {
  ProgramResult result;
  int fd = -1;
  const pid_t child = StartProgram(argv, fd);
  if (child < 0) return result;
  char buffer[4096];
  // Reads until end of file or an error; a program that keeps its output open holds this loop.
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) result.out.append(buffer, static_cast<size_t>(n));
  close(fd);
  int status = 0;
  // Reaping only after the pipe is drained, so a child that fills the pipe never waits forever on
  // a parent that is waiting for it.
  waitpid(child, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

ProgramResult RunProgramWithErrors(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  ProgramResult result;
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0) return result;
  if (pipe(errPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  const pid_t child = fork();
  if (child == 0) {
    InputFromNowhere();
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  // Both pipes are drained together, so a child filling one never waits on the other.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* into[2] = {&result.out, &result.err};
  int open = 2;
  char buffer[4096];
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool killed = false;
  const auto wait = [&] {
    // A negative limit gives poll -1, a wait with no deadline.
    if (limit.count() < 0) return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Once the deadline has passed this is 0, so poll returns at once and counts as a timeout.
    return static_cast<int>(std::max<long long>(left.count(), 0));
  };
  for (int ready; open > 0 && (ready = poll(fds, 2, wait())) >= 0;) {
    // Time ran out: the child is killed and both pipes closed, and the output read so far is kept.
    if (ready == 0) {
      kill(child, SIGKILL);
      killed = true;
      for (pollfd& f : fds) {
        if (f.fd >= 0) close(f.fd);
      }
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // poll skips entries whose descriptor is negative, so a finished stream is marked with -1.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<size_t>(n));
        continue;
      }
      // A read of 0 or a failure ends that stream; the loop stops when both have ended or poll
      // fails.
      close(fds[i].fd);
      fds[i].fd = -1;
      --open;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A killed child's SIGKILL status gives way to kKilledAtLimit.
  result.exitCode = killed ? kKilledAtLimit : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

ProgramResult RunProgramOnTerminal(const std::vector<std::string>& argv, const std::string& prompt,
                                   const std::string& answer, std::chrono::milliseconds limit) {
  ProgramResult result;
  int terminal = -1;
  // The child's standard input, output and error become the new pseudo-terminal; `terminal`
  // receives its other side.
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child < 0) return result;
  if (child == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool answered = false, killed = false;
  char buffer[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd f = {terminal, POLLIN, 0};
    const int ready = poll(&f, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready == 0) {
      kill(child, SIGKILL);
      killed = true;
      break;
    }
    if (ready < 0) break;
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;  // the program ended: the terminal's other side is closed (EIO)
    result.out.append(buffer, static_cast<size_t>(n));
    // The whole output so far is searched, so a prompt split across two reads is still found; it
    // is answered only once.
    if (!answered && result.out.find(prompt) != std::string::npos) {
      answered = true;
      // A short or failed write ends the run, and the child is still reaped below.
      if (write(terminal, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) break;
    }
  }
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  result.exitCode = killed ? kKilledAtLimit : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

RunningServer::RunningServer(const std::vector<std::string>& argv) {
  int fd = -1;
  const pid_t pid = StartProgram(argv, fd);
  if (pid < 0) return;
  process_ = pid;
  output_ = fd;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') firstLine_ += c;
}

RunningServer::~RunningServer() {
  if (process_ > 0) {
    // waitpid blocks until the program ends, so a program that ignores SIGTERM holds the
    // destructor.
    kill(static_cast<pid_t>(process_), SIGTERM);
    waitpid(static_cast<pid_t>(process_), nullptr, 0);
  }
  if (output_ >= 0) close(static_cast<int>(output_));
}

}  // namespace talvane::testing
