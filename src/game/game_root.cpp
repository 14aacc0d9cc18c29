/*
 * Finds the game folder by trying sources in a fixed order: the path saved in lj.ini, the registry
 * of the player's own prefixes, the lutrisGames entries, the registry of the game managers'
 * prefixes, and finally running launcher processes. The first folder that exists wins. Each
 * rejected candidate is added to passedOver, which PassedOverReason words in English and
 * GameRootNote in GBK. FindGameRootAmong receives its process listing, user, image-path lookup and
 * game list through GameRootSearch, and FindGameRoot passes the live ones.
 */
#include "game/game_root.h"

#include <algorithm>
#include <filesystem>

#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/ini.h"
#include "platform/registry.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
// Matches the executable name without case and returns the first match's id, or 0 when nothing
// matches.
int ProcessIdByNameIn(const std::vector<ProcessRecord>& processes, std::string_view exeName) {
  for (const ProcessRecord& p : processes) {
    if (SameTextIgnoringCase(p.exeName, exeName)) return p.processId;
  }
  return 0;
}

int ProcessIdByName(std::string_view exeName) { return ProcessIdByNameIn(ListProcesses(), exeName); }

std::string GameRootFromLauncherPath(std::string_view imagePath, std::string_view marker) {
  // For example, "D:\G\TCLS\Client.exe" with marker "\TCLS" gives "D:\G".
  return TextLeftOf(imagePath, marker, 1, true);
}

namespace {

struct Launcher {
  const char* exeName;
  const char* marker;
  GameRootSource source;
};
// The order matters: FindGameRootAmong looks at the first entry's processes before the second's.
constexpr Launcher kLaunchers[] = {{"Client.exe", "\\TCLS", GameRootSource::Launcher},
                                   {"LeagueClient.exe", "\\LeagueClient", GameRootSource::ClientLauncher}};

constexpr const char* kGameKey = "SOFTWARE\\Tencent\\LOL";
constexpr const char* kGameValue = "InstallPath";

// Takes the folder a registry value names when it is there; passes it over otherwise.
bool TakeRegistryFolder(GameRootFound& found, const RegistryText& installed, GameRootSource source,
                        const std::string& sourceName) {
  // A path of another Wine prefix than the program's own names its folder through that prefix.
  std::string folder = WindowsPathOfPrefix(installed.value, installed.prefix);
  if (IsDirectory(folder)) {
    found.folder = std::move(folder);
    found.source = source;
    found.sourceName = sourceName;
    return true;
  }
  // A missing folder is recorded with process id 0, because no process named it.
  found.passedOver.push_back({source, std::move(folder), PassedOverWhy::Missing, 0, sourceName});
  return false;
}

// The game folder a launcher's program path lies in: the text before its marker, when the path
// ends in that launcher's file name; empty otherwise.
std::string GameRootFromProgramPath(const std::string& programPath) {
  const size_t slash = programPath.find_last_of('\\');
  // When there is no backslash, the whole path is the file name.
  const std::string_view fileName = std::string_view(programPath).substr(slash == std::string::npos ? 0 : slash + 1);
  for (const Launcher& launcher : kLaunchers) {
    if (SameTextIgnoringCase(fileName, launcher.exeName)) return GameRootFromLauncherPath(programPath, launcher.marker);
  }
  return {};
}

// A Lutris game: the folder its prefix's registry names, else the one its program lies in. A
// prefix that is not there is told only when the program names no folder of its own to tell.
bool TakeLutrisGame(GameRootFound& found, const LutrisGame& game,
                    const std::vector<std::filesystem::path>& readAlready) {
  const GameRootSource source = GameRootSource::Lutris;
  const std::string prefixText = game.prefix.empty() ? std::string() : FromHostPath(game.prefix);
  const bool prefixThere = !prefixText.empty() && IsDirectory(prefixText);
  const bool read = std::find(readAlready.begin(), readAlready.end(), game.prefix) != readAlready.end();
  // A prefix already read among the player's own is not read again, so only the program path is
  // tried for it.
  if (prefixThere && !read) {
    if (auto installed = ReadPrefixRegistryText(game.prefix, kGameKey, kGameValue)) {
      if (TakeRegistryFolder(found, *installed, source, game.name)) return true;
    }
  }
  // A program of another game names no folder.
  if (std::string folder = game.exe.empty() ? std::string() : GameRootFromProgramPath(game.exe); !folder.empty()) {
    if (IsDirectory(folder)) {
      found.folder = std::move(folder);
      found.source = source;
      found.sourceName = game.name;
      return true;
    }
    found.passedOver.push_back({source, std::move(folder), PassedOverWhy::Missing, 0, game.name});
    return false;
  }
  // A missing prefix is reported only when the program path named no folder. A missing program
  // folder has already returned before this point.
  if (!prefixText.empty() && !prefixThere) {
    found.passedOver.push_back({source, prefixText, PassedOverWhy::PrefixMissing, 0, game.name});
  }
  return false;
}

}  // namespace

GameRootFound FindGameRootAmong(std::string_view programDir, const GameRootSearch& search) {
  GameRootFound found;
  const Result<std::string> saved = ReadIniValue(JoinText(programDir, "\\lj.ini"), "lujin", "lujin");
  // An unreadable lj.ini ends the search with problem set and no folder.
  if (!saved) {
    found.problem = saved.reason();
    return found;
  }
  // A saved path decides alone: when its folder is missing, the search returns with no folder
  // instead of trying other sources.
  if (!saved->empty()) {
    if (IsDirectory(*saved)) {
      found.folder = *saved;
      found.source = GameRootSource::SavedSetting;
    } else {
      found.passedOver.push_back({GameRootSource::SavedSetting, *saved, PassedOverWhy::Missing, 0, {}});
    }
    return found;
  }

  const std::optional<RegistryText> own = ReadMachineRegistryText(kGameKey, kGameValue, PrefixTurn::PlayersOwn);
  // A folder found here returns at once. A missing one is recorded, and the search goes on.
  if (own && TakeRegistryFolder(found, *own, GameRootSource::Registry, {})) return found;

  if (search.lutrisGames) {
    const LutrisGames lutris = search.lutrisGames();
    found.passedOverFiles = lutris.passedOver;
    // The player's own prefixes have been read; a Lutris game in one of them adds its program only.
    const std::vector<std::filesystem::path> readAlready = WinePrefixesToSearch(PrefixTurn::PlayersOwn);
    for (const LutrisGame& game : lutris.games) {
      if (TakeLutrisGame(found, game, readAlready)) return found;
    }
  }

  // Runs only when the player's own registry had no value at all. A value that names a missing
  // folder skips this step.
  if (!own) {
    if (auto managed = ReadMachineRegistryText(kGameKey, kGameValue, PrefixTurn::GameManagers)) {
      if (TakeRegistryFolder(found, *managed, GameRootSource::Registry, {})) return found;
    }
  }

  const std::vector<ProcessRecord> processes =
      search.listProcesses ? search.listProcesses() : std::vector<ProcessRecord>();
  // The loops go launcher by launcher, so a process of the first launcher wins over the second's
  // whatever order the processes are listed in.
  for (const Launcher& launcher : kLaunchers) {
    for (const ProcessRecord& p : processes) {
      if (!SameTextIgnoringCase(p.exeName, launcher.exeName)) continue;
      const std::string imagePath = search.imagePathOf ? search.imagePathOf(p.processId) : std::string();
      std::string folder = GameRootFromLauncherPath(imagePath, launcher.marker);
      // Another user's launcher is passed over with its process id, and the next process is
      // checked.
      if (!OwnedBy(p, search.currentUser)) {
        found.passedOver.push_back(
            {launcher.source, std::move(folder), PassedOverWhy::OtherUsersLauncher, p.processId, {}});
        continue;
      }
      // The first of this user's launchers of the name decides for that name.
      if (folder.empty() || IsDirectory(folder)) {
        found.folder = std::move(folder);
        found.source = launcher.source;
        return found;
      }
      found.passedOver.push_back({launcher.source, std::move(folder), PassedOverWhy::Missing, p.processId, {}});
      // A missing folder ends the check of this launcher's processes, but the next launcher is
      // still tried.
      break;
    }
  }
  return found;
}

GameRootFound FindGameRoot(std::string_view programDir) {
  return FindGameRootAmong(
      programDir, {[] { return ListProcesses(); }, CurrentUser(),
                   [](int processId) { return ProcessImagePath(processId); }, [] { return ReadLutrisGames(); }});
}

std::string FindGameRootFolder(std::string_view programDir) { return FindGameRoot(programDir).folder; }

// When showPath is given, it formats the folder for display; otherwise the folder is shown as
// stored.
std::string PassedOverReason(const PassedOver& passed, const std::function<std::string(const std::string&)>& showPath) {
  const std::string source = FoundByText(passed.source, passed.sourceName);
  const std::string shown = showPath ? showPath(passed.folder) : passed.folder;
  if (passed.why == PassedOverWhy::OtherUsersLauncher) {
    return source + " (process " + std::to_string(passed.processId) +
           ") runs as another user; its game folder is none of this user's and is passed over";
  }
  if (passed.why == PassedOverWhy::PrefixMissing) {
    return "the Wine prefix " + shown + " (named by: " + source + ") does not exist";
  }
  return "the game folder " + shown + " (found by: " + source + ") does not exist";
}

std::string GameRootNote(const GameRootFound& found) {
  std::string note;
  // Lines are joined with "\r\n": the lj.ini problem first, then one line per passed-over
  // candidate in order.
  auto add = [&note](std::string line) {
    if (!note.empty()) note += "\r\n";
    note += line;
  };
  if (!found.problem.empty()) add(GBK("设置文件lj.ini无法读取"));
  for (const PassedOver& passed : found.passedOver) {
    // A Lutris game's line ends with the game, as the log names it.
    const std::string from =
        passed.source == GameRootSource::Lutris
            ? JoinText(GBK("（"), Utf8ToGbk(FoundByText(passed.source, passed.sourceName)), GBK("）"))
            : std::string();
    if (passed.why == PassedOverWhy::OtherUsersLauncher) {
      // For another user's launcher, only the source is named, not the folder.
      add(JoinText(GBK("游戏进程属于其他用户，已忽略："), GameRootSourceName(passed.source)));
    } else if (passed.why == PassedOverWhy::PrefixMissing) {
      add(JoinText(GBK("Wine前缀不存在："), passed.folder, from));
    } else {
      add(JoinText(GBK("找到的游戏目录不存在："), passed.folder, from));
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
    case GameRootSource::Lutris:
      return "Lutris";
    case GameRootSource::Launcher:
      return "Client.exe";
    case GameRootSource::ClientLauncher:
      return "LeagueClient.exe";
    case GameRootSource::None:
      // None, and any value outside the listed cases, gives "none".
      break;
  }
  return "none";
}

std::string FoundByText(GameRootSource source, std::string_view sourceName) {
  std::string text(GameRootSourceName(source));
  // Only Lutris sources carry a name, which is converted from GBK for the English text.
  if (source == GameRootSource::Lutris) text += " (" + GbkToUtf8(sourceName) + ")";
  return text;
}

}  // namespace talvane
