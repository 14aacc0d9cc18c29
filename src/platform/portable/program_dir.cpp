// The choice of ProgramDir and the seeding of the user's folder, the same on every system; the
// system says where the executable and the user's folder are, and whether a folder takes files.
#include "platform/program_dir.h"

#include <system_error>

#include "platform/host_path.h"
#include "platform/path.h"
#include "platform/portable/system_parts.h"

namespace talvane {
namespace fs = std::filesystem;

namespace {

bool HoldsSettings(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / std::string(kSettingsFileName), ec);
}

// Copies what the installation holds into the user's folder, keeping whatever is there already.
// Fails when the folder itself cannot be made; a file that cannot be copied is missed, and the
// program says so where it needs the file.
Status Seed(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec || !fs::is_directory(to)) {
    const std::string why = ec ? ec.message() : "something else is in its place";
    return Failure{"cannot make the data folder " + Path::FromHost(to).Shown() + ": " + why};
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

Result<fs::path> ChooseProgramDir(const fs::path& executableFolder) {
  if (HoldsSettings(executableFolder) && CanWriteIn(executableFolder)) return executableFolder;
  const fs::path user = UserDataFolder();
  if (!HoldsSettings(user)) {
    const fs::path installed =
        HoldsSettings(executableFolder) ? executableFolder : executableFolder.parent_path() / "share" / "talvane";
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
