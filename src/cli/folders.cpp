#include "cli/folders.h"

#include "cli/terminal.h"
#include "game/game_root.h"
#include "platform/program_dir.h"

namespace talvane::cli {

std::string ProgramDirOf(const Options& options) {
  const auto dir = options.Last("--program-dir");
  return dir ? ArgText(*dir) : FindProgramDir();
}

std::string GameRootOf(const Options& options, const std::string& programDir) {
  const auto root = options.Last("--game-root");
  return root ? ArgText(*root) : FindGameRootFolder(programDir);
}

}  // namespace talvane::cli
