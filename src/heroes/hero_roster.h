#pragma once
// The hero roster source that cc.edb is built from: a UTF-8 text file, one hero per line,
//
//   key | display name | skin names | roles
//
// e.g. "Aatrox | 暗裔剑魔—亚托克斯 | 暗裔剑魔 | fighter". The key is the hero's identifier as the
// game's art files name it; the display name is title and name joined by "—"; the skin names are
// joined by "-" with the default skin first; the roles are one or two of fighter, mage, assassin,
// tank, marksman and support, joined by ",". Blank lines and lines starting with "#" are skipped.
// Records are numbered in the order of the lines.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace talvane {

struct RosterHero {
  std::string key;              // ASCII letters and digits
  std::string displayName;      // GBK
  std::string skinNames;        // GBK
  std::array<bool, 6> roles{};  // in the order of kHeroRoles
};

struct Roster {
  std::vector<RosterHero> heroes;
  std::vector<std::string> errors;  // UTF-8, "line N: …"; empty when every line is sound
};

Roster ParseRoster(std::string_view utf8Source);

// Writes the roster as a new cc.edb at `path` (a program path), every hero on its default skin.
bool BuildHeroDatabase(const std::vector<RosterHero>& heroes, std::string_view path, std::string_view password);

// The part of a display name after the first "—" (GBK): the hero's own name.
std::string HeroNamePart(std::string_view displayName);

}  // namespace talvane
