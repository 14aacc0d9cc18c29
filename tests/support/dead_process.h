#pragma once
// The id of a process that has ended: what a file named after a killed writer carries.

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace talvane::testing {

// A child that ends at once, reaped: its id names no running process (until the system hands it
// out again, which takes a whole round of the id space).
inline pid_t EndedProcessId() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// The name a temporary file of that process would have beside `target`.
inline std::string LeftoverName(std::string_view target, pid_t owner) {
  return "." + std::string(target) + ".talvane-tmp-" + std::to_string(owner) + "-0";
}

}  // namespace talvane::testing
