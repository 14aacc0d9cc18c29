/*
 * Starts other programs detached from this process so that they outlive it. Web addresses and
 * ordinary files go to xdg-open, executable scripts run as themselves, and .exe files run under
 * wine with a chosen WINEPREFIX. Spawn does all the launching. It copies this process's
 * environment, letting the given entries replace inherited ones of the same name. It gives the
 * started program a signal mask with the termination signals unblocked, then starts it through an
 * intermediate child that sits in a new session.
 */
#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/host_path.h"
#include "platform/termination_signal_set.h"
#include "platform/wine_setup.h"
#include "text/encoding.h"

extern char** environ;

namespace talvane {
namespace fs = std::filesystem;

namespace {

// Starts a program detached (its own session), with the given environment additions.
bool Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, const fs::path& folder) {
  // An inherited entry is dropped when an extra entry has the same name up to and including '=';
  // e.g. extraEnv {"WINEPREFIX=/p"} drops an inherited "WINEPREFIX=/old", and "WINEPREFIX=/p" is
  // appended at the end.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& extra : extraEnv) {
      if (entry.substr(0, entry.find('=') + 1) == extra.substr(0, extra.find('=') + 1)) replaced = true;
    }
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  // The started program gets the signals the window program reads itself, as any program does.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // ChildSignalMask is this thread's current mask with SIGTERM, SIGINT and SIGHUP removed, so the
  // program can be ended by them even though this process blocks them.
  const sigset_t mask = ChildSignalMask();
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

  // A double fork, so that the started program is nobody's zombie and outlives us.
  const pid_t child = fork();
  if (child < 0) {
    posix_spawnattr_destroy(&attributes);
    return false;
  }
  // The intermediate child leaves our session, changes folder, spawns the program and exits at
  // once; the program is then reparented away from us.
  if (child == 0) {
    setsid();
    // Exit code 126 makes Spawn report false when the folder cannot be entered.
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    posix_spawnp(nullptr, args[0], nullptr, &attributes, args.data(), envp.data());
    _exit(0);
  }
  posix_spawnattr_destroy(&attributes);
  int status = 0;
  // This waits only for the intermediate child, which ends right after posix_spawnp, so the wait
  // is short.
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool EndsWithExe(const std::string& name) {
  // Compares the last four bytes case-insensitively, so "GAME.EXE" and "game.exe" both match.
  return name.size() >= 4 && SameNameIgnoringCase(std::string_view(name).substr(name.size() - 4), ".exe");
}

// True only when the first two bytes are "#!"; an unopenable or one-byte file counts as no script.
bool ReadsAsScript(const fs::path& file) {
  char head[2] = {};
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  const size_t n = std::fread(head, 1, 2, f);
  std::fclose(f);
  return n == 2 && head[0] == '#' && head[1] == '!';
}

}  // namespace

bool OpenInBrowser(std::string_view address) {
  if (address.empty()) return false;
  // The address is converted with GbkToUtf8 before it is handed to xdg-open.
  return Spawn({"xdg-open", GbkToUtf8(address)}, {}, {});
}

bool OpenWithShell(const Path& program) {
  const fs::path& file = program.Host();
  std::error_code ec;
  // A failed status check leaves is_regular_file false, so an unreadable path also gives false.
  if (program.empty() || !fs::is_regular_file(file, ec)) return false;
  // A stand-in launcher written as a script (the demo's) runs as itself.
  if (::access(file.c_str(), X_OK) == 0 && ReadsAsScript(file)) return Spawn({file.string()}, {}, file.parent_path());
  if (EndsWithExe(file.filename().string())) {
    // The prefix is the enclosing Wine prefix found by WinePrefixHolding, or WinePrefix() when the
    // file sits in none.
    return Spawn({"wine", file.string()}, {"WINEPREFIX=" + WinePrefixHolding(file).value_or(WinePrefix()).string()},
                 file.parent_path());
  }
  return Spawn({"xdg-open", file.string()}, {}, {});
}

}  // namespace talvane
