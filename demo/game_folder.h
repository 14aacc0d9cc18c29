#pragma once
// The sandbox game folder: a stand-in for a game installed under Wine, with the files and folders
// through which the program reaches the game.

#include <filesystem>
#include <string_view>

namespace talvane::demo {

// The name of the game's installation folder.
// UTF-8 in a char8_t text, which a path reads as UTF-8 on every system.
inline constexpr std::u8string_view kGameFolderName = u8"英雄联盟";

// Makes <parent>/英雄联盟 with Game\ClientZips.txt (the stock package list, GBK, CR LF), TCLS\Client.exe
// (a stand-in launcher script that says it is the demo), Cross and LeagueClient. What already
// exists is kept, ClientZips.txt included, unless `reset` asks for the stock list again. Returns
// the game folder, or an empty path when it could not be made.
std::filesystem::path MakeSandboxGameFolder(const std::filesystem::path& parent, bool reset = false);

}  // namespace talvane::demo
