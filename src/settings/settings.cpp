/*
 * Reads each address and the hero database password from the settings ini file in programDir,
 * keeping the reason of the first failed read as the problem. After the reads, it tells a missing
 * file or a missing password apart.
 */
#include "settings/settings.h"

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/program_dir.h"
#include "text/marker_text.h"

namespace talvane {

Settings LoadSettings(std::string_view programDir) {
  const Path file = Path(programDir) / kSettingsFileName;
  Settings s;
  const auto value = [&](std::string_view section, std::string_view key) {
    Result<std::string> read = ReadIniValue(file, section, key);
    // Only the first failure's reason is kept; later failures leave it as it is.
    if (!read && s.problem.empty()) s.problem = read.reason();
    return std::move(read).value_or(std::string());
  };
  s.remotePage = value("addresses", "RemotePage");
  // If the first read fails, no further reads are made, so a broken file is reported once.
  if (!s.problem.empty()) return s;
  s.stockListPage = value("addresses", "StockListPage");
  s.updatePage = value("addresses", "UpdatePage");
  s.productSite = value("addresses", "ProductSite");
  s.skinPictureSite = value("addresses", "SkinPictureSite");
  s.itemShopPage = value("addresses", "ItemShopPage");
  s.freeHeroScript = value("addresses", "FreeHeroScript");
  s.heroDbPassword = SecretText(value("database", "HeroDbPassword"));
  if (!s.problem.empty()) return s;
  const std::string shown = file.Shown();
  // Reads of a missing file give empty values, so the file is checked for here before blaming a
  // missing password.
  if (!FileExists(file)) {
    s.problem = "there is no settings file " + shown;
  } else if (s.heroDbPassword.empty()) {
    s.problem = shown + " names no HeroDbPassword in its [database] section";
  }
  return s;
}

}  // namespace talvane
