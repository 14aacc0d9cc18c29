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

namespace talvane {
namespace fs = std::filesystem;

namespace {

constexpr const char* kDosAttribute = "user.DOSATTRIB";
constexpr int kHidden = 0x2;
constexpr int kSystem = 0x4;
// What every temporary file of the writers here holds between its target's name and its owner's
// process id: ".ClientZips.txt.talvane-tmp-4242-0". No other program names its files so, which is
// how a leftover is told from another program's temporary file.
constexpr std::string_view kTemporaryMark = ".talvane-tmp-";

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
    const std::string name = "." + target.filename().string() + std::string(kTemporaryMark) +
                             std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    temp = folder.empty() ? fs::path(name) : folder / name;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the temporary file the permissions and DOS attributes of the file it is about to replace.
// Only a regular file hands them on: a link to a device or a FIFO would give the new file its
// 0666, which no file of the program should have.
void CarryOverFrom(const fs::path& target, int tempFd) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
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

// Opens a file for reading without waiting: a FIFO or a device in a file's place would block the
// open (and then every read) until another program writes, so only a regular file is read. The
// descriptor, or −1 with errno telling why (EINVAL for what is not a regular file).
int OpenRegularForReading(const fs::path& path, struct stat& st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
  }
  if (error == 0) return fd;
  ::close(fd);
  errno = error;
  return -1;
}

// What a path holds in place of a regular file, for a reason: "is a folder", "is a FIFO", …
std::string WhatIsThere(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "cannot be read";
  if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
  if (S_ISFIFO(st.st_mode)) return "is a FIFO, not a file";
  if (S_ISSOCK(st.st_mode)) return "is a socket, not a file";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device, not a file";
  return "is not a regular file";
}

// Reads the file into `out`, at most `limit` bytes of it. On failure `out` is empty and errno
// tells why (EINVAL: not a regular file).
bool ReadHost(const fs::path& path, std::string& out, size_t limit = static_cast<size_t>(-1)) {
  out.clear();
  struct stat st {};
  const int fd = OpenRegularForReading(path, st);
  if (fd < 0) return false;
  out.reserve(std::min(static_cast<size_t>(st.st_size), limit));
  const bool whole = ReadToEnd(fd, out, limit);
  const int error = errno;
  ::close(fd);
  if (!whole) {
    out.clear();
    errno = error;
  }
  return whole;
}

}  // namespace

bool FileExists(const Path& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return fs::exists(path.Host(), ec);
}

bool PathTaken(const Path& path) {
  if (path.empty()) return false;
  struct stat st {};
  return ::lstat(path.Host().c_str(), &st) == 0;
}

bool IsDirectory(const Path& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return fs::is_directory(path.Host(), ec);
}

Result<std::string> ReadFileWhole(const Path& path) {
  if (path.empty()) return NoPath();
  const fs::path host = path.Host();
  std::string bytes;
  if (ReadHost(host, bytes)) return bytes;
  const int error = errno;
  if (error == ENOENT) {
    // A link whose target is missing is no missing file: the write would replace the link.
    struct stat link {};
    if (::lstat(host.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      return Failure{"cannot read " + host.string() + ": it is a link to a missing file"};
    }
    return std::string();
  }
  if (error == EINVAL) return Failure{"cannot read " + host.string() + ": it " + WhatIsThere(host)};
  return SystemFailure("cannot read", host, error);
}

Status CheckReadableFile(const Path& path) {
  if (path.empty()) return NoPath();
  const fs::path host = path.Host();
  struct stat st {};
  const int fd = OpenRegularForReading(host, st);
  if (fd >= 0) {
    ::close(fd);
    return {};
  }
  if (errno == EINVAL) return Failure{"cannot read " + host.string() + ": it " + WhatIsThere(host)};
  return SystemFailure("cannot read", host, errno);
}

std::string ReadFileBytes(const Path& path) {
  std::string bytes;
  if (path.empty() || !ReadHost(path.Host(), bytes)) return {};
  return bytes;
}

std::string ReadFileStart(const Path& path, size_t bytes) {
  std::string start;
  if (path.empty() || !ReadHost(path.Host(), start, bytes)) return {};
  return start;
}

Status WriteFileWhole(const Path& path, std::string_view bytes) {
  if (path.empty()) return NoPath();
  const fs::path target = path.Host();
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

Status CopyFileReplacing(const Path& source, const Path& target, std::int64_t keepFree, const BytesSeen& seen) {
  if (source.empty() || target.empty()) return NoPath();
  const fs::path& from = source.Host();
  struct stat st {};
  const int in = OpenRegularForReading(from, st);
  if (in < 0 && errno == EINVAL) return Failure{"cannot read " + from.string() + ": it " + WhatIsThere(from)};
  if (in < 0) return SystemFailure("cannot read", from, errno);
  if (std::string full = DiskShortage(target, st.st_size, keepFree); !full.empty()) {
    ::close(in);
    return Failure{"cannot copy " + from.string() + ": " + full};
  }
  ChunkedFileWriter out(target);
  char buffer[65536];
  Status status = out.status();
  std::int64_t sinceLook = 0;
  while (status) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) status = SystemFailure("cannot read", from, errno);
    if (n <= 0) break;
    // The file may grow while it is copied: the disk is looked at again every few megabytes.
    if ((sinceLook += n) >= (4 << 20)) {
      sinceLook = 0;
      if (std::string full = DiskShortage(target, n, keepFree); !full.empty()) {
        status = Failure{"cannot copy " + from.string() + ": " + full};
        break;
      }
    }
    status = out.Write(std::string_view(buffer, static_cast<size_t>(n)));
    if (status && seen) seen(std::string_view(buffer, static_cast<size_t>(n)));
  }
  ::close(in);
  if (!status) return status;
  return out.Commit();
}

Status DeleteFile(const Path& path) {
  if (path.empty()) return NoPath();
  const fs::path host = path.Host();
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(host, ec))) return SystemFailure("cannot delete", host, EISDIR);
  if (::unlink(host.c_str()) != 0) return SystemFailure("cannot delete", host, errno);
  return {};
}

namespace {

// The process id in a temporary file's name ".NAME.talvane-tmp-PID-N", 0 when the name is not one.
pid_t TemporaryOwner(const std::string& name) {
  const size_t mark = name.rfind(kTemporaryMark);
  if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark <= 1) return 0;
  const std::string rest = name.substr(mark + kTemporaryMark.size());
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size()) return 0;
  const auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9) return 0;
  return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
}

}  // namespace

std::vector<std::string> RemoveLeftoverTemporaries(const Path& folder) {
  std::vector<std::string> removed;
  if (folder.empty()) return removed;
  std::error_code ec;
  for (fs::directory_iterator it(folder.Host(), ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t owner = TemporaryOwner(it->path().filename().string());
    if (owner <= 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // running, or not ours to judge
    if (!it->is_regular_file(ec)) continue;
    if (::unlink(it->path().c_str()) == 0) removed.push_back(it->path().string());
  }
  return removed;
}

std::vector<std::string> FolderFileNames(const Path& folder) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  std::error_code ec;
  for (fs::directory_iterator it(folder.Host(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with('.') && name.find(kTemporaryMark) != std::string::npos) continue;
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;
    names.push_back(FromHostPath(it->path().filename()));
  }
  return names;
}

Status DeleteTree(const Path& path) {
  if (path.empty()) return NoPath();
  const fs::path host = path.Host();
  std::error_code ec;
  const auto removed = fs::remove_all(host, ec);
  if (ec) return SystemFailure("cannot delete", host, ec.value());
  if (removed == 0) return SystemFailure("cannot delete", host, ENOENT);
  return {};
}

bool IsReadOnlyFile(const Path& path) {
  if (path.empty()) return false;
  struct stat st {};
  if (::stat(path.Host().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::int64_t FileSize(const Path& path) {
  if (path.empty()) return -1;
  struct stat st {};
  if (::stat(path.Host().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

std::int64_t FreeDiskBytes(const Path& path) {
  if (path.empty()) return -1;
  struct statvfs vfs {};
  const fs::path host = path.Host();
  if (::statvfs(host.c_str(), &vfs) != 0) {
    const fs::path folder = host.has_parent_path() ? host.parent_path() : fs::path(".");
    if (::statvfs(folder.c_str(), &vfs) != 0) return -1;
  }
  return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

Status CreateDirectory(const Path& path) {
  if (path.empty()) return NoPath();
  const fs::path host = path.Host();
  if (::mkdir(host.c_str(), 0755) == 0) return {};
  const int error = errno;
  std::error_code ec;
  if (error == EEXIST && fs::is_directory(host, ec)) return {};
  // A file in the folder's place is reported as such, not as "File exists".
  return SystemFailure("cannot create the folder", host, error == EEXIST ? ENOTDIR : error);
}

Result<Path> MakeScratchFolder(std::string_view prefix) {
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  std::string pattern = ((ec ? fs::path("/tmp") : temp) / (std::string(prefix) + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return SystemFailure("cannot make a scratch folder", pattern, errno);
  return Path::FromHost(pattern);
}

bool SetFileAttributes(const Path& path, bool hidden, bool system) {
  if (path.empty()) return false;
  const fs::path host = path.Host();
  const int bits = (hidden ? kHidden : 0) | (system ? kSystem : 0);
  if (bits == 0) {
    return ::removexattr(host.c_str(), kDosAttribute) == 0 || errno == ENODATA;
  }
  // Wine writes and reads the attributes as a hexadecimal text such as "0x6".
  char value[16];
  const int length = std::snprintf(value, sizeof value, "0x%x", bits);
  return ::setxattr(host.c_str(), kDosAttribute, value, static_cast<size_t>(length), 0) == 0;
}

int GetFileAttributes(const Path& path) {
  if (path.empty()) return 0;
  char value[64] = {};
  const ssize_t n = ::getxattr(path.Host().c_str(), kDosAttribute, value, sizeof value - 1);
  if (n <= 0) return 0;
  return static_cast<int>(std::strtol(value, nullptr, 0)) & (kHidden | kSystem);
}

ChunkedFileWriter::ChunkedFileWriter(const Path& targetPath) {
  if (targetPath.empty()) {
    status_ = NoPath();
    return;
  }
  target_ = targetPath.Host();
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
