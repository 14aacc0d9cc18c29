/*
 * Lists processes by walking a /proc-like folder: each numeric entry's stat gives the parent ID,
 * the first argument of cmdline (or comm) gives the name, and status gives the real user ID. The
 * image path of a Wine program is put in Windows form. A drive-letter argv[0] is mapped through
 * the process's own WINEPREFIX, and a Linux path to an .exe is put in the form of the dosdevices
 * drive that holds it. Other processes take the exe link. Paths are cut to 256 bytes and texts go
 * through Utf8ToGbk.
 */
#include "platform/processes.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "platform/host_path.h"
#include "platform/linux/proc_file.h"
#include "platform/testing/processes.h"
#include "text/encoding.h"

namespace talvane {
namespace fs = std::filesystem;

namespace {

// cmdline holds the arguments separated by NULs, so the text before the first NUL is argv[0]; it
// is empty when the file is empty or cannot be read.
std::string FirstArgument(const fs::path& procDir) {
  const std::string cmdline = ReadProcFile(procDir / "cmdline");
  return cmdline.substr(0, cmdline.find('\0'));
}

std::string LastComponent(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool LooksLikeWindowsPath(const std::string& p) {
  return (p.size() >= 3 && p[1] == ':' && (p[2] == '\\' || p[2] == '/')) || p.find('\\') != std::string::npos;
}

// environ holds NUL-separated NAME=value entries; the 11 skipped bytes are "WINEPREFIX=", and an
// empty value is passed over. Without the variable, or when environ cannot be read, the default
// WinePrefix() is the answer.
fs::path PrefixOf(const fs::path& procDir) {
  const std::string environ = ReadProcFile(procDir / "environ");
  for (size_t at = 0; at < environ.size();) {
    const size_t end = std::min(environ.find('\0', at), environ.size());
    const std::string_view entry(environ.data() + at, end - at);
    if (entry.rfind("WINEPREFIX=", 0) == 0 && entry.size() > 11) return fs::path(std::string(entry.substr(11)));
    at = end + 1;
  }
  return WinePrefix();
}

// A Windows program that Wine was asked to start by its Linux path ("wine /…/TCLS/Client.exe") shows
// that path as argv[0].
bool LooksLikeUnixPathOfWindowsProgram(const std::string& p) {
  if (p.empty() || LooksLikeWindowsPath(p)) return false;
  return p.size() > 4 && SameNameIgnoringCase(std::string_view(p).substr(p.size() - 4), ".exe");
}

// The drive form ("D:\英雄联盟\TCLS\Client.exe", UTF-8) of a Linux path in `prefix`: through the drive
// of dosdevices/ whose folder holds the path most closely. A drive of the whole file system (Wine's
// Z:) does not count: the Linux path itself names the file more plainly.
std::optional<std::string> DriveFormOf(const fs::path& hostPath, const fs::path& prefix) {
  std::error_code ec;
  // Resolving links on both sides lets a target reached through a symbolic link still match the
  // canonical folder of a drive.
  const fs::path target = fs::weakly_canonical(hostPath, ec);
  if (ec) return std::nullopt;
  std::optional<std::string> best;
  std::ptrdiff_t bestDepth = 0;
  char bestDrive = 0;
  for (fs::directory_iterator it(prefix / "dosdevices", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Only entries named like "d:" are drives; the link must resolve, and a drive whose folder is
    // the root is skipped.
    if (name.size() != 2 || name[1] != ':' || (name[0] | 0x20) < 'a' || (name[0] | 0x20) > 'z') continue;
    std::error_code linkError;
    const fs::path folder = fs::canonical(it->path(), linkError);
    if (linkError || folder == folder.root_path()) continue;
    // f at the folder's end means the drive folder leads the target: with d: resolving to
    // /home/u/games and the target /home/u/games/TCLS/Client.exe, depth is 4 (/, home, u, games),
    // t points at TCLS, and the form is "D:\TCLS\Client.exe".
    auto [f, t] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
    if (f != folder.end()) continue;
    const std::ptrdiff_t depth = std::distance(folder.begin(), folder.end());
    const char drive = static_cast<char>(name[0] & ~0x20);
    // The closest folder wins; between two drives of one folder, the first letter.
    if (best && (depth < bestDepth || (depth == bestDepth && drive > bestDrive))) continue;
    std::string form{drive, ':'};
    for (; t != target.end(); ++t) {
      if (t->empty()) continue;
      form += '\\';
      form += t->string();
    }
    if (form.size() == 2) form += '\\';
    best = std::move(form);
    bestDepth = depth;
    bestDrive = drive;
  }
  return best;
}

// The real user ID of the "Uid:" line of /proc/PID/status (real, effective, saved, file system).
std::string OwnerOf(const fs::path& procDir) {
  // The added leading newline lets a "Uid:" on the first line match too; the 5 skipped bytes are
  // "\nUid:", and only the first number of the line is kept.
  const std::string status = "\n" + ReadProcFile(procDir / "status");
  const size_t line = status.find("\nUid:");
  if (line == std::string::npos) return {};
  const size_t at = status.find_first_not_of(" \t", line + 5);
  if (at == std::string::npos) return {};
  const size_t end = status.find_first_not_of("0123456789", at);
  return status.substr(at, (end == std::string::npos ? status.size() : end) - at);
}

std::string CutTo256(std::string s) {
  if (s.size() > 256) s.resize(256);
  return s;
}

}  // namespace

// The default prefix, or a path without a drive letter, is returned as it is. Otherwise the
// letter's dosdevices entry in `prefix` is resolved, or left as the link when that fails, then put
// through FromHostPath with backslashes, and the rest follows; "C:" or "C:foo" gets a separator
// added.
std::string WindowsPathOfPrefix(const std::string& windowsPath, const fs::path& prefix) {
  std::error_code ec;
  if (fs::equivalent(prefix, WinePrefix(), ec) || prefix == WinePrefix()) return windowsPath;
  if (windowsPath.size() < 2 || windowsPath[1] != ':') return windowsPath;
  const char drive = static_cast<char>(windowsPath[0] | 0x20);
  const fs::path driveFolder = prefix / "dosdevices" / std::string{drive, ':'};
  const fs::path resolved = fs::canonical(driveFolder, ec);
  std::string mapped = FromHostPath(ec ? driveFolder : resolved);
  std::replace(mapped.begin(), mapped.end(), '/', '\\');
  std::string rest = windowsPath.substr(2);
  std::replace(rest.begin(), rest.end(), '/', '\\');
  if (!rest.empty() && rest[0] != '\\') mapped += '\\';
  return mapped + rest;
}

std::string ProcessImagePathIn(const fs::path& procRoot, int processId) {
  const fs::path dir = procRoot / std::to_string(processId);
  // Tried in order: a drive-letter argv[0] mapped from the process's prefix; then a Linux .exe
  // path, a relative one joined to the cwd link, in drive form or else as its canonical host path;
  // then the exe link; then argv[0] itself.
  const std::string argument = FirstArgument(dir);
  if (LooksLikeWindowsPath(argument)) {
    return CutTo256(WindowsPathOfPrefix(Utf8ToGbk(argument), PrefixOf(dir)));
  }
  std::error_code ec;
  fs::path unixPath = argument;
  if (LooksLikeUnixPathOfWindowsProgram(argument) && unixPath.is_relative()) {
    unixPath = fs::read_symlink(dir / "cwd", ec) / unixPath;
  }
  if (LooksLikeUnixPathOfWindowsProgram(argument) && !ec) {
    const fs::path prefix = PrefixOf(dir);
    if (auto drive = DriveFormOf(unixPath, prefix)) return CutTo256(WindowsPathOfPrefix(Utf8ToGbk(*drive), prefix));
    std::string host = FromHostPath(fs::weakly_canonical(unixPath, ec));
    std::replace(host.begin(), host.end(), '/', '\\');
    return CutTo256(host);
  }
  const fs::path exe = fs::read_symlink(dir / "exe", ec);
  if (!ec) return CutTo256(FromHostPath(exe));
  return CutTo256(Utf8ToGbk(argument));
}

std::vector<ProcessRecord> ListProcessesIn(const fs::path& procRoot, bool withPaths) {
  std::vector<ProcessRecord> out;
  std::error_code ec;
  for (fs::directory_iterator it(procRoot, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    ProcessRecord r;
    r.processId = std::atoi(name.c_str());
    if (r.processId == 0) continue;
    const std::string stat = ReadProcFile(it->path() / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;  // gone while we looked
    // After ") " come the state and the parent's ID.
    r.parentId = std::atoi(stat.c_str() + std::min(close + 4, stat.size()));
    std::string argument = LastComponent(FirstArgument(it->path()));
    // An empty cmdline, as kernel threads have, falls back to comm, whose text ends in a newline.
    if (argument.empty()) {
      argument = ReadProcFile(it->path() / "comm");
      while (!argument.empty() && argument.back() == '\n') argument.pop_back();
    }
    r.exeName = Utf8ToGbk(argument);
    r.owner = OwnerOf(it->path());
    if (withPaths) r.imagePath = ProcessImagePathIn(procRoot, r.processId);
    out.push_back(std::move(r));
  }
  // Directory order is unspecified; sorting gives callers the list by ascending ID.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.processId < b.processId; });
  return out;
}

std::string CurrentUser() { return std::to_string(getuid()); }

int OwnProcessId() { return static_cast<int>(getpid()); }

bool ProcessMayRun(int processId) {
  if (processId <= 0) return false;
  // Signal 0 only checks: EPERM means the process exists but belongs to someone else, so only
  // ESRCH counts as gone.
  return ::kill(processId, 0) == 0 || errno != ESRCH;
}

std::vector<ProcessRecord> ListProcesses(bool withPaths) { return ListProcessesIn("/proc", withPaths); }

std::string ProcessImagePath(int processId) { return ProcessImagePathIn("/proc", processId); }

}  // namespace talvane
