#pragma once
// The folders a command works in: the ones named with --program-dir and --game-root, else the
// ones the program finds itself.

#include <optional>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "game/game_root.h"

namespace talvane::cli {

// --program-dir DIR, else the program's own folder.
std::string ProgramDirOf(const Options& options);

// The program's own folder. When it cannot be had (the user's data folder cannot be made), the
// command ends here, with exit code 1 and the reason on standard error: it has changed nothing yet.
std::string OwnProgramDirOrExit();

// One line on standard error for each Lutris game file the search passed over and each folder it
// passed over, saying why: a file that is not YAML, a folder that is not there, another user's
// launcher.
void TellPassedOver(std::string_view command, const GameRootFound& found);

// Whether `gameRoot` is an existing folder. When it is not, standard error says so, naming the
// path ("talvane-cli COMMAND: the game folder /x/y does not exist"): a command then stops before
// it changes anything, since every file it would touch lies under that folder.
bool IsGameFolder(std::string_view command, const std::string& gameRoot);

// --game-root DIR, else the game folder found from the program folder's settings and the system,
// when that is an existing folder; nothing (and the reason on standard error) when no game folder
// is found, lj.ini cannot be read, or the one named does not exist.
std::optional<std::string> ExistingGameRootOf(std::string_view command, const Options& options,
                                              const std::string& programDir);

}  // namespace talvane::cli
