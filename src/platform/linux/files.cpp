#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "platform/host_path.h"
#include "platform/linux/proc_file.h"
#include "platform/two_threads.h"

namespace talvane {
namespace fs = std::filesystem;

namespace {

constexpr const char* kDosAttribute = "user.DOSATTRIB";
constexpr int kHidden = 0x2;
constexpr int kSystem = 0x4;

// "cannot write /home/…/x.zip: No space left on device": what failed, on which file, and the
// system's words for why.
Failure SystemFailure(std::string_view action, const fs::path& host, int error) {
  return Failure{std::string(action) + " " + host.string() + ": " + std::system_category().message(error)};
}

Failure NoPath() { return Failure{"no path given"}; }

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Makes a rename inside `folder` durable.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A fresh temporary file beside `target`, opened for writing.
int OpenTempBeside(const fs::path& target, fs::path& temp) {
  static std::atomic<unsigned> counter{0};
  const fs::path folder = target.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter.fetch_add(1));
    temp = folder.empty() ? fs::path(name) : folder / name;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the temporary file the permissions and DOS attributes of the file it is about to replace.
void CarryOverFrom(const fs::path& target, int tempFd) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return;
  ::fchmod(tempFd, st.st_mode & 07777);
  char value[64];
  const ssize_t n = ::getxattr(target.c_str(), kDosAttribute, value, sizeof value);
  if (n > 0) ::fsetxattr(tempFd, kDosAttribute, value, static_cast<size_t>(n), 0);
}

// Renames a finished temporary file over the target; with `flush` its data reaches the disk first.
Status FinishTemp(int fd, const fs::path& temp, const fs::path& target, bool flush) {
  CarryOverFrom(target, fd);
  int error = 0;
  if (flush && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return SystemFailure("cannot write", target, error);
  }
  if (flush) SyncFolder(target.parent_path());
  return {};
}

// The reason a temporary file beside `target` could not be made.
Failure TempFailure(const fs::path& target, int error) { return SystemFailure("cannot write", target, error); }

// Reads the file into `out`, at most `limit` bytes of it.
bool ReadHost(const fs::path& path, std::string& out, size_t limit = static_cast<size_t>(-1)) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  out.clear();
  out.reserve(std::min(static_cast<size_t>(st.st_size), limit));
  const bool whole = ReadToEnd(fd, out, limit);
  ::close(fd);
  if (!whole) out.clear();
  return whole;
}

}  // namespace

bool FileExists(std::string_view path) {
  if (path.empty()) return false;
  std::error_code ec;
  return fs::exists(ToHostPath(path), ec);
}

bool IsDirectory(std::string_view path) {
  if (path.empty()) return false;
  std::error_code ec;
  return fs::is_directory(ToHostPath(path), ec);
}

std::string ReadFileBytes(std::string_view path) {
  std::string bytes;
  if (path.empty() || !ReadHost(ToHostPath(path), bytes)) return {};
  return bytes;
}

std::string ReadFileStart(std::string_view path, size_t bytes) {
  std::string start;
  if (path.empty() || !ReadHost(ToHostPath(path), start, bytes)) return {};
  return start;
}

std::string ReadFileText(std::string_view path) {
  std::string bytes = ReadFileBytes(path);
  if (const size_t zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
  return bytes;
}

std::vector<std::string> ReadFilesBytes(const std::vector<std::string>& paths) {
  std::vector<std::string> files(paths.size());
  ForEachOnTwoThreads(paths.size(), [&](size_t i) { files[i] = ReadFileBytes(paths[i]); });
  return files;
}

Status WriteFileWhole(std::string_view path, std::string_view bytes) {
  if (path.empty()) return NoPath();
  const fs::path target = ToHostPath(path);
  fs::path temp;
  const int fd = OpenTempBeside(target, temp);
  if (fd < 0) return TempFailure(target, errno);
  if (!WriteAll(fd, bytes.data(), bytes.size())) {
    const int error = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return SystemFailure("cannot write", target, error);
  }
  return FinishTemp(fd, temp, target, true);
}

Status CopyFileReplacing(std::string_view source, std::string_view target) {
  if (source.empty() || target.empty()) return NoPath();
  const fs::path from = ToHostPath(source);
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return SystemFailure("cannot read", from, errno);
  ChunkedFileWriter out(target);
  char buffer[65536];
  Status status = out.status();
  while (status) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) status = SystemFailure("cannot read", from, errno);
    if (n <= 0) break;
    status = out.Write(std::string_view(buffer, static_cast<size_t>(n)));
  }
  ::close(in);
  if (!status) return status;
  return out.Commit();
}

Status DeleteFile(std::string_view path) {
  if (path.empty()) return NoPath();
  const fs::path host = ToHostPath(path);
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(host, ec))) return SystemFailure("cannot delete", host, EISDIR);
  if (::unlink(host.c_str()) != 0) return SystemFailure("cannot delete", host, errno);
  return {};
}

namespace {

// The process id in a temporary file's name ".NAME.tmp-PID-N", 0 when the name is not one.
pid_t TemporaryOwner(const std::string& name) {
  const size_t mark = name.rfind(".tmp-");
  if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark == 0) return 0;
  const std::string rest = name.substr(mark + 5);
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size()) return 0;
  const auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9) return 0;
  return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
}

}  // namespace

std::vector<std::string> RemoveLeftoverTemporaries(std::string_view folder) {
  std::vector<std::string> removed;
  if (folder.empty()) return removed;
  std::error_code ec;
  for (fs::directory_iterator it(ToHostPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t owner = TemporaryOwner(it->path().filename().string());
    if (owner <= 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // running, or not ours to judge
    if (!it->is_regular_file(ec)) continue;
    if (::unlink(it->path().c_str()) == 0) removed.push_back(it->path().string());
  }
  return removed;
}

Status DeleteTree(std::string_view path) {
  if (path.empty()) return NoPath();
  const fs::path host = ToHostPath(path);
  std::error_code ec;
  const auto removed = fs::remove_all(host, ec);
  if (ec) return SystemFailure("cannot delete", host, ec.value());
  if (removed == 0) return SystemFailure("cannot delete", host, ENOENT);
  return {};
}

bool IsReadOnlyFile(std::string_view path) {
  if (path.empty()) return false;
  struct stat st {};
  if (::stat(ToHostPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::int64_t FileSize(std::string_view path) {
  if (path.empty()) return -1;
  struct stat st {};
  if (::stat(ToHostPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

std::int64_t FreeDiskBytes(std::string_view path) {
  if (path.empty()) return -1;
  struct statvfs vfs {};
  const fs::path host = ToHostPath(path);
  if (::statvfs(host.c_str(), &vfs) != 0) {
    const fs::path folder = host.has_parent_path() ? host.parent_path() : fs::path(".");
    if (::statvfs(folder.c_str(), &vfs) != 0) return -1;
  }
  return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

Status CreateDirectory(std::string_view path) {
  if (path.empty()) return NoPath();
  const fs::path host = ToHostPath(path);
  if (::mkdir(host.c_str(), 0755) == 0) return {};
  const int error = errno;
  std::error_code ec;
  if (error == EEXIST && fs::is_directory(host, ec)) return {};
  // A file in the folder's place is reported as such, not as "File exists".
  return SystemFailure("cannot create the folder", host, error == EEXIST ? ENOTDIR : error);
}

bool SetFileAttributes(std::string_view path, bool hidden, bool system) {
  if (path.empty()) return false;
  const fs::path host = ToHostPath(path);
  const int bits = (hidden ? kHidden : 0) | (system ? kSystem : 0);
  if (bits == 0) {
    return ::removexattr(host.c_str(), kDosAttribute) == 0 || errno == ENODATA;
  }
  // Wine writes and reads the attributes as a hexadecimal text such as "0x6".
  char value[16];
  const int length = std::snprintf(value, sizeof value, "0x%x", bits);
  return ::setxattr(host.c_str(), kDosAttribute, value, static_cast<size_t>(length), 0) == 0;
}

int GetFileAttributes(std::string_view path) {
  if (path.empty()) return 0;
  char value[64] = {};
  const ssize_t n = ::getxattr(ToHostPath(path).c_str(), kDosAttribute, value, sizeof value - 1);
  if (n <= 0) return 0;
  return static_cast<int>(std::strtol(value, nullptr, 0)) & (kHidden | kSystem);
}

ChunkedFileWriter::ChunkedFileWriter(std::string_view targetPath) {
  if (targetPath.empty()) {
    status_ = NoPath();
    return;
  }
  target_ = ToHostPath(targetPath);
  fd_ = OpenTempBeside(target_, temp_);
  if (fd_ < 0) status_ = TempFailure(target_, errno);
}

ChunkedFileWriter::~ChunkedFileWriter() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_.c_str());
  }
}

Status ChunkedFileWriter::Write(std::string_view chunk) {
  if (!ok()) return status_;
  if (fd_ < 0) return SystemFailure("cannot write", target_, EBADF);  // committed already
  // Each chunk goes straight from the caller's buffer to the file: a download's chunks are tens of
  // kilobytes, and copying them into a buffer of our own first would cost more than the calls saved.
  if (!WriteAll(fd_, chunk.data(), chunk.size())) {
    status_ = SystemFailure("cannot write", target_, errno);
    return status_;
  }
  written_ += static_cast<std::int64_t>(chunk.size());
  return {};
}

Status ChunkedFileWriter::Commit() {
  if (!ok()) return status_;
  if (fd_ < 0) return SystemFailure("cannot write", target_, EBADF);  // committed already
  const int fd = fd_;
  fd_ = -1;
  status_ = FinishTemp(fd, temp_, target_, false);
  return status_;
}

}  // namespace talvane
