#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_path.h"

namespace talvane {

FileLock::FileLock(std::string_view lockFilePath) {
  Take(::open(ToHostPath(lockFilePath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
}

FileLock::FileLock(FolderOf file) {
  Take(::open(ToHostPath(file.filePath).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

void FileLock::Take(int fd) {
  if (fd < 0) return;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    ::close(fd);
    return;
  }
  fd_ = fd;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace talvane
