#include "tests/support/dead_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace talvane::testing {

// A reaped child's id comes round again only after a whole round of the id space.
long EndedProcessId() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

}  // namespace talvane::testing
