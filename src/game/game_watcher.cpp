#include "game/game_watcher.h"

#include <cstdlib>
#include <utility>

#include "game/game_root.h"
#include "game/mount_list.h"
#include "platform/log.h"
#include "text/marker_text.h"

namespace talvane {

std::int64_t FindWindowIn(const std::vector<ProcessRecord>& processes, const std::vector<WindowRecord>& windows,
                          std::string_view processFileName, std::string_view className, std::string_view titlePart) {
  if (processFileName.empty() && className.empty() && titlePart.empty()) return 0;
  for (const WindowRecord& w : windows) {
    if (!processFileName.empty()) {
      bool ownedByProcess = false;
      for (const ProcessRecord& p : processes) {
        if (p.processId == w.processId && SameTextIgnoringCase(p.exeName, processFileName)) {
          ownedByProcess = true;
          break;
        }
      }
      if (!ownedByProcess) continue;
    }
    if (!className.empty() && SameText(w.className, className) != 0) continue;
    if (!titlePart.empty() && FindText(w.title, titlePart) == -1) continue;
    return w.handle;
  }
  return -1;
}

std::int64_t FindWindowOfProcess(std::string_view processFileName, std::string_view className,
                                 std::string_view titlePart, std::stop_token stop) {
  if (processFileName.empty() && className.empty() && titlePart.empty()) return 0;
  const std::vector<ProcessRecord> processes = ListProcesses();
  WindowListing listing;
  listing.stop = std::move(stop);
  if (!processFileName.empty()) {
    // Only a window of a process of that name can match: without one no window is listed, and
    // with one only the Wine that runs it is asked for its windows.
    std::vector<int> candidates;
    for (const ProcessRecord& p : processes) {
      if (SameTextIgnoringCase(p.exeName, processFileName)) candidates.push_back(p.processId);
    }
    if (candidates.empty()) return -1;
    listing.ofProcesses = std::move(candidates);
  }
  return FindWindowIn(processes, ListVisibleWindows(listing), processFileName, className, titlePart);
}

std::int64_t FindMatchClient(std::stop_token stop) {
  return FindWindowOfProcess("League of Legends.exe", "RiotWindowClass", "League of Legends (TM) Client",
                             std::move(stop));
}

GameWatcherTickResult GameWatcherTick(int& gameSeenCount, std::string_view gameRoot, std::string_view packSwitch,
                                      const std::function<void()>& endProgram,
                                      const std::function<std::int64_t()>& findMatchClient) {
  GameWatcherTickResult result;
  const std::int64_t h = findMatchClient ? findMatchClient() : FindMatchClient();
  if (h != -1) {
    result.matchClientSeen = true;
    ++gameSeenCount;
    if (gameSeenCount > 4) {
      // The program ends all the same: a match is running, and the lines it could not move are
      // in the log.
      if (Status withdrawn = WithdrawModLines(gameRoot); !withdrawn) LogLine("watcher: " + withdrawn.reason());
      result.endedProgram = true;
      if (endProgram) endProgram();
    }
  }
  if (SameText(packSwitch, "1") != 0) {
    if (Status cut = CutModLines(gameRoot); !cut) LogLine("watcher: " + cut.reason());
    result.cutLines = true;
  }
  return result;
}

void EndOwnProcessNow() { std::_Exit(0); }

}  // namespace talvane
