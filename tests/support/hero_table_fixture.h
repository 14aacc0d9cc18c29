#pragma once
// A real cc.edb in a sandbox folder, built from a small roster, opened for one test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heroes/hero_roster.h"
#include "heroes/hero_table.h"
#include "tests/support/fake_message_boxes.h"
#include "tests/support/temp_folder.h"

namespace talvane::testing {

inline const SecretText& TestHeroDbPassword() {
  static const SecretText password("Qw3rTy78");
  return password;
}

// A roster hero from its roster line ("key | display name | skin names | roles", UTF-8).
inline RosterHero RosterLine(const std::string& line) {
  const Roster roster = ParseRoster(line);
  EXPECT_TRUE(roster.errors.empty()) << line;
  return roster.heroes.empty() ? RosterHero{} : roster.heroes.front();
}

struct HeroTableFixture {
  TempFolder folder;  // the program folder: cc.edb, pz.ini, x, d, t
  HeroTable table;

  void Open(const std::vector<RosterHero>& heroes) {
    const std::string path = HeroDatabasePath(folder.program);
    ASSERT_TRUE(BuildHeroDatabase(heroes, path, TestHeroDbPassword().Reveal()));
    FakeMessageBoxes boxes;
    ASSERT_TRUE(table.Open(path, TestHeroDbPassword(), boxes));
  }
};

}  // namespace talvane::testing
