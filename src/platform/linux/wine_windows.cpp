/*
 * Finds the Wine processes on the machine and asks each distinct Wine, identified by its loader
 * and prefix, for its windows. Each ask runs a helper program under that Wine. WineProcessesIn
 * reads /proc-style entries into WineProcess values. AskEveryWine runs AskWineWindows for each
 * source in parallel. AskWineWindows starts the helper with the game's Wine variables and reads a
 * tab-separated list that ends in an "end" line, which ParseWineWindowList turns into WineWindow
 * values. WindowRecordsOfWine maps those to WindowRecords, finding the Linux process ID by loader,
 * prefix and executable name. helperRuns counts helper starts across all threads.
 */
#include "platform/testing/wine_windows.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/environment.h"
#include "platform/host_path.h"
#include "platform/linux/piped_child.h"
#include "platform/linux/proc_file.h"
#include "platform/termination_signal_set.h"
#include "text/encoding.h"

extern char** environ;

namespace talvane {
namespace fs = std::filesystem;

namespace {

constexpr size_t kTextLimit = 255;

std::atomic<int> helperRuns{0};

std::string Cut(std::string s) {
  if (s.size() > kTextLimit) s.resize(kTextLimit);
  return s;
}

// The result always has at least one element: "" gives {""}, and "a\tb\t" gives {"a", "b", ""}.
std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> out;
  for (size_t at = 0;;) {
    const size_t end = text.find(separator, at);
    out.emplace_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) return out;
    at = end + 1;
  }
}

std::string Unescaped(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    switch (field[++i]) {
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        out += field[i];
    }
  }
  return out;
}

bool ToNumber(const std::string& s, long long& out) {
  // Only plain digits are accepted, so signs, spaces and empty fields are rejected.
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  out = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}

std::string LastComponent(const std::string& path) {
  // Both separators are cut at, since Windows image paths use backslashes; e.g. "C:\\x\\app.exe"
  // gives "app.exe".
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The loader a Wine process's executable stands for; empty for any other program.
fs::path LoaderOf(const fs::path& exe) {
  const std::string name = exe.filename().string();
  // e.g. /usr/bin/wine64-preloader gives /usr/bin/wine64; a bare wine or wine64 stands for itself.
  if (name == "wine" || name == "wine64") return exe;
  const std::string_view suffix = "-preloader";
  // The name must start with "wine" and be longer than the suffix, so a file named just
  // "-preloader" gives no loader.
  if (name.rfind("wine", 0) == 0 && name.size() > suffix.size() &&
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return exe.parent_path() / name.substr(0, name.size() - suffix.size());
  }
  return {};
}

// The variables Wine hands to a process that it starts from another (the launcher's game, a
// virtual desktop's program): the server socket that process inherited, the address range of its
// own image, and the loader's note that it has set itself up. They hold for that one start; a
// program that carried them would look for a socket it does not have and fail.
bool OfOneProcessStart(std::string_view entry) {
  for (std::string_view name : {"WINESERVERSOCKET=", "WINEPRELOADRESERVE=", "WINELOADERNOEXEC="}) {
    if (entry.starts_with(name)) return true;
  }
  return false;
}

bool SameAsAnyOf(const std::string& entry, const std::vector<std::string>& entries) {
  // An entry without '=' is taken whole as its name.
  const std::string name = entry.substr(0, entry.find('='));
  for (const std::string& e : entries) {
    if (e.compare(0, name.size() + 1, name + "=") == 0) return true;
  }
  return false;
}

}  // namespace

// Each line needs exactly seven tab-separated fields: handle, process ID, thread ID, visible (0 or
// 1), class, title, image path. One bad line rejects the whole list. Text that is only "end" gives
// an empty list, not a failure.
std::optional<std::vector<WineWindow>> ParseWineWindowList(std::string_view text) {
  std::vector<WineWindow> out;
  std::vector<std::string> lines = SplitAt(text, '\n');
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // Without the closing "end" line the answer counts as incomplete.
  if (lines.empty() || lines.back() != "end") return std::nullopt;
  lines.pop_back();
  for (const std::string& line : lines) {
    const std::vector<std::string> fields = SplitAt(line, '\t');
    if (fields.size() != 7) return std::nullopt;
    long long handle = 0, processId = 0, threadId = 0, visible = 0;
    if (!ToNumber(fields[0], handle) || !ToNumber(fields[1], processId) || !ToNumber(fields[2], threadId) ||
        !ToNumber(fields[3], visible) || visible > 1) {
      return std::nullopt;
    }
    WineWindow w;
    w.handle = handle;
    w.windowsProcessId = static_cast<int>(processId);
    w.threadId = static_cast<int>(threadId);
    w.visible = visible == 1;
    w.className = Unescaped(fields[4]);
    w.title = Unescaped(fields[5]);
    w.imagePath = Unescaped(fields[6]);
    out.push_back(std::move(w));
  }
  return out;
}

std::vector<WineProcess> WineProcessesIn(const fs::path& procRoot) {
  std::vector<WineProcess> out;
  std::error_code ec;
  for (fs::directory_iterator it(procRoot, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Only all-digit entry names are process directories.
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    std::error_code linkError;
    const fs::path loader = LoaderOf(fs::read_symlink(it->path() / "exe", linkError));
    // An unreadable exe link, e.g. for another user's process, or a non-Wine executable skips the
    // entry.
    if (linkError || loader.empty()) continue;
    WineProcess p;
    p.processId = std::atoi(name.c_str());
    const std::string cmdline = ReadProcFile(it->path() / "cmdline");
    // The executable name is the last component of argv[0], which WindowRecordsOfWine compares
    // with the image path Wine reports.
    p.exeName = LastComponent(cmdline.substr(0, cmdline.find('\0')));
    p.source.loader = loader;
    std::string home;
    for (const std::string& entry : SplitAt(ReadProcFile(it->path() / "environ"), '\0')) {
      if (entry.rfind("WINE", 0) == 0 && entry.find('=') != std::string::npos && !OfOneProcessStart(entry)) {
        p.source.environment.push_back(entry);
      }
      // Requiring more than 11 characters ignores an empty WINEPREFIX=.
      if (entry.rfind("WINEPREFIX=", 0) == 0 && entry.size() > 11) p.source.prefix = entry.substr(11);
      if (entry.rfind("HOME=", 0) == 0) home = entry.substr(5);
    }
    // The prefix falls back to HOME/.wine from the process's own environment, then to
    // WinePrefix().
    if (p.source.prefix.empty()) p.source.prefix = home.empty() ? WinePrefix() : fs::path(home) / ".wine";
    // Canonical prefixes let processes that name the same prefix differently share one source.
    p.source.prefix = fs::weakly_canonical(p.source.prefix, linkError);
    out.push_back(std::move(p));
  }
  // Sorting by process ID makes the lowest ID win when WindowRecordsOfWine matches names.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.processId < b.processId; });
  return out;
}

std::optional<std::vector<WineWindow>> AskWineWindows(const WineSource& source, const fs::path& helper,
                                                      std::chrono::milliseconds limit, std::stop_token stop) {
  if (stop.stop_requested()) return std::nullopt;
  // The game's Wine variables, then ours without any of theirs; the prefix always named.
  std::vector<std::string> environment = source.environment;
  environment.push_back("WINEPREFIX=" + source.prefix.string());
  environment.push_back("WINEDEBUG=-all");
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("WINE", 0) == 0) continue;
    if (!SameAsAnyOf(entry, environment)) environment.push_back(entry);
  }
  std::vector<std::string> unique;
  for (const std::string& e : environment) {
    // The first entry of each name is kept, so a WINEPREFIX or WINEDEBUG among the game's
    // variables wins over the ones added after them.
    if (!SameAsAnyOf(e, unique)) unique.push_back(e);
  }
  std::vector<char*> envp;
  for (std::string& e : unique) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string loader = source.loader.string(), helperArg = helper.string();
  char* argv[] = {loader.data(), helperArg.data(), nullptr};

  // A stop wakes the waits below through this.
  const int stopped = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopped < 0) return std::nullopt;
  // The helper ends on the signals the window program reads itself, as StartPipedChild leaves them.
  const PipedChild started = StartPipedChild(loader.c_str(), argv, envp.data(), /*searchPath=*/false);
  if (started.pid < 0) {
    close(stopped);
    return std::nullopt;
  }
  const pid_t child = started.pid;
  const int output = started.output;
  // Counted only once the helper has actually started.
  helperRuns.fetch_add(1);
  // The answer is whole at its "end" line, not at the end of the output: a program that Wine starts
  // on the helper's behalf (the desktop's explorer.exe, the server itself) keeps the helper's
  // output open for as long as it runs.
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The answer counts as complete only with a newline after "end"; "end" with no final newline
  // does not.
  auto whole = [&] { return text == "end\n" || (text.size() > 5 && text.compare(text.size() - 5, 5, "\nend\n") == 0); };
  auto left = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  };
  int status = 0;
  bool exited = false;
  {
    // The callback runs right away if a stop was already requested. Its scope ends before
    // close(stopped), so a late stop cannot write to a closed descriptor.
    std::stop_callback wake(stop, [stopped] {
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t n = write(stopped, &one, sizeof one);
    });
    while (!whole() && left() > 0 && !stop.stop_requested()) {
      pollfd p[2] = {{output, POLLIN, 0}, {stopped, POLLIN, 0}};
      // A timeout, poll error or stop wake ends reading.
      if (poll(p, 2, static_cast<int>(left())) <= 0 || p[1].revents != 0) break;
      char buffer[4096];
      const ssize_t n = read(output, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    close(output);
    // The wait for exit runs only once the answer is complete, polling the stop descriptor every
    // 10 ms so a stop cuts it short.
    while (!(exited = waitpid(child, &status, WNOHANG) == child) && whole() && left() > 0 && !stop.stop_requested()) {
      pollfd p{stopped, POLLIN, 0};
      poll(&p, 1, 10);
    }
  }
  close(stopped);
  if (!exited) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  // A stop discards even a complete answer.
  if (stop.stop_requested()) return std::nullopt;
  // The helper must have exited with status 0 after a complete answer.
  if (!exited || !whole() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return ParseWineWindowList(text);
}

std::vector<WindowRecord> WindowRecordsOfWine(const std::vector<WineWindow>& windows, const WineSource& source,
                                              const std::vector<WineProcess>& processes) {
  std::vector<WindowRecord> out;
  for (const WineWindow& w : windows) {
    // Hidden windows are dropped.
    if (!w.visible) continue;
    WindowRecord r;
    r.handle = w.handle;
    r.threadId = w.threadId;
    r.className = Cut(Utf8ToGbk(w.className));
    r.title = Cut(Utf8ToGbk(w.title));
    const std::string image = LastComponent(w.imagePath);
    for (const WineProcess& p : processes) {
      // Only processes of the same loader and prefix are matched, by case-insensitive executable
      // name; with no match processId keeps its default.
      if (p.source.loader == source.loader && p.source.prefix == source.prefix &&
          SameNameIgnoringCase(p.exeName, image)) {
        r.processId = p.processId;
        break;
      }
    }
    out.push_back(std::move(r));
  }
  return out;
}

fs::path WindowHelperPath() {
  std::error_code ec;
  // A set TALVANE_WINDOW_HELPER that is not a regular file gives an empty path, with no fallback
  // to the built-in places.
  if (const std::string named = EnvironmentValue("TALVANE_WINDOW_HELPER"); !named.empty()) {
    return fs::is_regular_file(named, ec) ? fs::path(named) : fs::path();
  }
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  for (const fs::path& candidate :
       {self.parent_path() / "talvane-windows.exe", self.parent_path() / "../libexec/talvane/talvane-windows.exe"}) {
    if (fs::is_regular_file(candidate, ec)) return candidate.lexically_normal();
  }
  return {};
}

std::map<WineSource, std::vector<WineWindow>> AskEveryWine(const std::vector<WineSource>& sources,
                                                           std::stop_token stop) {
  std::map<WineSource, std::vector<WineWindow>> out;
  if (sources.empty()) return out;
  const fs::path helper = WindowHelperPath();
  // Without a helper no Wine is asked and the result is empty.
  if (helper.empty()) return out;
  // Each Wine on a thread of its own, so that the whole wait is that of the slowest, within the limit.
  std::vector<std::optional<std::vector<WineWindow>>> heard(sources.size());
  {
    std::vector<std::jthread> asks;
    // Each ask writes only its own slot in heard, so the threads share no writable state.
    auto ask = [&](size_t i) { heard[i] = AskWineWindows(sources[i], helper, kWineAnswerLimit, stop); };
    // Index 0 is asked on the calling thread while the others run.
    for (size_t i = 1; i < sources.size(); ++i) {
      try {
        asks.emplace_back(ask, i);
      } catch (const std::system_error&) {
        // When no thread can be started, that source is asked here, one after another.
        ask(i);  // no thread to be had: this one asks it in turn
      }
    }
    ask(0);
  }
  // The jthreads have joined at the end of the block above, so heard is complete; failed or
  // stopped asks leave no entry.
  for (size_t i = 0; i < sources.size(); ++i) {
    if (heard[i]) out.emplace(sources[i], std::move(*heard[i]));
  }
  return out;
}

int WindowHelperRuns() { return helperRuns.load(); }

}  // namespace talvane
