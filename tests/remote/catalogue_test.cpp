/*
 * Tests the catalogue reader, which takes one kind's "[tag-...-tag]" section out of a catalogue
 * text and then works on that section alone. CatalogueRecordCount reads the section's "!-N-!"
 * marker, FindCatalogueRecord returns the text of a "<n-...-n>" record by its number, and
 * ParseCatalogueRecord splits that text into name, hero key, preview URL and pack URL by the
 * kind's rules. Further tests cover the loading percent line and the lookup of kinds by tag or by
 * word.
 */
#include "remote/catalogue.h"

#include <gtest/gtest.h>

#include "text/gbk_literal.h"

namespace talvane {
namespace {

// Dereferences the lookup's result without a check, so only tags that exist in the table may be
// passed; for "nope" the lookup returns nullptr.
const ResourceKind& Kind(std::string_view tag) { return *ResourceKindByTag(tag); }

TEST(Catalogue, SectionsCountsAndRecords) {
  // Two sections: "qita" has one record, and "ditu" runs over three lines with records 10 and 11
  // placed before 2 to 4.
  const std::string text =
      "[qita-!-1-!<1-q----p====u-1>-qita]\r\n"
      "[ditu- !-3-! <1-One----http://p/1.jpg====http://h/1.zip-1>\r\n"
      "<10-Ten----p10====u10-10><11-Eleven----p11====u11-11>\r\n"
      "<2-Two----p2====u2-2><3-Three----p3====http://h/page?id=3-3><4-Four----p4====u4-4>-ditu]";
  const std::string section = CatalogueSectionOf(text, Kind("ditu"));
  // The count comes from the "!-3-!" marker, not from the six records the section holds.
  EXPECT_EQ(CatalogueRecordCount(section), 3);  // records above the count are never read
  // Record 1 must match "<1-" as a whole number, not as the start of "<10-" or "<11-".
  EXPECT_EQ(ParseCatalogueRecord(FindCatalogueRecord(section, 1), Kind("ditu")).name, "One");  // not 10 or 11
  EXPECT_EQ(ParseCatalogueRecord(FindCatalogueRecord(section, 10), Kind("ditu")).name, "Ten");
  const CatalogueRecord three = ParseCatalogueRecord(FindCatalogueRecord(section, 3), Kind("ditu"));
  EXPECT_EQ(three.previewUrl, "p3");
  // The pack URL keeps its "?id=3" query, and the closing "-3" is not part of it.
  EXPECT_EQ(three.packUrl, "http://h/page?id=3");
  EXPECT_EQ(FindCatalogueRecord(section, 5), "");
  EXPECT_EQ(CatalogueSectionOf(text, Kind("yanp")), "");
  EXPECT_EQ(CatalogueRecordCount(CatalogueSectionOf(text, Kind("qita"))), 1);
}

TEST(Catalogue, RecordCounts) {
  struct Case {
    std::string section;
    int expected;
  } cases[] = {
      {"!-7-!", 7}, {"!-2.9-!", 2}, {"!- 4-!", 4}, {"!--!", 0}, {"!-x-!", 0}, {"no count", 0}, {"!-12abc-!", 12},
  };
  // Leading spaces are skipped and digits are read up to the first non-digit, so "2.9" gives 2 and
  // "12abc" gives 12; no digit or no marker gives 0.
  for (const auto& c : cases) EXPECT_EQ(CatalogueRecordCount(c.section), c.expected) << c.section;
}

TEST(Catalogue, FieldRules) {
  struct Case {
    const char* kind;
    std::string record;
    CatalogueRecord expected;
  } cases[] = {
      {"ditu", "Map----http://p.jpg====http://x/a.zip", {"Map", "", "http://p.jpg", "http://x/a.zip"}},
      {"zzpf", "Ahri[]Fox----pv====pk", {"Fox", "Ahri", "pv", "pk"}},
      {"ditu", "Ahri[]Fox----pv====pk", {"Ahri[]Fox", "", "pv", "pk"}},  // the hero form in a map section
      {"ditu", "Map----pv", {"Map", "", "", ""}},                        // no "===="
      {"ditu", "Map====pk", {"", "", "", "pk"}},                         // no "----"
      {"zzpf", "Fox----pv====pk", {"", "", "pv", "pk"}},                 // no "[]"
      {"ditu", "M----p====a====b", {"M", "", "p", "b"}},                 // "====" inside the URLs
  };
  for (const auto& c : cases) {
    // The name ends at "----", the preview runs to the first "====", and the pack starts after the
    // last "====". Only a kind with hasHeroKey splits the name at "[]" into key and name; a
    // missing separator empties the fields that depend on it.
    const CatalogueRecord r = ParseCatalogueRecord(c.record, Kind(c.kind));
    EXPECT_EQ(r.name, c.expected.name) << c.record;
    EXPECT_EQ(r.heroKey, c.expected.heroKey) << c.record;
    EXPECT_EQ(r.previewUrl, c.expected.previewUrl) << c.record;
    EXPECT_EQ(r.packUrl, c.expected.packUrl) << c.record;
  }
}

TEST(Catalogue, LoadingPercentIsTheWholePart) {
  std::vector<std::string> seven;
  // The percent is cut, not rounded: 6 of 7 is 85.7, shown as "85".
  for (int n = 1; n <= 7; ++n) seven.push_back(LoadingPercentText(n, 7));
  std::vector<std::string> expected;
  for (const char* p : {"14", "28", "42", "57", "71", "85", "100"}) expected.push_back(GBK("加载") + p + "%");
  EXPECT_EQ(seven, expected);
  EXPECT_EQ(LoadingPercentText(1, 3), GBK("加载") + "33%");
  EXPECT_EQ(LoadingPercentText(0, 5), GBK("加载") + "0%");
}

TEST(Catalogue, KindsTable) {
  EXPECT_EQ(Kind("jiem").previewFolder, "jm");
  EXPECT_EQ(Kind("jiem").filePrefix, "jiemain");
  EXPECT_EQ(Kind("qita").previewFolder, "qt");
  EXPECT_EQ(Kind("yanp").filePrefix, "yan");
  EXPECT_TRUE(Kind("zzpf").hasHeroKey);
  EXPECT_EQ(ResourceKindByTag("nope"), nullptr);
}

TEST(Catalogue, KindsGoByTheirTagsAndTheirWords) {
  struct Case {
    const char* named;
    const char* tag;  // nullptr: no kind
  } cases[] = {
      {"maps", "ditu"},  {"ditu", "ditu"}, {"ui", "jiem"},    {"jiem", "jiem"}, {"other", "qita"},  {"qita", "qita"},
      {"wards", "yanp"}, {"yanp", "yanp"}, {"skins", "zzpf"}, {"zzpf", "zzpf"}, {"Maps", "ditu"},   {"DITU", "ditu"},
      {"map", nullptr},  {"", nullptr},    {"he", nullptr},   {"yan", nullptr}, {"maps ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    // Words and tags match without letter case, but a singular form, a part of a word or a
    // trailing space matches nothing.
    EXPECT_EQ(ResourceKindNamed(c.named), c.tag ? &Kind(c.tag) : nullptr);
  }
  // Every kind's word and tag are its own.
  for (const ResourceKind& kind : kResourceKinds) {
    EXPECT_EQ(ResourceKindNamed(kind.word), &kind);
    EXPECT_EQ(ResourceKindNamed(kind.sectionTag), &kind);
  }
}

}  // namespace
}  // namespace talvane
