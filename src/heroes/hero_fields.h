#pragma once
// The fields of a hero record in the hero table, by number, and how its numbers compare.

#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/record_database.h"

namespace talvane {

// Field numbers of a hero record.
enum HeroField : int {
  kHeroKey = 1,      // "英文名": the key that names the hero's picture files and its pz.ini line
  kDisplayName = 2,  // title and name joined by "—"
  kHeroUnused = 3,   // kept for the layout of the table; the program never reads it
  kSkinNames = 4,    // skin names joined by "-", the default skin first
  kAppliedSkin = 5,  // applied skin from 1
  kRoleFighter = 6,
  kRoleMage = 7,
  kRoleAssassin = 8,
  kRoleTank = 9,
  kRoleMarksman = 10,
  kRoleSupport = 11,
  kAppliedIndex = 12,  // "编好": the applied skin from 0, always AppliedSkin - 1
};

inline constexpr int kHeroFieldCount = 12;

// The name of the table inside cc.edb.
inline constexpr std::string_view kHeroTableName = "heroes";

// The role fields in field order, with the game's own class words the roster and the CLI use.
struct HeroRole {
  HeroField field;
  std::string_view word;
};
inline constexpr std::array<HeroRole, 6> kHeroRoles{{
    {kRoleFighter, "fighter"},
    {kRoleMage, "mage"},
    {kRoleAssassin, "assassin"},
    {kRoleTank, "tank"},
    {kRoleMarksman, "marksman"},
    {kRoleSupport, "support"},
}};

// Names and kinds of the twelve fields (GBK), as cc.edb stores them.
const std::vector<FieldSpec>& HeroFieldSpecs();

// Numbers from the table are compared with a tolerance, whatever width the file stored them in.
inline constexpr double kHeroNumberTolerance = 1e-7;
inline bool NumberIs(double value, double target) { return std::fabs(value - target) <= kHeroNumberTolerance; }
inline bool NumberAbove(double value, double bound) { return value - bound > kHeroNumberTolerance; }

}  // namespace talvane
