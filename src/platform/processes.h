#pragma once
// Running processes, as the program's game discovery and watcher see them.
//
// On Linux a program under Wine shows as argv[0] the path it was started by: its Windows path
// ("C:\Game\League of Legends.exe", as a Windows program starts another), else the Linux path or the
// bare name that `wine` was given; Wine pads the command line with zero bytes and names the process
// (comm) by the file name's first 15 bytes ("League of Legen"). The executable file name is the
// last component of argv[0] (split at '/' and '\'), else the kernel's short name.
//
// Each record names the user the process runs as, so that the program counts only its own user's
// processes: another user's copy of the program or launcher on the same machine is none of ours.
// The owner is a text: on Linux the real user ID in decimal ("1000"); a Windows back-end gives the
// string form of the process token's user SID ("S-1-5-21-…"). Empty when it cannot be read.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace talvane {

struct ProcessRecord {
  int parentId = 0;
  int processId = 0;
  std::string exeName;    // GBK, without folder
  std::string imagePath;  // only when asked for: ProcessImagePath
  std::string owner;      // the user the process runs as; empty when unknown
};

// The user this process runs as, in the form of ProcessRecord::owner.
std::string CurrentUser();

// Whether the process runs as `user`. An unknown owner, or an unknown user, is nobody's.
inline bool OwnedBy(const ProcessRecord& process, std::string_view user) {
  return !user.empty() && process.owner == user;
}

// This process's id.
int OwnProcessId();

// Whether a process with this id may still run: true when it runs, and when the system will not
// say (another user's process). A record a process left is taken for abandoned only when false.
bool ProcessMayRun(int processId);

// Every process, in ascending process ID order; empty when the list cannot be read.
std::vector<ProcessRecord> ListProcesses(bool withPaths = false);

// The full path of a process's executable as a program path (GBK), cut to 256 bytes; empty when it
// cannot be read. A Windows path of a process in another Wine prefix than the program's own is
// given as the Linux path it names there (joined with '\'). A Windows program that Wine started by
// its Linux path (argv[0] "/…/TCLS/Client.exe", relative ones from the process's working folder) is
// given in the drive form of its prefix ("C:\…\TCLS\Client.exe", through drive_c or any other
// drive of dosdevices/), or as that Linux path joined with '\' where only the drive of the whole
// file system (Z:) or none holds it.
std::string ProcessImagePath(int processId);

// A Windows path of a program running in `prefix`, as a program path of this program: unchanged in
// the program's own prefix, else the Linux path it names through that prefix's drives.
std::string WindowsPathOfPrefix(const std::string& windowsPath, const std::filesystem::path& prefix);

}  // namespace talvane
