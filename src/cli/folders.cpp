#include "cli/folders.h"

#include <cstdio>

#include "cli/terminal.h"
#include "game/game_root.h"
#include "platform/files.h"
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

bool IsGameFolder(std::string_view command, const std::string& gameRoot) {
  if (IsDirectory(gameRoot)) return true;
  const std::string shown = ShownPath(gameRoot);
  std::fprintf(stderr, "talvane-cli %.*s: the game folder %s %s\n", static_cast<int>(command.size()), command.data(),
               shown.c_str(), FileExists(gameRoot) ? "is not a folder" : "does not exist");
  return false;
}

std::optional<std::string> ExistingGameRootOf(std::string_view command, const Options& options,
                                              const std::string& programDir) {
  std::string root = GameRootOf(options, programDir);
  if (root.empty()) {
    std::fprintf(stderr, "talvane-cli %.*s: no game folder found (give --game-root DIR)\n",
                 static_cast<int>(command.size()), command.data());
    return std::nullopt;
  }
  if (!IsGameFolder(command, root)) return std::nullopt;
  return root;
}

}  // namespace talvane::cli
