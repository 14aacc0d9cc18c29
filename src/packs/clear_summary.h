#pragma once
// What clearing every skin (ClearEverySkin, heroes/skin_choice.h) takes away, counted before it
// runs so that the player can be asked: the skins applied, and the packs of each kind, as the
// package list, the parked lines and the pack folder hold them. Reading it changes nothing.

#include <array>
#include <string_view>

#include "base/result.h"
#include "heroes/hero_table.h"
#include "remote/catalogue.h"

namespace talvane {

// The packs of one kind below a game folder.
struct KindPacks {
  int listed = 0;  // program lines of MountList that name one of the kind's pack files
  int parked = 0;  // lines of MountStash that do
  int files = 0;   // the kind's pack files in ModFolder
  bool operator==(const KindPacks&) const = default;
};

struct ClearSummary {
  std::array<KindPacks, kResourceKinds.size()> kinds{};  // in the order of kResourceKinds
  KindPacks imported;    // lines and files that name no kind's pack file: imported zips (and
                         // whatever else the folder holds)
  int appliedSkins = 0;  // heroes of the hero table on a skin other than their default one
  bool pzIni = false;    // pz.ini is there (it is deleted)
  Status listsRead;      // why MountList or MountStash could not be read; their counts are then 0
};

// Counts what a clear of every skin would take from the hero table, the program folder and the
// game folder. Files in ModFolder are counted by name (PackKindOfFileName, packs/pack_files.h);
// the hidden temporary files of the program's writers are not counted.
ClearSummary SummarizeClear(HeroTable& table, std::string_view programDir, std::string_view gameRoot);

}  // namespace talvane
