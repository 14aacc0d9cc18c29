#include "doctor/doctor.h"

#include "doctor/doctor_checks.h"
#include "doctor/own_list_check.h"
#include "platform/host_path.h"
#include "platform/wine_setup.h"
#include "text/gbk_literal.h"

namespace talvane {

DoctorReport RunDoctor(const DoctorSetup& setup, std::stop_token stop) {
  DoctorReport report;
  GameFolderCheck game = CheckGameFolder(setup);
  report.push_back(std::move(game.row));
  const Path root(game.folder);
  const bool found = !game.folder.empty();

  // Once stopped, the checks that wait are not begun: the report ends where the stop found it.
  if (GameRunsUnderWine() && !stop.stop_requested()) {
    if (found) {
      WinePrefixCheck prefix = CheckWinePrefix(game.folder);
      report.push_back(std::move(prefix.row));
      report.push_back(CheckWine(prefix.prefix, setup));
    } else {
      // Wine is asked all the same, in the program's own prefix: a game found later runs under it.
      report.push_back(NoGameFolderRow("Wine prefix", GBK("Wine 环境")));
      report.push_back(CheckWine(WinePrefix(), setup));
    }
  }
  report.push_back(CheckRegistryEntry(game.folder));

  if (found) {
    report.push_back(CheckPackageList(root));
    report.push_back(CheckListedPacks(root));
    report.push_back(CheckUnlistedPacks(root));
    report.push_back(CheckListAgainstGameOwnList(root));
    report.push_back(CheckStash(root));
  } else {
    report.push_back(NoGameFolderRow("package list", GBK("包列表")));
    report.push_back(NoGameFolderRow("stash", GBK("暂存文件")));
  }
  report.push_back(CheckHiddenAttributes(setup.programDir, game.folder));

  HeroTable table;
  report.push_back(CheckHeroTable(setup.programDir, table));
  report.push_back(CheckAppliedSkins(setup.programDir, table));

  if (stop.stop_requested()) return report;
  report.push_back(CheckConfigurationPage(setup.programDir, setup, stop));
  if (stop.stop_requested()) return report;
  report.push_back(CheckWindowListing(setup, stop));
  return report;
}

}  // namespace talvane
