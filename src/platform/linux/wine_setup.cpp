/*
 * Holds the Wine facts the launcher needs on Linux. The game always runs under Wine here.
 * WinePrefixHolding finds the prefix folder that encloses a path by walking up its parents.
 * WineVersion runs the given wine with --version under an explicit prefix and a time limit, and
 * gives its first output line or a Failure that says why there is none.
 */
#include "platform/wine_setup.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "platform/linux/piped_child.h"

extern char** environ;

namespace talvane {
namespace fs = std::filesystem;

bool GameRunsUnderWine() { return true; }

std::optional<fs::path> WinePrefixHolding(const fs::path& path) {
  std::error_code ec;
  // The walk starts at the canonical path's parent and stops before the filesystem root; e.g.
  // /home/u/.wine/drive_c/g/a.exe tries drive_c/g, then drive_c, then /home/u/.wine, which holds
  // both system.reg and dosdevices.
  for (fs::path p = fs::weakly_canonical(path, ec).parent_path(); !p.empty() && p != p.root_path();
       p = p.parent_path()) {
    if (fs::exists(p / "system.reg", ec) && fs::exists(p / "dosdevices", ec)) return p;
  }
  return std::nullopt;
}

Result<std::string> WineVersion(const fs::path& prefix, std::chrono::milliseconds limit, const std::string& wine) {
  // Our environment with the prefix named, so that no run of wine falls back to ~/.wine.
  std::vector<std::string> environment{"WINEPREFIX=" + prefix.string(), "WINEDEBUG=-all"};
  // Inherited WINEPREFIX and WINEDEBUG entries are dropped, so the two placed first are the only
  // ones the child sees.
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "WINEPREFIX=", 11) != 0 && std::strncmp(*e, "WINEDEBUG=", 10) != 0) environment.push_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = wine, question = "--version";
  char* argv[] = {program.data(), question.data(), nullptr};

  const PipedChild started = StartPipedChild(program.c_str(), argv, envp.data(), /*searchPath=*/true);
  if (started.pid < 0) return Failure{"cannot start " + wine + ": " + std::strerror(started.error)};
  const pid_t child = started.pid;
  const int output = started.output;

  // left() is clamped at 0, so it is never negative when passed to poll.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto left = [&] {
    return std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
  };
  std::string text;
  bool ended = false;  // the output reached its end
  while (left() > 0) {
    pollfd p{output, POLLIN, 0};
    // A timeout or poll error stops reading with ended false, which later leads to the kill below.
    if (poll(&p, 1, static_cast<int>(left())) <= 0) break;
    char buffer[512];
    const ssize_t n = read(output, buffer, sizeof buffer);
    // End of output or a read error both count as the output having ended.
    if (n <= 0) {
      ended = true;
      break;
    }
    // Once text reaches 4096 bytes, further output is read and thrown away, so a talkative child
    // is never blocked on a full pipe.
    if (text.size() < 4096) text.append(buffer, static_cast<size_t>(n));
  }
  close(output);
  int status = 0;
  bool exited = false;
  // The wait for exit happens only after the output ended, checking every 10 ms until the
  // deadline.
  while (ended && !(exited = waitpid(child, &status, WNOHANG) == child) && left() > 0) {
    pollfd none{-1, 0, 0};
    poll(&none, 1, 10);
  }
  if (!exited) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return Failure{wine + " --version gave no answer within " + std::to_string(limit.count()) + " ms"};
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return Failure{wine + " --version failed (" +
                   (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                      : "ended by signal " + std::to_string(WTERMSIG(status))) +
                   ")"};
  }
  // Only the first line is kept; output without a newline is taken whole.
  const std::string line = text.substr(0, text.find('\n'));
  if (line.empty()) return Failure{wine + " --version printed nothing"};
  return line;
}

}  // namespace talvane
