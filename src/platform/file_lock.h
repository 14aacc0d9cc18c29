#pragma once
// An advisory lock shared by every process that opens the same lock file (flock). Taken in the
// constructor, released in the destructor; when the lock file cannot be opened (its folder is
// missing) the object holds nothing and held() is false.

#include <string_view>

namespace talvane {

class FileLock {
 public:
  explicit FileLock(std::string_view lockFilePath);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace talvane
