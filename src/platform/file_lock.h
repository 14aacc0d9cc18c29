#pragma once
// An advisory lock on a file's folder (flock on Linux, a mutex named by the folder on Windows), shared by every process
// that locks the same folder. Taken in the constructor, released in the destructor. It serves files that are replaced
// whole (a lock on the file itself would stay with the replaced copy), and needs no lock file, so it leaves nothing
// beside them.
//
// No lock is waited for without end: when another process holds it for the whole patience (about
// 10 s; TALVANE_LOCK_WAIT=SECONDS in the environment sets another), the object holds nothing,
// busy() is true and the caller gives up with BusyFailure(). When the lock cannot be opened at
// all (the folder is missing) the object holds nothing either, but is not busy: the caller goes on
// and meets the missing folder itself.

#include <chrono>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/path.h"

namespace talvane {

class FileLock {
 public:
  struct FolderOf {
    Path filePath;
  };
  explicit FileLock(FolderOf file);
  FileLock(FolderOf file, std::chrono::milliseconds patience);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Another process held the lock for the whole wait.
  bool busy() const { return busy_; }
  // "/…/Game is busy (held by another process)": the reason of a caller that gives up.
  Failure BusyFailure() const;

  // How long a lock is waited for: TALVANE_LOCK_WAIT seconds, else 10 s.
  static std::chrono::milliseconds Patience();

 private:
  void Take(int fd, std::chrono::milliseconds patience);
  int fd_ = -1;            // Linux: the folder, open and locked; Windows: 1 while held
  void* mutex_ = nullptr;  // Windows: the named mutex that stands for the folder's lock
  std::string key_;        // Windows: that mutex's name, as the lock's holders in this process know it
  bool busy_ = false;
  std::string shown_;  // the locked folder, as a reason names it (UTF-8)
};

}  // namespace talvane
