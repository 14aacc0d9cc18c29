/*
 * Counts what clearing every skin would remove, without changing anything. It counts the skins
 * applied in the hero table and whether pz.ini exists, and per kind the list lines, parked lines
 * and ModFolder files, sorted by file name through PacksNamed.
 */
#include "packs/clear_summary.h"

#include "game/mount_list.h"
#include "heroes/applied_skins.h"
#include "heroes/hero_views.h"
#include "packs/installed_packs.h"
#include "packs/pack_files.h"
#include "platform/files.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

// The packs of the kind that the file name is one of, or the imported ones.
KindPacks& PacksNamed(ClearSummary& summary, std::string_view fileName) {
  const ResourceKind* kind = PackKindOfFileName(fileName);
  if (!kind) return summary.imported;
  // The kind pointer points into kResourceKinds, so its distance from the start is its slot; the
  // third kind, for example, lands in kinds[2].
  return summary.kinds[static_cast<size_t>(kind - kResourceKinds.data())];
}

}  // namespace

ClearSummary SummarizeClear(HeroTable& table, std::string_view programDir, std::string_view gameRoot) {
  ClearSummary summary;
  for (const HeroGridEntry& hero : AllHeroEntries(table)) summary.appliedSkins += hero.applied ? 1 : 0;
  summary.pzIni = PathTaken(AppliedSkinsPath(programDir));
  if (gameRoot.empty()) return summary;

  if (const Result<ModLines> lines = ReadModLines(gameRoot); lines) {
    for (const std::string& line : lines->listed) ++PacksNamed(summary, ProgramLineFileName(line)).listed;
    for (const std::string& line : lines->parked) ++PacksNamed(summary, ProgramLineFileName(line)).parked;
  } else {
    // Lists that cannot be read leave their counts at 0, but the folder's files are still counted
    // below.
    summary.listsRead = lines.failure();
  }
  for (const std::string& name : FolderFileNames(ModFolderPath(gameRoot))) ++PacksNamed(summary, name).files;
  return summary;
}

}  // namespace talvane
