#pragma once
// The program's settings: the fixed addresses it reads and the hero database's access password.
// They live in the settings file in ProgramDir and are read once at start.

#include <string>
#include <string_view>

#include "settings/secret_text.h"

namespace talvane {

struct Settings {
  // Publisher addresses. An empty one is valid: the program then goes on as without that page.
  std::string remotePage;       // the remote configuration document
  std::string stockListPage;    // the game's stock package list
  std::string updatePage;       // the product site's update page
  std::string productSite;      // the product web site's home address
  std::string skinPictureSite;  // the site whose html/yxpic/ holds skin pictures
  std::string itemShopPage;     // the publisher's item shop for the game
  std::string freeHeroScript;   // the weekly free heroes script
  SecretText heroDbPassword;    // the 8-character access password of cc.edb
  // Why the file gave nothing to go on, for the player: it is missing, cannot be read (see
  // ReadFileWhole), or names no password for the hero table. Empty when the file was read.
  std::string problem;
};

// Reads the settings file (GBK values) of a ProgramDir; missing values read as empty.
Settings LoadSettings(std::string_view programDir);

}  // namespace talvane
