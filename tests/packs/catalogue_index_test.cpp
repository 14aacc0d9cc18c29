#include "packs/catalogue_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "remote/catalogue.h"

namespace talvane {
namespace {

// The section with a count in front that covers every record the index keeps.
std::string Counted(const std::string& records, int count = kMostPackRecords) {
  return "!-" + std::to_string(count) + "-!" + records;
}

// The index must give, for every record number it keeps, exactly the text the marker rules cut.
void ExpectSameRecords(const std::string& records, int highest = kMostPackRecords) {
  const std::string section = Counted(records);
  const CatalogueIndex index(section);
  for (int n = -1; n <= highest; ++n) {
    const std::string expected = FindCatalogueRecord(section, n);
    if (index.Record(n) != expected) {
      ADD_FAILURE() << "record " << n << ": index gives \"" << index.Record(n) << "\", the marker rules \"" << expected
                    << "\"";
      return;
    }
  }
}

TEST(CatalogueIndex, GivesTheMarkerRulesRecordForEveryNumber) {
  struct Case {
    const char* what;
    std::string section;
  } cases[] = {
      {"records out of order", "!-3-!<3-Three----p3====u3-3><1-One----p1====u1-1><2-Two----p2====u2-2>"},
      {"CR LF between records", "!-2-!\r\n<1-One----p1====u1-1>\r\n<2-Two----p2====u2-2>\r\n"},
      {"record 1 beside 10 and 11", "!-11-!<10-Ten-10><11-Eleven-11><1-One-1>"},
      {"record 1 closed inside record 10", "<10-a-1>b-10><1-c-1>"},
      {"a closing marker before the opening", "-1>-2><1-after-1><2-two-2>-2>"},
      {"only a closing marker", "x-4>y"},
      {"an opening marker never closed", "<5-open forever"},
      {"the opening marker twice", "<1-first<1-second-1>-1>"},
      {"an empty record", "!-3-!<3--3><2-x-2>"},
      {"the closing marker overlaps the opening", "<1-1>tail-1>"},
      {"a record that holds another's markers", "<1-a<2-b-1>c-2>"},
      {"leading zeros are another number", "<01-zero one-01><1-one-1><007-x-7>"},
      {"numbers above the list's bound", "<5001-far-5001><1-near-1><99999999999999999999-huge-1>"},
      {"the bound itself", "<5000-last-5000>"},
      // GBK: a two-byte character's second byte is never a marker's start, also when it is '<' or '-'.
      {"a lead byte followed by '<'", "\x81<1-hidden-1><1-seen-1>"},
      {"a lead byte followed by '-'", "<1-a\x81-1>b-1>"},
      {"two-byte characters next to the markers", "\xB5\xD8<1-\xCD\xBC-1>\xCD\xBC<2-\xB5\xD8\xCD\xBC-2>"},
      {"an odd run of lead bytes", "\x81\x81\x81<1-a-1><1-b-1>"},
      {"an even run of lead bytes", "\x81\x81<1-a-1>"},
      {"a lead byte at the very end", "<1-a-1>\x81"},
      {"digits inside the markers' text", "<12-<1-x-12>-1>"},
      {"no section at all", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameRecords(c.section);
  }
}

TEST(CatalogueIndex, KeepsNoRecordAboveItsBoundOrItsCount) {
  // The index reads the section where it lies, so each section is kept beside its index.
  const std::string far = Counted("<5001-far-5001><1-near-1>", 6000);
  const CatalogueIndex index(far);
  EXPECT_EQ(index.Record(1), "near");
  EXPECT_EQ(index.Record(kMostPackRecords + 1), "");
  // Records past the count are never shown, so the index keeps none of them.
  const std::string two = Counted("<1-a-1><2-b-2>", 1);
  const CatalogueIndex counted(two);
  EXPECT_EQ(counted.Record(1), "a");
  EXPECT_EQ(counted.Record(2), "");
}

// Sections made of the pieces markers are built from, in every order: the index and the marker
// rules must never part.
TEST(CatalogueIndex, AgreesWithTheMarkerRulesOnMixedPieces) {
  const std::vector<std::string> pieces = {"<",   "-",   ">",   "1",    "2",        "0", "10",   "11",   "<1-",
                                           "-1>", "<2-", "-2>", "\x81", "\xB5\xD8", "a", "\r\n", "----", "===="};
  std::mt19937 random(20261215);
  for (int round = 0; round < 3000; ++round) {
    std::string section;
    const int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) section += pieces[random() % pieces.size()];
    section = Counted(section, 12);
    const CatalogueIndex index(section);
    for (int n = 0; n <= 12; ++n) {
      ASSERT_EQ(index.Record(n), FindCatalogueRecord(section, n)) << "record " << n << " of \"" << section << "\"";
    }
  }
}

TEST(CatalogueIndex, ListLength) {
  struct Case {
    const char* what;
    std::string section;
    int count, length;
  } cases[] = {
      {"the count below the records", "!-2-!<1-a-1><2-b-2><3-c-3><4-d-4><5-e-5>", 2, 2},
      {"a count far past the records", "!-2000000000-!<1-a-1><2-b-2><3-c-3>", 2000000000, 3},
      {"a negative count", "!--3-!<1-a-1><2-b-2>", -3, 0},
      {"a count that is no number", "!-many-!<1-a-1>", 0, 0},
      {"no count", "<1-a-1><2-b-2>", 0, 0},
      {"a gap below the last record", "!-4-!<1-a-1><2-b-2><4-d-4>", 4, 4},
      {"a gap at the end", "!-5-!<1-a-1><2-b-2>", 5, 2},
      {"a last record never closed", "!-3-!<1-a-1><2-b-2><3-c", 3, 2},
      {"an empty last record", "!-3-!<1-a-1><3--3>", 3, 3},
      {"records only past the bound", "!-6000-!<5001-a-5001>", 6000, 0},
      {"the bound", "!-6000-!<1-a-1><5000-b-5000><5001-c-5001>", 6000, kMostPackRecords},
      {"a count but no records", "!-7-!", 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CatalogueIndex index(c.section);
    EXPECT_EQ(index.Count(), c.count);
    EXPECT_EQ(index.ListLength(), c.length);
  }
}

}  // namespace
}  // namespace talvane
