/*
 * Tests the roster parser and the program folder the build made. ParseRoster turns roster text
 * into heroes plus numbered error lines; the first test runs it on one line at a time and checks
 * acceptance, the error's line number and the parsed fields. The fixture reads the build's folder
 * and the shipped roster once per test. The later tests compare the hero database with that roster
 * record by record, check that it gives nothing away without its password, and check the bundled
 * folders and zip.
 */
#include "heroes/hero_roster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "heroes/hero_table.h"
#include "platform/files.h"
#include "platform/record_database.h"
#include "settings/settings.h"
#include "tests/support/fake_message_boxes.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

TEST(RosterSource, RejectsUnsoundLines) {
  struct Case {
    const char* line;
    bool sound;
  } cases[] = {
      {"Aatrox | 暗裔剑魔—亚托克斯 | 暗裔剑魔 | fighter", true},
      {"Ahri|九尾妖狐—阿狸|九尾妖狐-哥特 阿狸|mage,assassin", true},
      {"Aatrox | 暗裔剑魔—亚托克斯 | 暗裔剑魔", false},               // a column short
      {"Aat rox | 暗裔剑魔—亚托克斯 | 暗裔剑魔 | fighter", false},    // not an identifier
      {"../x | 暗裔剑魔—亚托克斯 | 暗裔剑魔 | fighter", false},       // would leave the icon folder
      {"Aatrox | 暗裔剑魔亚托克斯 | 暗裔剑魔 | fighter", false},      // no "—"
      {"Aatrox | —亚托克斯 | 暗裔剑魔 | fighter", false},             // no title
      {"Aatrox | 暗裔剑魔— | 暗裔剑魔 | fighter", false},             // no name
      {"Aatrox | 暗裔剑魔—亚托克斯 | 暗裔剑魔--x | fighter", false},  // an empty skin name
      {"Aatrox | 暗裔剑魔—亚托克斯 | 暗裔剑魔- | fighter", false},
      {"Aatrox | 暗裔剑魔—亚托克斯 |  | fighter", false},
      {"Aatrox | 暗裔剑魔—亚托克斯 | 暗裔剑魔 | warrior", false},
      {"Aatrox | 暗裔剑魔—亚托克斯 | 暗裔剑魔 | fighter,tank,mage", false},
      {"Aatrox | 暗裔剑魔—亚托克斯 | 暗裔剑魔 | fighter,fighter", false},
      {"Aatrox | 暗裔剑魔—亚托克斯😀 | 暗裔剑魔 | fighter", false},  // GBK has no emoji
  };
  for (const Case& c : cases) {
    const Roster roster = ParseRoster(std::string("# comment\n\n") + c.line + "\r\n");
    EXPECT_EQ(roster.errors.empty(), c.sound) << c.line;
    EXPECT_EQ(roster.heroes.size(), c.sound ? 1u : 0u) << c.line;
    // Checked only when errors exist, so a line wrongly accepted fails the expectations above
    // instead of indexing an empty list.
    if (!c.sound && !roster.errors.empty()) {
      EXPECT_TRUE(roster.errors[0].starts_with("line 3: ")) << c.line;
    }
  }
  // Two lines with the same key give exactly one error.
  const Roster twice = ParseRoster("A | a—b | c | mage\nA | d—e | f | tank\n");
  EXPECT_EQ(twice.errors.size(), 1u);
  const Roster parsed = ParseRoster("Ahri | 九尾妖狐—阿狸 | 九尾妖狐-哥特 阿狸 | mage,assassin\n");
  ASSERT_EQ(parsed.heroes.size(), 1u);
  EXPECT_EQ(parsed.heroes[0].displayName, GBK("九尾妖狐—阿狸"));
  EXPECT_EQ(HeroNamePart(parsed.heroes[0].displayName), GBK("阿狸"));
  EXPECT_EQ(parsed.heroes[0].skinNames, GBK("九尾妖狐-哥特 阿狸"));
  // "mage,assassin" sets the second and third of the six role flags and no others.
  EXPECT_EQ(parsed.heroes[0].roles, (std::array<bool, 6>{false, true, true, false, false, false}));
}

// The program folder the build made: cc.edb from the shipped roster, its icons and bundled files.
struct ShippedProgramFolder : ::testing::Test {
  const std::string dir = TALVANE_TEST_BIN_DIR;
  const Roster roster = ParseRoster(ReadFileBytes(TALVANE_TEST_ROSTER));
};

TEST_F(ShippedProgramFolder, HoldsTheWholeRosterBehindItsPassword) {
  // The message reads errors[0] only when the assertion fails, that is when an error exists.
  ASSERT_TRUE(roster.errors.empty()) << roster.errors[0];
  ASSERT_GE(roster.heroes.size(), 160u);
  const Settings settings = LoadSettings(dir);
  ASSERT_EQ(settings.heroDbPassword.Reveal().size(), 8u);

  testing::FakeMessageBoxes boxes;
  HeroTable table;
  ASSERT_TRUE(table.Open(HeroDatabasePath(dir), settings.heroDbPassword, boxes));
  HeroCursor cursor = table.Lock();
  // The cursor walks the records in step with the roster, so the records must keep the roster's
  // order, not just hold the same keys.
  ASSERT_EQ(cursor.RecordCount(), static_cast<int>(roster.heroes.size()));
  std::set<std::string> keys;
  cursor.First();
  for (const RosterHero& hero : roster.heroes) {
    const std::string key = cursor.ReadText(kHeroKey);
    EXPECT_EQ(key, hero.key);
    EXPECT_TRUE(keys.insert(key).second) << key << " twice";
    const std::string name = cursor.ReadText(kDisplayName);
    const int dash = FindText(name, GBK("—"));
    // A dash found at position 0 or 1 fails, so at least two bytes of title must come before it.
    EXPECT_GT(dash, 1) << key;
    EXPECT_EQ(name.find('?'), std::string::npos) << key;
    EXPECT_FALSE(cursor.ReadText(kSkinNames).empty()) << key;
    EXPECT_TRUE(NumberIs(cursor.ReadNumber(kAppliedSkin), 1)) << key;
    EXPECT_TRUE(NumberIs(cursor.ReadNumber(kAppliedIndex), 0)) << key;
    int roles = 0;
    // Each NumberIs result counts as 0 or 1; the parser rejects a third role, so one or two must
    // be set.
    for (const HeroRole& role : kHeroRoles) roles += NumberIs(cursor.ReadNumber(role.field), 1);
    EXPECT_TRUE(roles == 1 || roles == 2) << key;
    // Each key needs its square icon in the "t" folder, and the file must start with the expected
    // bytes.
    const std::string icon = JoinText(dir, "\\t\\", key, "_Square_0.jpg");
    const std::string jpeg = ReadFileBytes(icon);
    EXPECT_TRUE(jpeg.starts_with("\xFF\xD8\xFF")) << icon;
    cursor.Skip();
  }
  EXPECT_TRUE(keys.count("MonkeyKing"));
}

TEST_F(ShippedProgramFolder, DatabaseIsUnreadableWithoutThePassword) {
  const std::string path = HeroDatabasePath(dir);
  const std::string bytes = ReadFileBytes(path);
  ASSERT_FALSE(bytes.empty());
  // Neither the plain SQLite header nor any of these known words may show in the raw bytes.
  EXPECT_FALSE(bytes.starts_with("SQLite format 3"));
  for (const char* plain : {"MonkeyKing", "Aatrox", "heroes", "SkinNames"}) {
    EXPECT_EQ(bytes.find(plain), std::string::npos) << plain;
  }
  // None of these keys is the password; each must fail as Unreadable rather than as any other
  // error.
  for (const char* key : {"", "Zq1wE2rt", "wrong"}) {
    EXPECT_EQ(OpenRecordDatabase(path, key, kHeroTableName).error, DatabaseOpenError::Unreadable) << key;
  }
}

TEST_F(ShippedProgramFolder, BundlesThePictureFoldersAndTheCustomSkinBase) {
  for (const char* folder : {"\\x", "\\d"}) {
    const std::string path = JoinText(dir, folder);
    ASSERT_TRUE(IsDirectory(path)) << path;
  }
  // The bundled s.zip must start like a zip entry and hold an end-of-directory record.
  const std::string zip = ReadFileBytes(JoinText(dir, "\\he\\s.zip"));
  EXPECT_TRUE(zip.starts_with("PK\x03\x04"));
  EXPECT_NE(zip.find("PK\x05\x06"), std::string::npos);  // the end of the central directory
}

}  // namespace
}  // namespace talvane
