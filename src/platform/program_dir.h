#pragma once
// Where the program keeps the files it reads beside its executable (ProgramDir).

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace talvane {

// The name of the program's settings file in ProgramDir.
inline constexpr std::string_view kSettingsFileName = "talvane.ini";

// The folder of the running executable.
std::filesystem::path ExecutableFolder();

// ProgramDir as a program path (GBK, no trailing separator): the executable's folder when it holds
// the settings file and is writable (a portable folder, such as build/bin); otherwise the user's
// data folder ($XDG_DATA_HOME/talvane, else ~/.local/share/talvane), seeded on first use with the
// installed files — those beside the executable, else those in ../share/talvane — without
// replacing anything already there. Fails, naming the folder and the cause, when the user's data
// folder is needed and cannot be made.
Result<std::string> FindProgramDir();

// The same choice for a given executable folder; FindProgramDir() uses it.
Result<std::filesystem::path> ChooseProgramDir(const std::filesystem::path& executableFolder);

}  // namespace talvane
