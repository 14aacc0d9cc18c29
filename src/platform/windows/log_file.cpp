// The log on Windows: %LOCALAPPDATA%\Talvane\talvane.log, appended to under a lock on
// talvane.log.lock as on Linux.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/environment.h"
#include "platform/log.h"
#include "platform/testing/log.h"
#include "platform/windows/wide_text.h"
#include "text/encoding.h"

namespace talvane {
namespace fs = std::filesystem;
namespace {

std::atomic<std::int64_t> gSizeLimit{std::int64_t{1} << 20};

fs::path LogFolder() {
  const std::string local = EnvironmentValue("LOCALAPPDATA");
  if (local.empty()) return {};
  const fs::path folder(WideFromUtf8(local));
  // A relative folder is not used: the log would move with the working directory.
  if (!folder.is_absolute()) return {};
  return folder / L"Talvane";
}

// The program's name as a line shows it: its file name without ".exe".
std::string ProgramName() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const fs::path self(std::wstring(path, length));
  return Utf8FromWide(self.stem().native());
}

// "2026-12-15T19:45:39Z talvane-cli[4242] " and the text as one line of whole UTF-8.
std::string FormatLine(std::string_view text) {
  SYSTEMTIME utc{};
  GetSystemTime(&utc);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02uT%02u:%02u:%02uZ", utc.wYear, utc.wMonth, utc.wDay, utc.wHour,
                utc.wMinute, utc.wSecond);
  std::string line = stamp;
  line += ' ';
  line += ProgramName();
  line += '[' + std::to_string(GetCurrentProcessId()) + "] ";
  for (const char32_t c : Utf8CodePoints(text)) AppendUtf8(line, c == U'\r' || c == U'\n' ? U' ' : c);
  line += '\n';
  return line;
}

}  // namespace

void SetLogSizeLimit(std::int64_t bytes) { gSizeLimit.store(bytes); }

void LogLine(std::string_view utf8) {
  const fs::path folder = LogFolder();
  if (folder.empty()) return;
  const std::string line = FormatLine(utf8);
  std::error_code ec;
  fs::create_directories(folder, ec);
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
    if (size > 0 && size + static_cast<std::int64_t>(line.size()) > gSizeLimit.load()) {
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

std::string LoggedUrl(std::string_view url) {
  std::string out(url);
  const size_t scheme = out.find("://");
  const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t hostEnd = out.find_first_of("/?#", hostStart);
  const size_t at = out.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
  if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
  if (const size_t rest = out.find_first_of("?#"); rest != std::string::npos) {
    out.resize(rest);
    out += "?...";
  }
  return out;
}

}  // namespace talvane
