// The log file on Linux. Every line is appended under an exclusive flock of a lock file beside the
// log, so the size check, the rotation and the append of one process never interleave with
// another's: a writer that waited for the lock sees the file as the last writer left it, and no
// line goes into a file that is being renamed away. The lock file is never renamed, so every
// process locks the same one.

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/environment.h"
#include "platform/portable/system_parts.h"

namespace talvane {
namespace fs = std::filesystem;
namespace {

bool WriteWhole(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

fs::path LogFolder() {
  const std::string state = EnvironmentValue("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is not used: the folder would move with the working directory.
  if (!state.empty() && state[0] == '/') return fs::path(state) / "talvane";
  const std::string home = EnvironmentValue("HOME");
  if (home.empty() || home[0] != '/') return {};
  return fs::path(home) / ".local" / "state" / "talvane";
}

std::string ProgramName() { return program_invocation_short_name; }

std::uint64_t ProcessId() { return static_cast<std::uint64_t>(::getpid()); }

void AppendToLog(const fs::path& folder, const std::string& line, std::int64_t sizeLimit) {
  // Nothing here waits without end: a FIFO in a file's place fails the open, and a lock that some
  // other program keeps is given up after a while, with the line dropped.
  const int lock = ::open((folder / "talvane.log.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
  if (lock < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      ::close(lock);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const fs::path log = folder / "talvane.log";
  struct stat st {};
  if (::stat(log.c_str(), &st) == 0 && st.st_size > 0 &&
      st.st_size + static_cast<std::int64_t>(line.size()) > sizeLimit) {
    ::rename(log.c_str(), (folder / "talvane.log.1").c_str());
  }
  const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd >= 0) {
    WriteWhole(fd, line);
    ::close(fd);
  }
  ::close(lock);  // and with it the lock
}

}  // namespace talvane
