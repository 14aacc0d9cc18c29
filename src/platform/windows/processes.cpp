// Running processes on Windows: a Toolhelp32 snapshot, each process's full image path from
// QueryFullProcessImageNameW, its owner the user SID of its token.
#include <windows.h>
// windows.h first: tlhelp32.h and sddl.h stand on its types.
#include <sddl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <vector>

#include "platform/processes.h"
#include "platform/windows/wide_text.h"

namespace talvane {
namespace {

// The user SID of a token as text ("S-1-5-21-…"); empty when it cannot be read.
std::string TokenUser(HANDLE token) {
  DWORD size = 0;
  GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<unsigned char> buffer(size);
  if (!GetTokenInformation(token, ::TokenUser, buffer.data(), size, &size)) return {};
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
  std::string sid = GbkFromWide(text);
  LocalFree(text);
  return sid;
}

// The user a process runs as; empty when its token is closed to this one.
std::string ProcessOwner(int processId) {
  if (processId <= 0) return {};
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
  if (!process) return {};
  HANDLE token = nullptr;
  std::string owner;
  if (OpenProcessToken(process, TOKEN_QUERY, &token)) {
    owner = TokenUser(token);
    CloseHandle(token);
  }
  CloseHandle(process);
  return owner;
}

}  // namespace

int OwnProcessId() { return static_cast<int>(GetCurrentProcessId()); }

bool ProcessMayRun(int processId) {
  if (processId <= 0) return false;
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;  // there but not ours to open
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

std::string CurrentUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  std::string user = TokenUser(token);
  CloseHandle(token);
  return user;
}

std::vector<ProcessRecord> ListProcesses(bool withPaths) {
  std::vector<ProcessRecord> processes;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return processes;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    ProcessRecord record;
    record.processId = static_cast<int>(entry.th32ProcessID);
    record.parentId = static_cast<int>(entry.th32ParentProcessID);
    record.exeName = GbkFromWide(entry.szExeFile);
    if (withPaths) record.imagePath = ProcessImagePath(record.processId);
    record.owner = ProcessOwner(record.processId);
    processes.push_back(std::move(record));
  }
  CloseHandle(snapshot);
  std::sort(processes.begin(), processes.end(),
            [](const ProcessRecord& a, const ProcessRecord& b) { return a.processId < b.processId; });
  return processes;
}

std::string ProcessImagePath(int processId) {
  if (processId <= 0) return {};
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
  if (!process) return {};
  wchar_t path[32768];
  DWORD length = static_cast<DWORD>(std::size(path));
  const bool read = QueryFullProcessImageNameW(process, 0, path, &length) != 0;
  CloseHandle(process);
  if (!read) return {};
  std::string gbk = GbkFromWide(std::wstring_view(path, length));
  if (gbk.size() > 256) gbk.resize(256);
  return gbk;
}

// Every program here runs on this system's own drives: a Windows path is already the program's.
std::string WindowsPathOfPrefix(const std::string& windowsPath, const std::filesystem::path&) { return windowsPath; }

}  // namespace talvane
