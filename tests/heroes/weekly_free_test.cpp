/*
 * Checks WeeklyFreeHeroKeys against script bodies that assign LOLherojs.free, a keys object of id
 * to name followed by a data object. Script builds such bodies of any length. The cases cover
 * dropping the last four entries, bodies without the keys or data markers, where a key's text
 * starts and ends, and names that are not plain, which are left out while the rest keep script
 * order.
 */
#include "heroes/weekly_free.h"

#include <gtest/gtest.h>

namespace talvane {
namespace {

// Entry i maps id 100+i to Hero i, so Script(2) holds "101":"Hero1","102":"Hero2"; with 0 entries
// the keys object is empty.
std::string Script(int entries) {
  std::string keys;
  for (int i = 1; i <= entries; ++i) {
    if (i > 1) keys += ",";
    keys += "\"" + std::to_string(100 + i) + "\":\"Hero" + std::to_string(i) + "\"";
  }
  return "if(!LOLherojs)var LOLherojs={};LOLherojs.free={\"keys\":{" + keys +
         "},\"data\":{\"101\":{\"title\":\"x\"}}};";
}

TEST(WeeklyFree, TheLastFourEntriesAreNeverShown) {
  struct Case {
    int entries;
    size_t shown;
  };
  // Shown is entries minus four, floored at zero: 14 gives 10, 5 gives only Hero1, and 4 or fewer
  // give none.
  for (const Case& c : {Case{14, 10}, Case{5, 1}, Case{4, 0}, Case{1, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.entries);
    const std::vector<std::string> keys = WeeklyFreeHeroKeys(Script(c.entries));
    ASSERT_EQ(keys.size(), c.shown);
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], "Hero" + std::to_string(i + 1));  // script order
  }
}

TEST(WeeklyFree, ABodyWithoutTheMarkersGivesNone) {
  EXPECT_TRUE(WeeklyFreeHeroKeys("").empty());
  EXPECT_TRUE(WeeklyFreeHeroKeys("<html>404</html>").empty());
  std::string cut = Script(14);
  // Cutting at the data marker drops everything from the closing brace of the keys on, so no entry
  // counts.
  cut = cut.substr(0, cut.find("},\"data\""));
  EXPECT_TRUE(WeeklyFreeHeroKeys(cut).empty());
}

TEST(WeeklyFree, TheKeyIsBetweenTheFirstColonQuoteAndTheNextQuote) {
  const std::string script =
      "LOLherojs.free={\"keys\":{\"1\":\"Annie\",\"2\" : \"Olaf\",\"3\":\"Miss:\"Fortune\",\"4\":\"a\",\"5\":\"b\","
      "\"6\":\"c\",\"7\":\"d\"},\"data\":{}}";
  // Entry 2 gives the empty key and entry 3 "Miss:", neither a plain name: both are left out.
  EXPECT_EQ(WeeklyFreeHeroKeys(script), (std::vector<std::string>{"Annie"}));
}

TEST(WeeklyFree, AKeyThatIsNoPlainNameIsLeftOutAndTheOthersKeepTheirOrder) {
  const std::vector<std::string> refused = {"..",          ".",        "..\\..\\cc", "../../etc/passwd",
                                            "C:\\Windows", "a:b",      "\\\\host",   "x\\y",
                                            "\r\nLogz",    "Tab\tbed", "",           "/abs"};
  for (const std::string& key : refused) {
    SCOPED_TRACE(key);
    // The key between the plain ones, and four entries after it that are never shown.
    const std::string script = "LOLherojs.free={\"keys\":{\"1\":\"Annie\",\"2\":\"" + key +
                               "\",\"3\":\"Garen\",\"4\":\"a\",\"5\":\"b\",\"6\":\"c\",\"7\":\"d\"},\"data\":{}}";
    EXPECT_EQ(WeeklyFreeHeroKeys(script), (std::vector<std::string>{"Annie", "Garen"}));
  }
}

}  // namespace
}  // namespace talvane
