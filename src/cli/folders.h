#pragma once
// The folders a command works in: the ones named with --program-dir and --game-root, else the
// ones the program finds itself.

#include <string>

#include "cli/options.h"

namespace talvane::cli {

// --program-dir DIR, else the program's own folder.
std::string ProgramDirOf(const Options& options);

// --game-root DIR, else the game folder found from the program folder's settings and the system;
// empty when there is none.
std::string GameRootOf(const Options& options, const std::string& programDir);

}  // namespace talvane::cli
