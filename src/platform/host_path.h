#pragma once
// The mapping behind Path (path.h), for the back-ends and their tests: the core names files by Path.
//
// The program builds its paths as GBK texts joined with '\', as the game's own files name them.
// Here a path maps to the Linux file system the way Wine sees it: '\' and '/' both separate
// components; a drive-letter path ("D:\英雄联盟") goes through the Wine prefix's dosdevices/ folder;
// and a component that does not exist with its exact name matches an existing entry that differs
// only in ASCII letter case, so "Logz" and "logz" name one folder as on the game's file system.

#include <filesystem>
#include <string>
#include <string_view>

namespace talvane {

// The Wine prefix the program works in: $WINEPREFIX, else ~/.wine.
std::filesystem::path WinePrefix();

// The Linux path that a program path (GBK) names, matching missing components without case.
// Components past the first one that exists under no spelling are kept as written.
std::filesystem::path ToHostPath(std::string_view programPath);

// The program path (GBK) of a Linux path.
std::string FromHostPath(const std::filesystem::path& hostPath);

// Whether two file names are the same but for ASCII letter case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace talvane
