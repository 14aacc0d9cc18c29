#pragma once
// Recording the player's skin for a hero, and putting every hero back to its default skin. The
// skin panel's apply button and talvane-cli's apply command make the same writes; so do the clear
// button and clear-skins.

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "heroes/hero_table.h"

namespace talvane {

// The record of the hero with this key (field "英文名", exact bytes), or 0 when no record has it.
int FindHeroRecord(HeroTable& table, std::string_view key);

struct SkinApplied {
  int skin = 0;          // the skin recorded
  int previousMark = 0;  // the hero's pz.ini value before, whose mark the list drops; 0 when none
  Status written;        // the first failure to write pz.ini or the package list
};

// Records `pickedSkin` for the hero at `record` with `key` (0: none picked, and then the hero's
// pz.ini value, else the default skin; a value below 1 counts as the default skin):
// AppliedSkin and "编好" in the table, the hero's pz.ini line, and the custom hero skin pack's
// "Logz\he" line taken out of the game's package list, because an applied skin replaces that pack.
SkinApplied ApplySkinChoice(HeroTable& table, std::string_view programDir, std::string_view gameRoot, int record,
                            std::string_view key, int pickedSkin);

// Every record back to skin 1 ("编好" 0).
void ResetAllAppliedSkins(HeroTable& table);

// What clearing every skin writes besides the table: pz.ini deleted, and the game folder back to
// stock (ModFolder deleted, MountList the stock package list, MountStash deleted). Each is tried
// whatever became of the other; fails with the reason when either could not be done.
Status ClearSkinFiles(std::string_view programDir, std::string_view gameRoot,
                      const std::function<std::string()>& fetchStockText);

}  // namespace talvane
