/*
 * Runs IsPlainName over a table of names and holds PlainNameProblem to it, so that an empty
 * problem goes with exactly the names IsPlainName accepts.
 */
#include "text/plain_name.h"

#include <gtest/gtest.h>

#include <string>

#include "text/gbk_literal.h"

namespace talvane {
namespace {

TEST(PlainName, TakesOneEntryOfOneFolderAndNothingElse) {
  struct Case {
    std::string name;
    bool plain;
  };
  // Dots are allowed unless the name is only "." or ".."; a slash, backslash, colon, line break,
  // tab, NUL or DEL makes a name fail.
  const Case cases[] = {
      {"Annie", true},
      {"he1.zip", true},
      {"my pack (2).zip", true},
      {"a..b.zip", true},
      {".hidden", true},
      {GBK("安妮"), true},
      // A two-byte character whose second byte is 0x5C holds no separator.
      {"\x81\x5c.zip", true},
      {"", false},
      {".", false},
      {"..", false},
      {"..\\x", false},
      {"../x", false},
      {"a\\b.zip", false},
      {"a/b.zip", false},
      {"C:x.zip", false},
      {"D:", false},
      {"a.zip\r\nLogz\\b.zip", false},
      {"a.zip\nb", false},
      {std::string("a\0b", 3), false},
      {"tab\t.zip", false},
      {"del\x7f", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPlainName(c.name), c.plain);
    // An empty problem text is what marks a name as plain, so the two calls must agree on every
    // case.
    EXPECT_EQ(PlainNameProblem(c.name).empty(), c.plain);
  }
}

}  // namespace
}  // namespace talvane
