#pragma once
// The Wine part of ListVisibleWindows, laid open for tests. Production code never includes this.
//
// X carries no Win32 class of a Wine window, and a Wine virtual desktop keeps its windows inside its
// own. So for every Wine (a loader and a prefix) that runs a program, the window helper
// talvane-windows.exe runs under that Wine in that prefix and lists the prefix's top-level windows
// with their class, title, visibility and process; these records stand in for the X windows of
// that Wine's processes.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/windows.h"

namespace talvane {

// One line of the helper's answer. Texts are UTF-8.
struct WineWindow {
  std::int64_t handle = 0;
  int windowsProcessId = 0;  // Wine's own process ID, not the Linux one
  int threadId = 0;
  bool visible = false;
  std::string className, title, imagePath;
};

// The helper's answer; nothing when it is not whole (no closing "end" line) or a line is malformed.
std::optional<std::vector<WineWindow>> ParseWineWindowList(std::string_view text);

// A running Wine: the loader that runs its programs and the prefix they run in, with the Wine
// variables of its processes' environment (WINEPREFIX, WINEFSYNC, WINESERVER, …), which a program
// that joins them must share; not those that Wine sets for one process's own start
// (WINESERVERSOCKET, WINEPRELOADRESERVE, WINELOADERNOEXEC).
struct WineSource {
  std::filesystem::path loader;
  std::filesystem::path prefix;
  std::vector<std::string> environment;  // "NAME=value"
  bool operator<(const WineSource& o) const { return std::tie(loader, prefix) < std::tie(o.loader, o.prefix); }
};

// A process that one of those Wines runs.
struct WineProcess {
  int processId = 0;
  std::string exeName;  // UTF-8, the last component of argv[0]
  WineSource source;
};

// The Wine processes of a /proc-like folder: those whose executable is a Wine loader (wine, wine64,
// or their preloaders, whose loader is named without "-preloader"); wineserver is none.
std::vector<WineProcess> WineProcessesIn(const std::filesystem::path& procRoot);

// Runs `helper` under the source's loader in its prefix and reads its answer; nothing when it does
// not start, fails, gives no whole answer within `limit`, or `stop` is requested before it has
// ended (the helper is then ended at once).
std::optional<std::vector<WineWindow>> AskWineWindows(const WineSource& source, const std::filesystem::path& helper,
                                                      std::chrono::milliseconds limit, std::stop_token stop = {});

// The visible windows of one Wine's answer as window records: the Linux process ID is that of the
// first of the source's processes (in `processes` order) whose executable file name equals the
// window's image file name without ASCII letter case, 0 when none does.
std::vector<WindowRecord> WindowRecordsOfWine(const std::vector<WineWindow>& windows, const WineSource& source,
                                              const std::vector<WineProcess>& processes);

// Asks each of `sources` now, all at once, through the window helper, and waits for their answers
// (each up to kWineAnswerLimit, or until `stop`). A source that gave no whole answer is missing.
// Empty without the window helper.
std::map<WineSource, std::vector<WineWindow>> AskEveryWine(const std::vector<WineSource>& sources,
                                                           std::stop_token stop = {});

// How many times this process has started the window helper.
int WindowHelperRuns();

// The window helper: the file $TALVANE_WINDOW_HELPER names where it is set, else talvane-windows.exe
// beside this program, or in ../libexec/talvane/ where the program is installed; empty when there is
// none.
std::filesystem::path WindowHelperPath();

}  // namespace talvane
