// What ProgramDir's choice asks of Windows: the executable's folder (GetModuleFileNameW), the
// user's local application data, and a file made and deleted as the test of "writable".
#include "platform/program_dir.h"

#include <system_error>

#include "platform/environment.h"
#include "platform/portable/system_parts.h"
#include "platform/windows/wide_text.h"

namespace talvane {
namespace fs = std::filesystem;

// A file made in the folder: the one test of "writable" that the system's rights (and a read-only
// medium) both answer.
bool CanWriteIn(const fs::path& folder) {
  const fs::path probe = folder / (L".talvane-write-probe-" + std::to_wstring(GetCurrentProcessId()));
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

fs::path UserDataFolder() {
  const std::string local = EnvironmentValue("LOCALAPPDATA");
  if (!local.empty()) return fs::path(WideFromUtf8(local)) / L"Talvane";
  const std::string profile = EnvironmentValue("USERPROFILE");
  return fs::path(WideFromUtf8(profile.empty() ? "C:\\" : profile)) / L"AppData" / L"Local" / L"Talvane";
}

fs::path ExecutableFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) {
      std::error_code ec;
      return fs::current_path(ec);
    }
    if (length < name.size()) {
      name.resize(length);
      return fs::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace talvane
