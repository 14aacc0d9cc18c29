#pragma once
// What the hero grid lists in each of its views: every hero, the heroes of one role, or the heroes
// a search text finds. The window's grid and talvane-cli read the same lists.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "heroes/hero_fields.h"
#include "heroes/hero_table.h"

namespace talvane {

// One item of the grid, in the order the view lists it.
struct HeroGridEntry {
  int record = 0;        // the hero's record number in the table
  std::string key;       // field "英文名", which names the icon file
  std::string name;      // the part of DisplayName before its first "—"
  bool applied = false;  // AppliedSkin above 1 (only the all-heroes view shows it)
};

// Every record, in record order.
std::vector<HeroGridEntry> AllHeroEntries(HeroTable& table);

// The heroes whose role field (kRoleFighter to kRoleSupport) is 1, over every record.
std::vector<HeroGridEntry> RoleHeroEntries(HeroTable& table, HeroField role);

// The heroes `text` finds, in record order: by their display name, key or pinyin, as
// HeroMatchesSearch (hero_lookup.h) tells.
std::vector<HeroGridEntry> MatchingHeroEntries(HeroTable& table, std::string_view text);

// The name an item shows: the part of a display name before its first "—", or all of it.
std::string HeroShortName(std::string_view displayName);

// A hero key names the hero's files (its icon here, its skins' pictures in skin_list.h), and keys
// come from outside: the hero table, the free-heroes script, the command line. Only a plain name
// (text/plain_name.h) names a file; any other key names none, and this says why:
// "the hero key \"..\\x\" is not a plain name: it holds a path separator".
Status CheckHeroKey(std::string_view key);

// ProgramDir\t\<key>_Square_0.jpg, the hero's icon; CheckHeroKey's failure for a key that is no
// plain name.
Result<std::string> HeroIconPath(std::string_view programDir, std::string_view key);

// The search box's own prompt, "搜索英雄" (GBK); searching for it, or for nothing, searches nothing.
const std::string& HeroSearchPrompt();
bool IsEmptyHeroSearch(std::string_view text);

}  // namespace talvane
