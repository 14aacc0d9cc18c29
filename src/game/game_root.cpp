#include "game/game_root.h"

#include "platform/ini.h"
#include "platform/registry.h"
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

GameRootFound FindGameRoot(std::string_view programDir) {
  const Result<std::string> saved = ReadIniValue(JoinText(programDir, "\\lj.ini"), "lujin", "lujin");
  if (!saved) return {{}, GameRootSource::None, saved.reason()};
  if (!saved->empty()) return {*saved, GameRootSource::SavedSetting, {}};

  if (auto installed = ReadMachineRegistryText("SOFTWARE\\Tencent\\LOL", "InstallPath")) {
    // A path of another Wine prefix than the program's own names its folder through that prefix.
    return {WindowsPathOfPrefix(installed->value, installed->prefix), GameRootSource::Registry, {}};
  }

  const std::vector<ProcessRecord> processes = ListProcesses();
  if (const int pid = ProcessIdByNameIn(processes, "Client.exe"); pid != 0) {
    return {GameRootFromLauncherPath(ProcessImagePath(pid), "\\TCLS"), GameRootSource::Launcher, {}};
  }
  if (const int pid = ProcessIdByNameIn(processes, "LeagueClient.exe"); pid != 0) {
    return {GameRootFromLauncherPath(ProcessImagePath(pid), "\\LeagueClient"), GameRootSource::ClientLauncher, {}};
  }
  return {};
}

std::string FindGameRootFolder(std::string_view programDir) { return FindGameRoot(programDir).folder; }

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
