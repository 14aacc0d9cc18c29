// The folder lock on Windows. A folder cannot carry a byte-range lock (LockFileEx takes files
// only), and a lock file would be left beside the files it serves, so the lock is a named mutex
// whose name is made from the folder's full path, letter case folded as the file system folds it.
// The system releases it when its process ends, however it ends; within one process a second lock
// of the same folder is refused as another process's would be.
#include "platform/file_lock.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>

#include "platform/host_path.h"
#include "platform/windows/wide_text.h"

namespace talvane {
namespace {

struct HeldHere {
  std::mutex guard;
  std::set<std::string> names;
};

HeldHere& Held() {
  static HeldHere held;
  return held;
}

// "Local\talvane-folder-<hash>": the name of the lock of a folder.
std::wstring LockName(const std::wstring& folder) {
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(folder.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length + 1);
    length = GetFullPathNameW(folder.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  full.resize(length);
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  if (!full.empty()) CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a over the UTF-16 units
  for (const wchar_t c : full) {
    hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
  }
  wchar_t digits[17] = {};
  for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = L"0123456789abcdef"[hash & 0xF];
  return std::wstring(L"Local\\talvane-folder-") + digits;
}

}  // namespace

FileLock::FileLock(FolderOf file, std::chrono::milliseconds patience) {
  std::filesystem::path folder = file.filePath.Host().parent_path();
  if (folder.empty()) folder = L".";
  shown_ = Utf8FromWide(folder.native());
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return;
  const std::wstring name = LockName(folder.native());
  const std::string key = Utf8FromWide(name);
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (!mutex) return;
  // Asked for again and again with growing pauses, as on Linux: the holder in this process is
  // seen between the waits, another process's in the wait itself.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  auto pause = std::chrono::milliseconds(2);
  for (;;) {
    bool takenHere = false;
    {
      std::lock_guard<std::mutex> lock(Held().guard);
      takenHere = Held().names.contains(key);
    }
    if (!takenHere) {
      const DWORD waited = WaitForSingleObject(mutex, 0);
      if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        std::lock_guard<std::mutex> lock(Held().guard);
        if (Held().names.insert(key).second) {
          fd_ = 1;
          mutex_ = mutex;
          key_ = key;
          return;
        }
        ReleaseMutex(mutex);
      }
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      busy_ = true;
      break;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  CloseHandle(mutex);
}

Failure FileLock::BusyFailure() const { return Failure{shown_ + " is busy (held by another process)"}; }

FileLock::~FileLock() {
  if (fd_ < 0) return;
  {
    std::lock_guard<std::mutex> lock(Held().guard);
    Held().names.erase(key_);
  }
  ReleaseMutex(static_cast<HANDLE>(mutex_));
  CloseHandle(static_cast<HANDLE>(mutex_));
}

}  // namespace talvane
