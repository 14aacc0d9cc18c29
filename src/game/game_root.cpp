#include "game/game_root.h"

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/registry.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
int ProcessIdByNameIn(const std::vector<ProcessRecord>& processes, std::string_view exeName) {
  for (const ProcessRecord& p : processes) {
    if (SameTextIgnoringCase(p.exeName, exeName)) return p.processId;
  }
  return 0;
}

int ProcessIdByName(std::string_view exeName) { return ProcessIdByNameIn(ListProcesses(), exeName); }

std::string GameRootFromLauncherPath(std::string_view imagePath, std::string_view marker) {
  return TextLeftOf(imagePath, marker, 1, true);
}

namespace {

struct Launcher {
  const char* exeName;
  const char* marker;
  GameRootSource source;
};
constexpr Launcher kLaunchers[] = {{"Client.exe", "\\TCLS", GameRootSource::Launcher},
                                   {"LeagueClient.exe", "\\LeagueClient", GameRootSource::ClientLauncher}};

}  // namespace

GameRootFound FindGameRootAmong(std::string_view programDir, const GameRootSearch& search) {
  GameRootFound found;
  const Result<std::string> saved = ReadIniValue(JoinText(programDir, "\\lj.ini"), "lujin", "lujin");
  if (!saved) {
    found.problem = saved.reason();
    return found;
  }
  if (!saved->empty()) {
    if (IsDirectory(*saved)) {
      found.folder = *saved;
      found.source = GameRootSource::SavedSetting;
    } else {
      found.passedOver.push_back({GameRootSource::SavedSetting, *saved, PassedOverWhy::Missing, 0});
    }
    return found;
  }

  if (auto installed = ReadMachineRegistryText("SOFTWARE\\Tencent\\LOL", "InstallPath")) {
    // A path of another Wine prefix than the program's own names its folder through that prefix.
    std::string folder = WindowsPathOfPrefix(installed->value, installed->prefix);
    if (IsDirectory(folder)) {
      found.folder = std::move(folder);
      found.source = GameRootSource::Registry;
      return found;
    }
    found.passedOver.push_back({GameRootSource::Registry, std::move(folder), PassedOverWhy::Missing, 0});
  }

  const std::vector<ProcessRecord> processes =
      search.listProcesses ? search.listProcesses() : std::vector<ProcessRecord>();
  for (const Launcher& launcher : kLaunchers) {
    for (const ProcessRecord& p : processes) {
      if (!SameTextIgnoringCase(p.exeName, launcher.exeName)) continue;
      const std::string imagePath = search.imagePathOf ? search.imagePathOf(p.processId) : std::string();
      std::string folder = GameRootFromLauncherPath(imagePath, launcher.marker);
      if (!OwnedBy(p, search.currentUser)) {
        found.passedOver.push_back(
            {launcher.source, std::move(folder), PassedOverWhy::OtherUsersLauncher, p.processId});
        continue;
      }
      // The first of this user's launchers of the name decides for that name.
      if (folder.empty() || IsDirectory(folder)) {
        found.folder = std::move(folder);
        found.source = launcher.source;
        return found;
      }
      found.passedOver.push_back({launcher.source, std::move(folder), PassedOverWhy::Missing, p.processId});
      break;
    }
  }
  return found;
}

GameRootFound FindGameRoot(std::string_view programDir) {
  return FindGameRootAmong(programDir, {[] { return ListProcesses(); }, CurrentUser(),
                                        [](int processId) { return ProcessImagePath(processId); }});
}

std::string FindGameRootFolder(std::string_view programDir) { return FindGameRoot(programDir).folder; }

std::string PassedOverReason(const PassedOver& passed, const std::function<std::string(const std::string&)>& showPath) {
  const std::string source(GameRootSourceName(passed.source));
  const std::string shown = showPath ? showPath(passed.folder) : passed.folder;
  if (passed.why == PassedOverWhy::OtherUsersLauncher) {
    return source + " (process " + std::to_string(passed.processId) +
           ") runs as another user; its game folder is none of this user's and is passed over";
  }
  return "the game folder " + shown + " (found by: " + source + ") does not exist";
}

std::string GameRootNote(const GameRootFound& found) {
  std::string note;
  auto add = [&note](std::string line) {
    if (!note.empty()) note += "\r\n";
    note += line;
  };
  if (!found.problem.empty()) add(GBK("设置文件lj.ini无法读取"));
  for (const PassedOver& passed : found.passedOver) {
    if (passed.why == PassedOverWhy::OtherUsersLauncher) {
      add(JoinText(GBK("游戏进程属于其他用户，已忽略："), GameRootSourceName(passed.source)));
    } else {
      add(JoinText(GBK("找到的游戏目录不存在："), passed.folder));
    }
  }
  return note;
}

std::string_view GameRootSourceName(GameRootSource source) {
  switch (source) {
    case GameRootSource::SavedSetting:
      return "lj.ini";
    case GameRootSource::Registry:
      return "registry";
    case GameRootSource::Launcher:
      return "Client.exe";
    case GameRootSource::ClientLauncher:
      return "LeagueClient.exe";
    case GameRootSource::None:
      break;
  }
  return "none";
}

}  // namespace talvane
