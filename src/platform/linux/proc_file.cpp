/*
 * Reads files whole through one loop of reads into a 64 KiB buffer, which stops at end of file, at
 * a failed read or at the caller's limit; ReadProcFile opens the path read-only and keeps whatever
 * the loop gathered.
 */
#include "platform/linux/proc_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace talvane {

std::string ReadProcFile(const std::filesystem::path& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  ReadToEnd(fd, bytes);
  ::close(fd);
  return bytes;
}

bool ReadToEnd(int fd, std::string& out, size_t limit) {
  char buffer[65536];
  while (out.size() < limit) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - out.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace talvane
