#pragma once
// Running the built programs from a test: a command to completion with its output, and a server
// that keeps running until the test is done. A program's standard input is the null device, never
// the terminal the tests were started from: no run waits for an answer nobody gives. Each argument
// reaches the program as it is written here (UTF-8), with no shell between. Each system's calls are
// in tests/support/<system>/program_run.cpp.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace talvane::testing {

struct ProgramResult {
  int exitCode = -1;
  std::string out;
  std::string err;  // only from RunProgramWithErrors
};

// Runs a program and collects its standard output.
ProgramResult RunProgram(const std::vector<std::string>& argv);

// Runs a program and collects its standard output and its standard error. With a limit, a program
// still running after it is killed, and its exit code reads kKilledAtLimit.
inline constexpr int kKilledAtLimit = -2;
ProgramResult RunProgramWithErrors(const std::vector<std::string>& argv,
                                   std::chrono::milliseconds limit = std::chrono::milliseconds(-1));

// Runs a program on a terminal of its own, a pseudo-terminal that is its standard input, output and
// error, as a player's terminal is: once what it printed holds `prompt`, `answer` is typed. Collects
// everything the terminal showed (the typed answer echoed, line ends as "\r\n") until the program
// ends; after `limit` it is killed and its exit code reads kKilledAtLimit. Linux only: the Windows
// console's own tests run talvane-cli.exe on a terminal through Wine (tests/windows/console_run.sh).
ProgramResult RunProgramOnTerminal(const std::vector<std::string>& argv, const std::string& prompt,
                                   const std::string& answer, std::chrono::milliseconds limit);

// A server program that prints its address as its first line; stopped when this goes.
class RunningServer {
 public:
  explicit RunningServer(const std::vector<std::string>& argv);
  ~RunningServer();
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;

  const std::string& firstLine() const { return firstLine_; }

 private:
  std::intptr_t process_ = -1;  // the system's process id or handle
  std::intptr_t output_ = -1;   // the read end of its standard output
  std::string firstLine_;
};

}  // namespace talvane::testing
