#include "platform/program_dir.h"

#include <system_error>

#include "platform/environment.h"
#include "platform/host_path.h"
#include "platform/windows/wide_text.h"

namespace talvane {
namespace fs = std::filesystem;

namespace {

bool HoldsSettings(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / std::string(kSettingsFileName), ec);
}

// Whether a file can be made in the folder: the one test of "writable" that the system's rights
// (and a read-only medium) both answer.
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

Status Seed(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec || !fs::is_directory(to)) {
    const std::string why = ec ? ec.message() : "something else is in its place";
    return Failure{"cannot make the data folder " + to.string() + ": " + why};
  }
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path target = to / fs::relative(it->path(), from, ec);
    if (it->is_directory(ec)) {
      fs::create_directories(target, ec);
    } else if (it->is_regular_file(ec) && !fs::exists(target, ec)) {
      fs::copy_file(it->path(), target, ec);
    }
  }
  return {};
}

}  // namespace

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

Result<fs::path> ChooseProgramDir(const fs::path& executableFolder) {
  if (HoldsSettings(executableFolder) && CanWriteIn(executableFolder)) return executableFolder;
  const fs::path user = UserDataFolder();
  if (!HoldsSettings(user)) {
    const fs::path installed =
        HoldsSettings(executableFolder) ? executableFolder : executableFolder.parent_path() / L"share" / L"talvane";
    if (Status seeded = Seed(installed, user); !seeded) return seeded.failure();
  }
  return user;
}

Result<std::string> FindProgramDir() {
  const Result<fs::path> chosen = ChooseProgramDir(ExecutableFolder());
  if (!chosen) return chosen.failure();
  return FromHostPath(*chosen);
}

}  // namespace talvane
