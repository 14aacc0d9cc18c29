#pragma once
// Finding the game folder (GameRoot): the folder that holds Game, TCLS, Cross and LeagueClient.

#include <string>
#include <string_view>
#include <vector>

#include "platform/processes.h"

namespace talvane {

// Where FindGameRoot found the folder.
enum class GameRootSource { None, SavedSetting, Registry, Launcher, ClientLauncher };

struct GameRootFound {
  std::string folder;  // GBK program path; empty when nothing was found
  GameRootSource source = GameRootSource::None;
  std::string problem;  // why lj.ini could not be read (then nothing is found); empty otherwise
};

// First hit wins: lj.ini in ProgramDir (section "lujin", key "lujin"); the registry value
// HKEY_LOCAL_MACHINE\SOFTWARE\Tencent\LOL "InstallPath"; the folder above TCLS of a running
// Client.exe; the folder above LeagueClient of a running LeagueClient.exe. Values are used unchecked.
// An lj.ini that is there but cannot be read finds nothing: the player's own choice is in it, and
// another folder found behind it would not be the one they chose.
GameRootFound FindGameRoot(std::string_view programDir);
std::string FindGameRootFolder(std::string_view programDir);

// The first process (in process ID order) whose executable file name equals `exeName` without ASCII
// letter case, or 0.
int ProcessIdByName(std::string_view exeName);
int ProcessIdByNameIn(const std::vector<ProcessRecord>& processes, std::string_view exeName);

// The game folder from a launcher's image path: the text before the first `marker` ("\TCLS"),
// without letter case; empty when the path holds no marker.
std::string GameRootFromLauncherPath(std::string_view imagePath, std::string_view marker);

// A short English name of the source, for the command line.
std::string_view GameRootSourceName(GameRootSource source);

}  // namespace talvane
