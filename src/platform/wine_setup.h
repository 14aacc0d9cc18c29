#pragma once
// The Wine that the game runs under, as the player's report tells it. On Linux the game and its
// launcher run under Wine, in a prefix whose registry (system.reg) holds the game's entry; on
// Windows the game runs on the system itself, with no prefix to look at and no Wine to ask.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"

namespace talvane {

// Whether the game runs under Wine here (Linux), not on the system itself (Windows).
bool GameRunsUnderWine();

// The Wine prefix whose files hold `path`: the nearest folder above it that holds a registry
// (system.reg) and drives (dosdevices/), with links followed; nothing when it lies in none.
std::optional<std::filesystem::path> WinePrefixHolding(const std::filesystem::path& path);

// The first line that `wine --version` prints ("wine-8.0 (Debian 8.0~repack-4)"), run as `wine`
// (a program name looked up on PATH, or a path) with WINEPREFIX set to `prefix`: Wine answers the
// question before it opens the prefix, so nothing is made there. Waits at most `limit`; fails,
// saying why, when the program cannot be started, ends with an error or prints nothing, or has not
// ended by then (it is then killed). On Windows it fails at once: there is no Wine to ask.
Result<std::string> WineVersion(const std::filesystem::path& prefix, std::chrono::milliseconds limit,
                                const std::string& wine = "wine");

}  // namespace talvane
