#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace talvane {

FileLock::FileLock(FolderOf file, std::chrono::milliseconds patience) {
  const std::filesystem::path folder = file.filePath.Host().parent_path();
  shown_ = folder.string();
  Take(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), patience);
}

void FileLock::Take(int fd, std::chrono::milliseconds patience) {
  if (fd < 0) return;
  // The lock is asked for without waiting, again and again with growing pauses, so that the wait
  // has an end: a blocking flock would wait for as long as the other process holds it.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  auto pause = std::chrono::milliseconds(2);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) break;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      busy_ = true;
      break;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  ::close(fd);
}

Failure FileLock::BusyFailure() const { return Failure{shown_ + " is busy (held by another process)"}; }

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace talvane
