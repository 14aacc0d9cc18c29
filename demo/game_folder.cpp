/*
 * Creates or refreshes the sandbox game folder. It makes the four subfolders, then writes the
 * stock mount list and the launcher script only where they are missing or a reset is asked.
 */
#include "game_folder.h"

#include <fstream>
#include <string>
#include <system_error>

#include "demo_stock.h"

namespace talvane::demo {
namespace {

bool WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  // A stream that failed to open is already failed, so a file that could not be created also
  // returns false.
  return static_cast<bool>(out.flush());
}

constexpr const char* kLauncherScript =
    "#!/bin/sh\n"
    "# Talvane demo: this stands in for the game's launcher (TCLS\\Client.exe) in the sandbox game folder.\n"
    "echo 'Talvane demo: the sandbox game folder has no game; this is the stand-in launcher.'\n"
    "exit 0\n";

}  // namespace

std::filesystem::path MakeSandboxGameFolder(const std::filesystem::path& parent, bool reset) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path root = parent / kGameFolderName;
  for (const char* folder : {"Game", "TCLS", "Cross", "LeagueClient"}) {
    fs::create_directories(root / folder, ec);
    // Errors go to ec. This check catches both a failed creation and a name already taken by
    // something that is not a folder.
    if (!fs::is_directory(root / folder)) return {};
  }

  const fs::path mountList = root / "Game" / "ClientZips.txt";
  if (reset || !fs::exists(mountList)) {
    std::string stock;  // the stock lines are ASCII, so they are GBK as written
    for (std::string_view line : kStockLines) stock += std::string(line) + "\r\n";
    if (!WriteFile(mountList, stock)) return {};
  }

  const fs::path launcher = root / "TCLS" / "Client.exe";
  if (reset || !fs::exists(launcher)) {
    if (!WriteFile(launcher, kLauncherScript)) return {};
    // Execute bits are added to the existing ones. A failure here lands in ec, and the folder is
    // still returned.
    fs::permissions(launcher, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
  }
  return root;
}

}  // namespace talvane::demo
