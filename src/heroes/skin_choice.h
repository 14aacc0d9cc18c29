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
  int skin = 0;           // the skin recorded (or that was to be); 0 when the key was refused
  int previousMark = 0;   // the hero's pz.ini value before, whose mark the list drops; 0 when none
  bool recorded = false;  // the hero table and pz.ini both hold `skin`
  Status written;         // why a part was not written, naming what holds the skin and what not
};

// Writes `skin` for the hero at `record` with `key` into the hero table (AppliedSkin and "编好") and
// pz.ini. The two always agree afterwards as far as the files allow: when pz.ini cannot be written
// the table gets its skin back. The failure says which file refused and whether anything changed.
Status RecordHeroSkin(HeroTable& table, std::string_view programDir, int record, std::string_view key, int skin);

// Records `pickedSkin` for the hero at `record` with `key` (0: none picked, and then the hero's
// pz.ini value, else the default skin; a value below 1 counts as the default skin):
// RecordHeroSkin, then the custom hero skin pack's "Logz\he" line taken out of the game's package
// list, because an applied skin replaces that pack. A pz.ini that cannot be read stops it before
// anything is written. A key that is no plain
// name (CheckHeroKey, heroes/hero_views.h) is refused first: skin 0, and `written` says why.
SkinApplied ApplySkinChoice(HeroTable& table, std::string_view programDir, std::string_view gameRoot, int record,
                            std::string_view key, int pickedSkin);

// Every record back to skin 1 ("编好" 0), in one change of the table: all of them, or, when the
// table refuses, none.
Status ResetAllAppliedSkins(HeroTable& table);

// Clearing every skin: every record back to skin 1, pz.ini deleted, and the game folder back to
// stock (ModFolder deleted, MountList the stock package list, MountStash deleted). Each part is
// tried whatever became of the others; a failure names the parts that failed, with their reasons,
// and the parts that were done.
Status ClearEverySkin(HeroTable& table, std::string_view programDir, std::string_view gameRoot,
                      const std::function<std::string()>& fetchStockText);

}  // namespace talvane
