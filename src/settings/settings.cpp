#include "settings/settings.h"

#include "platform/ini.h"
#include "platform/program_dir.h"
#include "text/marker_text.h"

namespace talvane {

Settings LoadSettings(std::string_view programDir) {
  const std::string file = JoinText(programDir, "\\", kSettingsFileName);
  auto address = [&](std::string_view key) { return ReadIniValue(file, "addresses", key); };
  Settings s;
  s.remotePage = address("RemotePage");
  s.stockListPage = address("StockListPage");
  s.updatePage = address("UpdatePage");
  s.productSite = address("ProductSite");
  s.skinPictureSite = address("SkinPictureSite");
  s.itemShopPage = address("ItemShopPage");
  s.freeHeroScript = address("FreeHeroScript");
  s.heroDbPassword = SecretText(ReadIniValue(file, "database", "HeroDbPassword"));
  return s;
}

}  // namespace talvane
