#pragma once
// An advisory lock shared by every process that opens the same lock file (flock). Taken in the
// constructor, released in the destructor; when the lock file cannot be opened (its folder is
// missing) the object holds nothing and held() is false. The lock of a file's folder needs no lock
// file: it serves files that are replaced whole (a lock on the file itself would stay with the
// replaced copy), and it leaves nothing beside them.

#include <string_view>

namespace talvane {

class FileLock {
 public:
  struct FolderOf {
    std::string_view filePath;
  };
  explicit FileLock(std::string_view lockFilePath);
  explicit FileLock(FolderOf file);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  void Take(int fd);
  int fd_ = -1;
};

}  // namespace talvane
