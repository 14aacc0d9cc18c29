#pragma once
// A program started and left running, for the tests that signal it and wait for it themselves.

#include <sys/types.h>

#include <string>
#include <vector>

namespace talvane::testing {

// Starts the program (no shell) with its standard input from /dev/null; `stdoutFd` receives the
// read end of its standard output. −1 when it could not start.
pid_t StartProgram(const std::vector<std::string>& argv, int& stdoutFd);

}  // namespace talvane::testing
