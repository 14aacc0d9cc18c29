// What ProgramDir's choice asks of Linux: the executable's folder from /proc, the XDG data folder,
// and the system's own test of a folder's write permission.
#include "platform/program_dir.h"

#include <unistd.h>

#include <system_error>

#include "platform/environment.h"
#include "platform/portable/system_parts.h"

namespace talvane {
namespace fs = std::filesystem;

fs::path UserDataFolder() {
  if (const std::string xdg = EnvironmentValue("XDG_DATA_HOME"); !xdg.empty()) return fs::path(xdg) / "talvane";
  const std::string home = EnvironmentValue("HOME");
  return fs::path(!home.empty() ? home : "/root") / ".local" / "share" / "talvane";
}

bool CanWriteIn(const fs::path& folder) { return ::access(folder.c_str(), W_OK) == 0; }

fs::path ExecutableFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path(ec) : self.parent_path();
}

}  // namespace talvane
