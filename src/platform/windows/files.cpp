// Files and folders on the wide-character API. A Path holds its UTF-16 form (path.h);
// the system's words for a failure come from FormatMessageW.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// The system's A/W names would otherwise stand in for the functions of files.h.
#undef DeleteFile
#undef CreateDirectory
#undef SetFileAttributes
#undef GetFileAttributes

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/windows/wide_text.h"

namespace talvane {
namespace fs = std::filesystem;

namespace {

constexpr int kHidden = 0x2;
constexpr int kSystem = 0x4;
// What every temporary file of the writers here holds between its target's name and its owner's
// process id: ".ClientZips.txt.talvane-tmp-4242-0". No other program names its files so, which is
// how a leftover is told from another program's temporary file.
constexpr std::wstring_view kTemporaryMark = L".talvane-tmp-";

// "cannot write C:\…\x.zip: There is not enough space on the disk": what failed, on which file,
// and the system's words for why.
Failure SystemFailure(std::string_view action, const fs::path& host, DWORD error) {
  return Failure{std::string(action) + " " + host.string() + ": " + SystemMessage(error)};
}

Failure NoPath() { return Failure{"no path given"}; }

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

DWORD Attributes(const fs::path& host) { return GetFileAttributesW(host.c_str()); }

bool IsFolderAttribute(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool WriteAll(HANDLE file, const char* data, size_t size) {
  while (size > 0) {
    const DWORD part = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, data, part, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// A fresh temporary file beside `target`, opened for writing; INVALID_HANDLE_VALUE with the
// thread's last error telling why.
HANDLE OpenTempBeside(const fs::path& target, fs::path& temp) {
  static std::atomic<unsigned> counter{0};
  const fs::path folder = target.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = L"." + target.filename().native() + std::wstring(kTemporaryMark) +
                              std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter.fetch_add(1));
    temp = folder.empty() ? fs::path(name) : folder / name;
    const HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

// Renames a finished temporary file over the target; with `flush` its data reaches the disk first.
// A replaced regular file hands on its hidden and system attributes (the read-only mark too: it is
// taken off for the replacement, which the mark would refuse, and put on the new file).
Status FinishTemp(HANDLE file, const fs::path& temp, const fs::path& target, bool flush) {
  DWORD error = 0;
  if (flush && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  const DWORD before = Attributes(target);
  const bool regular =
      before != INVALID_FILE_ATTRIBUTES && !IsFolderAttribute(before) && (before & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  const DWORD carried =
      regular ? before & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY) : 0;
  if (error == 0 && regular && (before & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesW(target.c_str(), before & ~DWORD{FILE_ATTRIBUTE_READONLY});
  }
  if (error == 0 &&
      !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | (flush ? MOVEFILE_WRITE_THROUGH : 0))) {
    error = GetLastError();
    if (regular && (before & FILE_ATTRIBUTE_READONLY) != 0) SetFileAttributesW(target.c_str(), before);
  }
  if (error != 0) {
    DeleteFileW(temp.c_str());
    return SystemFailure("cannot write", target, error);
  }
  if (carried != 0) SetFileAttributesW(target.c_str(), carried);
  return {};
}

// What a path holds in place of a regular file, for a reason: "is a folder", "is a device", …
std::string WhatIsThere(const fs::path& path) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return "cannot be read";
  if (IsFolderAttribute(attributes)) return "is a folder, not a file";
  return "is not a regular file";
}

// Opens a regular file for reading. A folder, a pipe or a device is refused at once (with
// ERROR_INVALID_FUNCTION as the thread's last error), so nothing waits on what is not a file.
HANDLE OpenRegularForReading(const fs::path& path, std::int64_t& size) {
  if (IsFolderAttribute(Attributes(path))) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  LARGE_INTEGER length{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &length)) {
    CloseHandle(file);
    SetLastError(ERROR_INVALID_FUNCTION);
    return INVALID_HANDLE_VALUE;
  }
  size = length.QuadPart;
  return file;
}

// Reads the file into `out`, at most `limit` bytes of it. On failure `out` is empty and the
// thread's last error tells why (ERROR_INVALID_FUNCTION: not a regular file).
bool ReadHost(const fs::path& path, std::string& out, size_t limit = static_cast<size_t>(-1)) {
  out.clear();
  std::int64_t size = 0;
  const HANDLE file = OpenRegularForReading(path, size);
  if (file == INVALID_HANDLE_VALUE) return false;
  out.reserve(std::min(static_cast<size_t>(size), limit));
  char buffer[65536];
  DWORD error = 0;
  while (out.size() < limit) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(sizeof buffer, limit - out.size()));
    if (!ReadFile(file, buffer, want, &got, nullptr)) {
      error = GetLastError();
      break;
    }
    if (got == 0) break;
    out.append(buffer, got);
  }
  CloseHandle(file);
  if (error != 0) {
    out.clear();
    SetLastError(error);
    return false;
  }
  return true;
}

Failure ReadFailure(const fs::path& host, DWORD error) {
  if (error == ERROR_INVALID_FUNCTION) return Failure{"cannot read " + host.string() + ": it " + WhatIsThere(host)};
  return SystemFailure("cannot read", host, error);
}

// The CRT descriptor that stands for a writer's open file (ChunkedFileWriter keeps an int).
int DescriptorOf(HANDLE file) { return _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY); }
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

bool FileExists(const Path& path) {
  if (path.empty()) return false;
  return Attributes(path.Host()) != INVALID_FILE_ATTRIBUTES;
}

bool PathTaken(const Path& path) {
  if (path.empty()) return false;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(path.Host().c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    FindClose(search);
    return true;
  }
  return FileExists(path);  // a drive's root has no entry to find
}

bool IsDirectory(const Path& path) {
  if (path.empty()) return false;
  return IsFolderAttribute(Attributes(path.Host()));
}

Result<std::string> ReadFileWhole(const Path& path) {
  if (path.empty()) return NoPath();
  const fs::path host = path.Host();
  std::string bytes;
  if (ReadHost(host, bytes)) return bytes;
  const DWORD error = GetLastError();
  if (Missing(error)) {
    // A link whose target is missing is no missing file: the write would replace the link.
    const DWORD attributes = Attributes(host);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return Failure{"cannot read " + host.string() + ": it is a link to a missing file"};
    }
    return std::string();
  }
  return ReadFailure(host, error);
}

Status CheckReadableFile(const Path& path) {
  if (path.empty()) return NoPath();
  const fs::path host = path.Host();
  std::int64_t size = 0;
  const HANDLE file = OpenRegularForReading(host, size);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return {};
  }
  return ReadFailure(host, GetLastError());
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
  const HANDLE file = OpenTempBeside(target, temp);
  if (file == INVALID_HANDLE_VALUE) return SystemFailure("cannot write", target, GetLastError());
  if (!WriteAll(file, bytes.data(), bytes.size())) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    DeleteFileW(temp.c_str());
    return SystemFailure("cannot write", target, error);
  }
  return FinishTemp(file, temp, target, true);
}

Status CopyFileReplacing(const Path& source, const Path& target, std::int64_t keepFree, const BytesSeen& seen) {
  if (source.empty() || target.empty()) return NoPath();
  const fs::path& from = source.Host();
  std::int64_t size = 0;
  const HANDLE in = OpenRegularForReading(from, size);
  if (in == INVALID_HANDLE_VALUE) return ReadFailure(from, GetLastError());
  if (std::string full = DiskShortage(target, size, keepFree); !full.empty()) {
    CloseHandle(in);
    return Failure{"cannot copy " + from.string() + ": " + full};
  }
  ChunkedFileWriter out(target);
  char buffer[65536];
  Status status = out.status();
  std::int64_t sinceLook = 0;
  while (status) {
    DWORD got = 0;
    if (!ReadFile(in, buffer, sizeof buffer, &got, nullptr)) {
      status = SystemFailure("cannot read", from, GetLastError());
      break;
    }
    if (got == 0) break;
    // The file may grow while it is copied: the disk is looked at again every few megabytes.
    if ((sinceLook += got) >= (4 << 20)) {
      sinceLook = 0;
      if (std::string full = DiskShortage(target, got, keepFree); !full.empty()) {
        status = Failure{"cannot copy " + from.string() + ": " + full};
        break;
      }
    }
    status = out.Write(std::string_view(buffer, got));
    if (status && seen) seen(std::string_view(buffer, got));
  }
  CloseHandle(in);
  if (!status) return status;
  return out.Commit();
}

Status DeleteFile(const Path& path) {
  if (path.empty()) return NoPath();
  const fs::path host = path.Host();
  const DWORD attributes = Attributes(host);
  if (IsFolderAttribute(attributes)) return Failure{"cannot delete " + host.string() + ": it is a folder, not a file"};
  if (!DeleteFileW(host.c_str())) return SystemFailure("cannot delete", host, GetLastError());
  return {};
}

namespace {

// The process id in a temporary file's name ".NAME.talvane-tmp-PID-N", 0 when the name is not one.
DWORD TemporaryOwner(const std::wstring& name) {
  const size_t mark = name.rfind(kTemporaryMark);
  if (name.size() < 2 || name[0] != L'.' || mark == std::wstring::npos || mark <= 1) return 0;
  const std::wstring rest = name.substr(mark + kTemporaryMark.size());
  const size_t dash = rest.find(L'-');
  if (dash == 0 || dash == std::wstring::npos || dash + 1 == rest.size()) return 0;
  const auto digits = [](std::wstring_view s) {
    return std::all_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
  };
  if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9) return 0;
  return static_cast<DWORD>(std::stoul(rest.substr(0, dash)));
}

bool ProcessRunning(DWORD id) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;  // there but not ours to open: running
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

// Calls `visit` with each entry of the folder (not "." and "..").
template <typename Visit>
void ForEachEntry(const fs::path& folder, const Visit& visit) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring_view name(found.cFileName);
    if (name == L"." || name == L"..") continue;
    visit(found);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

bool IsRegularEntry(const WIN32_FIND_DATAW& entry) {
  return (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

}  // namespace

std::vector<std::string> RemoveLeftoverTemporaries(const Path& folder) {
  std::vector<std::string> removed;
  if (folder.empty()) return removed;
  const fs::path host = folder.Host();
  ForEachEntry(host, [&](const WIN32_FIND_DATAW& entry) {
    const DWORD owner = TemporaryOwner(entry.cFileName);
    if (owner == 0 || owner == GetCurrentProcessId() || !IsRegularEntry(entry)) return;
    if (ProcessRunning(owner)) return;
    const fs::path file = host / entry.cFileName;
    if (DeleteFileW(file.c_str())) removed.push_back(file.string());
  });
  return removed;
}

std::vector<std::string> FolderFileNames(const Path& folder) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  ForEachEntry(folder.Host(), [&](const WIN32_FIND_DATAW& entry) {
    const std::wstring_view name(entry.cFileName);
    if (name.starts_with(L'.') && name.find(kTemporaryMark) != std::wstring_view::npos) return;
    if (!IsRegularEntry(entry)) return;
    names.push_back(GbkFromWide(name));
  });
  return names;
}

namespace {

// Removes a file or a folder with everything below it; a link (a reparse point) is removed itself,
// never followed. A read-only mark does not keep a file: it goes like the rest. The first error.
DWORD RemoveHost(const fs::path& path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  }
  if (!IsFolderAttribute(attributes)) return DeleteFileW(path.c_str()) ? 0 : GetLastError();
  DWORD first = 0;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    ForEachEntry(path, [&](const WIN32_FIND_DATAW& entry) {
      const DWORD error = RemoveHost(path / entry.cFileName, entry.dwFileAttributes);
      if (first == 0) first = error;
    });
  }
  if (!RemoveDirectoryW(path.c_str()) && first == 0) first = GetLastError();
  return first;
}

}  // namespace

Status DeleteTree(const Path& path) {
  if (path.empty()) return NoPath();
  const fs::path host = path.Host();
  const DWORD attributes = Attributes(host);
  if (attributes == INVALID_FILE_ATTRIBUTES) return SystemFailure("cannot delete", host, GetLastError());
  if (const DWORD error = RemoveHost(host, attributes); error != 0) return SystemFailure("cannot delete", host, error);
  return {};
}

bool IsReadOnlyFile(const Path& path) {
  if (path.empty()) return false;
  const DWORD attributes = Attributes(path.Host());
  return attributes != INVALID_FILE_ATTRIBUTES && !IsFolderAttribute(attributes) &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::int64_t FileSize(const Path& path) {
  if (path.empty()) return -1;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.Host().c_str(), GetFileExInfoStandard, &data)) return -1;
  if (IsFolderAttribute(data.dwFileAttributes)) return -1;
  return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::int64_t FreeDiskBytes(const Path& path) {
  if (path.empty()) return -1;
  const fs::path host = path.Host();
  ULARGE_INTEGER available{};
  if (GetDiskFreeSpaceExW(host.c_str(), &available, nullptr, nullptr))
    return static_cast<std::int64_t>(available.QuadPart);
  const fs::path folder = host.has_parent_path() ? host.parent_path() : fs::path(L".");
  if (GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr))
    return static_cast<std::int64_t>(available.QuadPart);
  return -1;
}

Status CreateDirectory(const Path& path) {
  if (path.empty()) return NoPath();
  const fs::path host = path.Host();
  if (CreateDirectoryW(host.c_str(), nullptr)) return {};
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS && IsFolderAttribute(Attributes(host))) return {};
  // A file in the folder's place is reported as such, not as "already exists".
  return SystemFailure("cannot create the folder", host, error == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : error);
}

Result<Path> MakeScratchFolder(std::string_view prefix) {
  static std::atomic<unsigned> counter{0};
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  const fs::path folder = length > 0 ? fs::path(std::wstring(temp, length)) : fs::path(L".");
  fs::path scratch;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const unsigned salt = static_cast<unsigned>(GetTickCount64()) * 2654435761u + counter.fetch_add(1);
    scratch = folder / (WideFromGbk(prefix) + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(salt));
    if (CreateDirectoryW(scratch.c_str(), nullptr)) return Path::FromHost(scratch);
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return SystemFailure("cannot make a scratch folder", scratch, GetLastError());
}

bool SetFileAttributes(const Path& path, bool hidden, bool system) {
  if (path.empty()) return false;
  const DWORD bits = (hidden ? FILE_ATTRIBUTE_HIDDEN : 0) | (system ? FILE_ATTRIBUTE_SYSTEM : 0);
  return SetFileAttributesW(path.Host().c_str(), bits == 0 ? FILE_ATTRIBUTE_NORMAL : bits) != 0;
}

int GetFileAttributes(const Path& path) {
  if (path.empty()) return 0;
  const DWORD attributes = Attributes(path.Host());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  return ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0 ? kHidden : 0) |
         ((attributes & FILE_ATTRIBUTE_SYSTEM) != 0 ? kSystem : 0);
}

ChunkedFileWriter::ChunkedFileWriter(const Path& targetPath) {
  if (targetPath.empty()) {
    status_ = NoPath();
    return;
  }
  target_ = targetPath.Host();
  const HANDLE file = OpenTempBeside(target_, temp_);
  if (file == INVALID_HANDLE_VALUE) {
    status_ = SystemFailure("cannot write", target_, GetLastError());
    return;
  }
  fd_ = DescriptorOf(file);
  if (fd_ < 0) {
    CloseHandle(file);
    DeleteFileW(temp_.c_str());
    status_ = SystemFailure("cannot write", target_, ERROR_TOO_MANY_OPEN_FILES);
  }
}

ChunkedFileWriter::~ChunkedFileWriter() {
  if (fd_ >= 0) {
    _close(fd_);  // and with it the file's handle
    DeleteFileW(temp_.c_str());
  }
}

Status ChunkedFileWriter::Write(std::string_view chunk) {
  if (!ok()) return status_;
  if (fd_ < 0) return SystemFailure("cannot write", target_, ERROR_INVALID_HANDLE);  // committed already
  if (!WriteAll(HandleOf(fd_), chunk.data(), chunk.size())) {
    status_ = SystemFailure("cannot write", target_, GetLastError());
    return status_;
  }
  written_ += static_cast<std::int64_t>(chunk.size());
  return {};
}

Status ChunkedFileWriter::Commit() {
  if (!ok()) return status_;
  if (fd_ < 0) return SystemFailure("cannot write", target_, ERROR_INVALID_HANDLE);  // committed already
  // The handle leaves the descriptor's care: FinishTemp closes it.
  HANDLE file = INVALID_HANDLE_VALUE;
  DuplicateHandle(GetCurrentProcess(), HandleOf(fd_), GetCurrentProcess(), &file, 0, FALSE, DUPLICATE_SAME_ACCESS);
  _close(fd_);
  fd_ = -1;
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileW(temp_.c_str());
    status_ = SystemFailure("cannot write", target_, GetLastError());
    return status_;
  }
  status_ = FinishTemp(file, temp_, target_, false);
  return status_;
}

}  // namespace talvane
