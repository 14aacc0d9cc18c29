#include "platform/wine_setup.h"

namespace talvane {

// The game runs on Windows itself: no prefix holds it and no Wine stands between.
bool GameRunsUnderWine() { return false; }

std::optional<std::filesystem::path> WinePrefixHolding(const std::filesystem::path&) { return std::nullopt; }

Result<std::string> WineVersion(const std::filesystem::path&, std::chrono::milliseconds, const std::string&) {
  return Failure{"the game runs on Windows itself, without Wine"};
}

}  // namespace talvane
