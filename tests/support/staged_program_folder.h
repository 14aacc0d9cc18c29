#pragma once
// A sandbox program folder and game folder for runs of the built programs: the build's cc.edb,
// settings file and he\s.zip copied in, the empty picture folders made; a game folder with Game,
// Game\Logz and Cross, as the game and a first start leave it.

#include <filesystem>

namespace talvane::testing {

inline void StageProgramFolder(const std::filesystem::path& builtProgramDir, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  for (const char* name : {"cc.edb", "talvane.ini"}) fs::copy_file(builtProgramDir / name, folder / name);
  fs::create_directories(folder / "he");
  fs::copy_file(builtProgramDir / "he" / "s.zip", folder / "he" / "s.zip");
  fs::create_directories(folder / "x");
  fs::create_directories(folder / "d");
}

inline void StageGameFolder(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "Game" / "Logz");
  std::filesystem::create_directories(folder / "Cross");
}

}  // namespace talvane::testing
