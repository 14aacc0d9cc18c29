// The log file. Every line is appended under an exclusive flock of a lock file beside the log, so
// the size check, the rotation and the append of one process never interleave with another's: a
// writer that waited for the lock sees the file as the last writer left it, and no line goes into
// a file that is being renamed away. The lock file is never renamed, so every process locks the
// same one.

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/environment.h"
#include "platform/log.h"
#include "platform/testing/log.h"
#include "text/encoding.h"

namespace talvane {
namespace fs = std::filesystem;
namespace {

std::atomic<std::int64_t> gSizeLimit{std::int64_t{1} << 20};

fs::path LogFolder() {
  const std::string state = EnvironmentValue("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is not used: the folder would move with the working directory.
  if (!state.empty() && state[0] == '/') return fs::path(state) / "talvane";
  const std::string home = EnvironmentValue("HOME");
  if (home.empty() || home[0] != '/') return {};
  return fs::path(home) / ".local" / "state" / "talvane";
}

// "2026-12-15T19:45:39Z talvane-cli[4242] " and the text as one line of whole UTF-8.
std::string FormatLine(std::string_view text) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string line = stamp;
  line += ' ';
  line += program_invocation_short_name;
  line += '[' + std::to_string(::getpid()) + "] ";
  for (const char32_t c : Utf8CodePoints(text)) AppendUtf8(line, c == U'\r' || c == U'\n' ? U' ' : c);
  line += '\n';
  return line;
}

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

void SetLogSizeLimit(std::int64_t bytes) { gSizeLimit.store(bytes); }

void LogLine(std::string_view utf8) {
  const fs::path folder = LogFolder();
  if (folder.empty()) return;
  const std::string line = FormatLine(utf8);
  std::error_code ec;
  fs::create_directories(folder, ec);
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
      st.st_size + static_cast<std::int64_t>(line.size()) > gSizeLimit.load()) {
    ::rename(log.c_str(), (folder / "talvane.log.1").c_str());
  }
  const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd >= 0) {
    WriteWhole(fd, line);
    ::close(fd);
  }
  ::close(lock);  // and with it the lock
}

std::string LoggedUrl(std::string_view url) {
  std::string out(url);
  const size_t scheme = out.find("://");
  const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t hostEnd = out.find_first_of("/?#", hostStart);
  const size_t at = out.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
  if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
  if (const size_t rest = out.find_first_of("?#"); rest != std::string::npos) {
    out.resize(rest);
    out += "?...";
  }
  return out;
}

}  // namespace talvane
