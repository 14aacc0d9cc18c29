#pragma once
// Finding the game folder (GameRoot): the folder that holds Game, TCLS, Cross and LeagueClient.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lutris.h"
#include "platform/processes.h"

namespace talvane {

// Where FindGameRoot found the folder.
enum class GameRootSource { None, SavedSetting, Registry, Lutris, Launcher, ClientLauncher };

// A folder the search met and did not take.
enum class PassedOverWhy {
  Missing,             // the folder named is not there
  OtherUsersLauncher,  // the launcher runs as another user: its game is none of this user's
  PrefixMissing,       // the Wine prefix a Lutris game names is not there (`folder` is the prefix)
};

struct PassedOver {
  GameRootSource source = GameRootSource::None;
  std::string folder;  // GBK program path, as found (empty when another user's path cannot be read)
  PassedOverWhy why = PassedOverWhy::Missing;
  int processId = 0;       // the launcher's, for a launcher
  std::string sourceName;  // GBK: the game's name in Lutris, for Lutris
};

struct GameRootFound {
  std::string folder;  // GBK program path; empty when nothing was found
  GameRootSource source = GameRootSource::None;
  std::string problem;                       // why lj.ini could not be read (then nothing is found); empty otherwise
  std::vector<PassedOver> passedOver;        // what the search did not take, in the order it met them
  std::vector<std::string> passedOverFiles;  // UTF-8: Lutris' game files passed over, each with why
  std::string sourceName;                    // GBK: the game's name in Lutris, when Lutris' file gave the folder
};

// What the search reads of the running system, so that a test can lay it out.
struct GameRootSearch {
  std::function<std::vector<ProcessRecord>()> listProcesses;  // asked only when it comes to the launchers
  std::string currentUser;                                    // ProcessRecord::owner of this program's user
  std::function<std::string(int processId)> imagePathOf;      // ProcessImagePath
  std::function<LutrisGames()> lutrisGames;                   // ReadLutrisGames; none when empty
};

// First hit wins: lj.ini in ProgramDir (section "lujin", key "lujin"); the registry value
// HKEY_LOCAL_MACHINE\SOFTWARE\Tencent\LOL "InstallPath" in the player's own prefixes; the games of
// Lutris' game files; that registry value in the prefixes of the game managers' folders; the folder
// above TCLS of a running Client.exe; the folder above LeagueClient of a running LeagueClient.exe.
// A Lutris game gives the folder its prefix's registry value names, else, when its program is one
// of the launchers (…\TCLS\Client.exe, …\LeagueClient\LeagueClient.exe), the folder above that.
// The registry is read as before Lutris was: a value found in the player's own prefixes, taken or
// passed over, keeps the game managers' prefixes from being read.
// A folder counts only when it is there: a missing one is passed over. lj.ini decides alone: the
// player's own choice is in it, and another folder found behind it would not be the one they
// chose; so an lj.ini that names a missing folder, or that is there but cannot be read, finds
// nothing. Behind a missing registry folder the search goes on; so it does behind a Lutris game's
// missing folder or prefix.
// A launcher counts only when it runs as the program's own user: another user's launcher (which,
// mapped through this user's Wine prefix, may even name an empty folder) is passed over, and the
// same user's launcher of that name, if one runs, is taken. A launcher whose path holds no
// "\TCLS" (or "\LeagueClient") gives the empty folder with its source: it runs, but names none.
GameRootFound FindGameRootAmong(std::string_view programDir, const GameRootSearch& search);
// The same on this system: ListProcesses, CurrentUser and ProcessImagePath.
GameRootFound FindGameRoot(std::string_view programDir);
std::string FindGameRootFolder(std::string_view programDir);

// Why a folder was passed over, in English for the log and the terminal ("the game folder D:\x
// (found by: lj.ini) does not exist"); paths are shown as `showPath` gives them.
std::string PassedOverReason(const PassedOver& passed, const std::function<std::string(const std::string&)>& showPath);
// The same for the player, GBK: "找到的游戏目录不存在：D:\x" or "游戏进程属于其他用户，已忽略：Client.exe";
// what a Lutris game named ends with its source, "找到的游戏目录不存在：/…/x（Lutris (NAME)）", and so
// does a prefix it names that is not there, "Wine前缀不存在：/…/prefix（Lutris (NAME)）".
// One line for each, joined with "\r\n"; the empty text when nothing was passed over and lj.ini
// could be read.
std::string GameRootNote(const GameRootFound& found);

// The first process (in process ID order) whose executable file name equals `exeName` without ASCII
// letter case, or 0.
int ProcessIdByName(std::string_view exeName);
int ProcessIdByNameIn(const std::vector<ProcessRecord>& processes, std::string_view exeName);

// The game folder from a launcher's image path: the text before the first `marker` ("\TCLS"),
// without letter case; empty when the path holds no marker.
std::string GameRootFromLauncherPath(std::string_view imagePath, std::string_view marker);

// A short English name of the source, for the command line.
std::string_view GameRootSourceName(GameRootSource source);
// The source as the player reads it, UTF-8: GameRootSourceName, and for Lutris "Lutris (NAME)".
std::string FoundByText(GameRootSource source, std::string_view sourceName);

}  // namespace talvane
