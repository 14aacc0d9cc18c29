#include <fcntl.h>
#include <unistd.h>

#include "cli/command.h"

namespace {

// A descriptor of the three standard ones that the caller closed is held by /dev/null, opened for
// the other direction: the files a command opens then never take its number, so no output meant
// for the terminal lands in a package list or the hero table, and a write to a closed output
// still fails, as the command's end reports.
void HoldClosedStandardDescriptors() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardDescriptors();
  return talvane::cli::Main(talvane::cli::Args(argv + 1, argv + argc));
}
