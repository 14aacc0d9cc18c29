// The log on Windows: %LOCALAPPDATA%\Talvane\talvane.log, appended to under a lock on
// talvane.log.lock as on Linux.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/environment.h"
#include "platform/portable/system_parts.h"
#include "platform/windows/wide_text.h"

namespace talvane {
namespace fs = std::filesystem;

fs::path LogFolder() {
  const std::string local = EnvironmentValue("LOCALAPPDATA");
  if (local.empty()) return {};
  const fs::path folder(WideFromUtf8(local));
  // A relative folder is not used: the log would move with the working directory.
  if (!folder.is_absolute()) return {};
  return folder / L"Talvane";
}

// The program's file name without ".exe".
std::string ProgramName() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const fs::path self(std::wstring(path, length));
  return Utf8FromWide(self.stem().native());
}

std::uint64_t ProcessId() { return GetCurrentProcessId(); }

void AppendToLog(const fs::path& folder, const std::string& line, std::int64_t sizeLimit) {
  // Nothing here waits without end: a lock that some other program keeps is given up after a
  // while, with the line dropped.
  const HANDLE lock = CreateFileW((folder / L"talvane.log.lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (lock == INVALID_HANDLE_VALUE) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  OVERLAPPED whole{};
  while (!LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      CloseHandle(lock);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const fs::path log = folder / L"talvane.log";
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(log.c_str(), GetFileExInfoStandard, &data)) {
    const std::int64_t size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (size > 0 && size + static_cast<std::int64_t>(line.size()) > sizeLimit) {
      MoveFileExW(log.c_str(), (folder / L"talvane.log.1").c_str(), MOVEFILE_REPLACE_EXISTING);
    }
  }
  const HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
  }
  UnlockFileEx(lock, 0, 1, 0, &whole);
  CloseHandle(lock);
}

}  // namespace talvane
