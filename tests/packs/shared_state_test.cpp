// The two pieces of state every part of the program shares, worked on from many threads at once
// and from a second process: the game's package list (every writer) and the hero table (every
// cursor user: the grid's views, applying a skin, clearing, the reset after an install). Where the
// operations commute, the end equals the same operations run one at a time; where they do not (a
// cut, the stock list), every state left is one that whole operations leave. Run under
// ThreadSanitizer by scripts/tsan.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/mount_list.h"
#include "heroes/applied_skins.h"
#include "heroes/hero_views.h"
#include "heroes/skin_choice.h"
#include "packs/pack_install.h"
#include "platform/files.h"
#include "tests/support/hero_table_fixture.h"
#include "tests/support/temp_folder.h"
#include "text/encoding.h"
#include "text/marker_text.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

struct Game {
  TempFolder folder;
  Game() {
    fs::create_directories(folder.host / "Game" / "Logz");
    fs::create_directories(folder.host / "Cross");
    std::ofstream(folder.host / "Game" / "ClientZips.txt", std::ios::binary) << "Game1\r\nGame2\r\n";
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines = SplitText(ReadFileBytes(MountListPath(folder.program)), "\r\n");
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }
};

std::string FileOf(const std::string& owner, int i) { return owner + "_" + std::to_string(i) + ".zip"; }
std::string MatchOf(const std::string& owner) { return "Logz\\" + owner + "_"; }

// One owner's turns: its line replaced again and again, taken out now and then, and last of all
// the final one named.
void OwnerTurns(const std::string& owner, const std::string& gameRoot, int turns) {
  for (int i = 0; i < turns; ++i) {
    EXPECT_TRUE(AddModLine(FileOf(owner, i), MatchOf(owner), gameRoot));
    if (i % 5 == 4) {
      EXPECT_TRUE(RemoveModLine(MatchOf(owner), gameRoot));
    }
  }
  EXPECT_TRUE(AddModLine(FileOf(owner, turns), MatchOf(owner), gameRoot));
}

TEST(SharedState, EveryListWriterAtOnceEndsAsOneAtATime) {
  constexpr int kOwners = 4, kTurns = 30, kCliTurns = 8;
  Game game;
  std::vector<std::thread> threads;
  for (int t = 0; t < kOwners; ++t) {
    threads.emplace_back([&, t] { OwnerTurns("t" + std::to_string(t), game.folder.program, kTurns); });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 25; ++i) {
      EXPECT_TRUE(WithdrawModLines(game.folder.program));
      EXPECT_TRUE(RestoreModLines(game.folder.program));
    }
  });
  // A second process, with its own owner.
  threads.emplace_back([&] {
    for (int i = 0; i <= kCliTurns; ++i) {
      const std::string command = std::string(TALVANE_CLI) + " mount add '" + FileOf("cli", i) + "' '" +
                                  MatchOf("cli") + "' --game-root '" + game.folder.host.string() + "' >/dev/null";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
  });
  for (auto& t : threads) t.join();

  Game oneAtATime;
  for (int t = 0; t < kOwners; ++t) OwnerTurns("t" + std::to_string(t), oneAtATime.folder.program, kTurns);
  for (int i = 0; i <= kCliTurns; ++i)
    EXPECT_TRUE(AddModLine(FileOf("cli", i), MatchOf("cli"), oneAtATime.folder.program));
  EXPECT_TRUE(WithdrawModLines(oneAtATime.folder.program));
  EXPECT_TRUE(RestoreModLines(oneAtATime.folder.program));

  const std::vector<std::string> lines = game.Lines(), expected = oneAtATime.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Game1");
  EXPECT_EQ(lines[1], "Game2");
  // The program lines may come in another order; which lines they are may not differ.
  EXPECT_EQ(std::multiset<std::string>(lines.begin(), lines.end()),
            std::multiset<std::string>(expected.begin(), expected.end()));
  EXPECT_FALSE(FileExists(MountStashPath(game.folder.program)));
}

TEST(SharedState, CutsAndTheStockListAmongTheWritersLeaveWholeStates) {
  Game game;
  const std::string stock = "Game1\r\nGame2\r\nGame3\r\n";
  std::atomic<bool> stocked{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] { OwnerTurns("w" + std::to_string(t), game.folder.program, 25); });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 12; ++i) {
      EXPECT_TRUE(WithdrawModLines(game.folder.program));
      if (i % 3 == 0) {
        EXPECT_TRUE(CutModLines(game.folder.program));
      }
      EXPECT_TRUE(RestoreModLines(game.folder.program));
      if (i % 4 == 1) {
        EXPECT_TRUE(RestoreStockMountList(game.folder.program, [&] { return stock; }));
        stocked = true;
      }
      fs::create_directories(game.folder.host / "Game" / "Logz");
    }
  });
  for (auto& t : threads) t.join();
  ASSERT_TRUE(stocked);

  // The stock list replaced the game's lines; every program line is some owner's, once.
  const std::vector<std::string> lines = game.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{"Game1", "Game2", "Game3"}));
  std::set<std::string> owners;
  for (size_t i = 3; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    ASSERT_EQ(lines[i].rfind("Logz\\w", 0), 0u);
    EXPECT_TRUE(owners.insert(lines[i].substr(0, lines[i].find('_'))).second) << "an owner twice";
  }
}

// Every cursor user at once: each applier owns two heroes, the reset after an install owns one,
// and the grid's views read all of them meanwhile.
struct HeroUsers : ::testing::Test, testing::HeroTableFixture {
  static constexpr int kHeroes = 8, kTurns = 24;
  Game game;
  static std::vector<RosterHero> Roster() {
    std::vector<RosterHero> roster;
    for (int i = 1; i <= kHeroes; ++i) {
      roster.push_back(testing::RosterLine("Hero" + std::to_string(i) + " | 名" + std::to_string(i) +
                                           "—英雄 | 名-a-b-c | " + (i % 2 ? "mage" : "fighter")));
    }
    return roster;
  }
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Open(Roster())); }
  // The applier's turns on its heroes; the last turn leaves skin 4 - owner % 3.
  void ApplierTurns(HeroTable& heroes, const std::string& programDir, int owner) {
    for (int i = 0; i <= kTurns; ++i) {
      const int skin = i == kTurns ? 4 - owner % 3 : i % 4 + 1;
      for (const int record : {2 * owner + 1, 2 * owner + 2}) {
        ApplySkinChoice(heroes, programDir, game.folder.program, record, "Hero" + std::to_string(record), skin);
      }
    }
  }
  void ResetTurns(HeroTable& heroes, const std::string& programDir) {
    for (int i = 0; i < kTurns; ++i) {
      ApplySkinChoice(heroes, programDir, game.folder.program, 7, "Hero7", 3);
      EXPECT_TRUE(ResetHeroAfterInstall("Hero7", heroes, programDir));
    }
  }
  static std::vector<double> Skins(HeroTable& heroes) {
    std::vector<double> skins;
    HeroCursor cursor = heroes.Lock();
    for (int i = 1; i <= kHeroes; ++i) {
      cursor.GoTo(i);
      skins.push_back(cursor.ReadNumber(kAppliedSkin));
    }
    return skins;
  }
};

TEST_F(HeroUsers, EveryCursorUserAtOnceEndsAsOneAtATime) {
  std::atomic<int> badViews{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int owner = 0; owner < 3; ++owner) {
    threads.emplace_back([&, owner] { ApplierTurns(table, folder.program, owner); });
  }
  threads.emplace_back([&] { ResetTurns(table, folder.program); });
  threads.emplace_back([&] {
    while (!done) {
      if (AllHeroEntries(table).size() != kHeroes) ++badViews;
      if (RoleHeroEntries(table, kRoleMage).size() != kHeroes / 2) ++badViews;
      if (MatchingHeroEntries(table, Utf8ToGbk("名8")).size() != 1) ++badViews;
    }
  });
  for (size_t i = 0; i + 1 < threads.size(); ++i) threads[i].join();
  done = true;
  threads.back().join();
  EXPECT_EQ(badViews.load(), 0);

  testing::HeroTableFixture serial;
  ASSERT_NO_FATAL_FAILURE(serial.Open(Roster()));
  for (int owner = 0; owner < 3; ++owner) ApplierTurns(serial.table, serial.folder.program, owner);
  ResetTurns(serial.table, serial.folder.program);
  EXPECT_EQ(Skins(table), Skins(serial.table));
  EXPECT_EQ(ReadFileBytes(AppliedSkinsPath(folder.program)).size(),
            ReadFileBytes(AppliedSkinsPath(serial.folder.program)).size());
  for (int i = 1; i <= kHeroes; ++i) {
    const std::string key = "Hero" + std::to_string(i);
    EXPECT_EQ(ReadAppliedSkinValue(folder.program, key), ReadAppliedSkinValue(serial.folder.program, key)) << key;
  }

  // A clear among the readers and a reset: every hero ends at the default skin.
  done = false;
  std::thread reader([&] {
    while (!done)
      if (AllHeroEntries(table).size() != kHeroes) ++badViews;
  });
  std::thread reset([&] { EXPECT_TRUE(ResetHeroAfterInstall("Hero2", table, folder.program)); });
  EXPECT_TRUE(ResetAllAppliedSkins(table));
  reset.join();
  done = true;
  reader.join();
  EXPECT_EQ(badViews.load(), 0);
  EXPECT_EQ(Skins(table), std::vector<double>(kHeroes, 1));
}

}  // namespace
}  // namespace talvane
