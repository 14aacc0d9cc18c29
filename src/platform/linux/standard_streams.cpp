/*
 * Gives the command arguments without the program name, and on construction reopens onto /dev/null
 * each standard descriptor that is closed, so later opens cannot take descriptors 0 to 2.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

namespace talvane {

std::vector<std::string> CommandArguments(int argc, char** argv) {
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

StandardStreams::StandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    // F_GETFD succeeds on an open descriptor, so only closed ones go on.
    if (::fcntl(fd, F_GETFD) != -1) continue;
    const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

StandardStreams::~StandardStreams() = default;

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

}  // namespace talvane
