#include "cli/folders.h"

#include <cstdio>
#include <cstdlib>

#include "cli/terminal.h"
#include "game/game_root.h"
#include "platform/files.h"
#include "platform/program_dir.h"

namespace talvane::cli {

std::string OwnProgramDirOrExit() {
  Result<std::string> found = FindProgramDir();
  if (!found) {
    std::fprintf(stderr, "talvane-cli: %s\n", found.reason().c_str());
    std::exit(1);
  }
  return std::move(found).value();
}

std::string ProgramDirOf(const Options& options) {
  const auto dir = options.Last("--program-dir");
  return dir ? ArgText(*dir) : OwnProgramDirOrExit();
}

namespace {

// The game folder the command works on, or nothing, with the reason on standard error.
std::optional<std::string> FoundGameRoot(std::string_view command, const Options& options,
                                         const std::string& programDir) {
  if (const auto root = options.Last("--game-root")) return ArgText(*root);
  const GameRootFound found = FindGameRoot(programDir);
  if (!found.problem.empty()) {
    std::fprintf(stderr, "talvane-cli %.*s: %s\n", static_cast<int>(command.size()), command.data(),
                 found.problem.c_str());
    return std::nullopt;
  }
  TellPassedOver(command, found);
  // What was passed over has been told; nothing else found is no folder to work on.
  if (found.folder.empty() && !found.passedOver.empty()) return std::nullopt;
  return found.folder;
}

}  // namespace

void TellPassedOver(std::string_view command, const GameRootFound& found) {
  for (const std::string& file : found.passedOverFiles) {
    std::fprintf(stderr, "talvane-cli %.*s: %s\n", static_cast<int>(command.size()), command.data(), file.c_str());
  }
  for (const PassedOver& passed : found.passedOver) {
    std::fprintf(stderr, "talvane-cli %.*s: %s\n", static_cast<int>(command.size()), command.data(),
                 PassedOverReason(passed, [](const std::string& path) { return ShownPath(path); }).c_str());
  }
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
  const std::optional<std::string> found = FoundGameRoot(command, options, programDir);
  if (!found) return std::nullopt;
  const std::string& root = *found;
  if (root.empty()) {
    std::fprintf(stderr, "talvane-cli %.*s: no game folder found (give --game-root DIR)\n",
                 static_cast<int>(command.size()), command.data());
    return std::nullopt;
  }
  if (!IsGameFolder(command, root)) return std::nullopt;
  return root;
}

}  // namespace talvane::cli
