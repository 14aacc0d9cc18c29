#include "text/marker_text.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/text/marker_text_reference.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {

// 0x95 0x5C is one GBK character whose second byte is '\'; 0x95 0x5B one whose second byte is '['.
const std::string kBackslashTrail = "\x95\x5C";
const std::string kBracketTrail = "\x95\x5B";

TEST(FindText, Cases) {
  struct Case {
    std::string text, pattern;
    int start;
    bool ignoreCase;
    int expected;
  } cases[] = {
      {"abcabc", "bc", 1, false, 2},
      {"abcabc", "bc", 3, false, 5},
      {"abcabc", "bc", 0, false, 2},  // a start of 1 or less is the beginning
      {"abcabc", "bc", -7, false, 2},
      {"abcabc", "c", 6, false, 6},   // the last byte is still searched
      {"abcabc", "c", 7, false, -1},  // nothing left
      {"abc", "", 1, false, 1},       // an empty pattern: 1 while anything is left
      {"abc", "", 3, false, 1},
      {"abc", "", 4, false, -1},
      {"", "", 1, false, -1},
      {"abc", "abcd", 1, false, -1},  // the pattern must fit
      {"ABC", "bc", 1, true, 2},
      {"ABC", "bc", 1, false, -1},
      {"x" + kBackslashTrail + "\\", "\\", 1, false, 4},  // the trail 0x5C is no backslash
      {kBracketTrail + "[", "[", 1, false, 3},
      {kBackslashTrail, "\\", 1, false, -1},
      {"a\x95", "\x95", 1, false, -1},        // a cut-off character ends the scan
      {"\x81\x41", "\x81\x61", 1, true, -1},  // both bytes of a character must be equal
      {"\x81\x41"
       "A",
       "a", 1, true, 3},
      {"\x95\x5C\x95\x5C", "\x5C\x95", 1, false, -1},
      // A start inside a character scans from that byte as if a character began there.
      {"\x95\x5C\\", "\\", 2, false, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindText(c.text, c.pattern, c.start, c.ignoreCase), c.expected)
        << "text=" << c.text << " pattern=" << c.pattern << " start=" << c.start;
  }
}

TEST(FindLastText, TakesTheLastAndOverlappingMatches) {
  EXPECT_EQ(FindLastText("aaa", "aa"), 2);
  EXPECT_EQ(FindLastText("a-b-c", "-"), 4);
  EXPECT_EQ(FindLastText("a-b-c", "+"), -1);
  EXPECT_EQ(FindLastText("xAx", "a", true), 2);
  EXPECT_EQ(FindLastText("\\" + kBackslashTrail, "\\"), 1);
  EXPECT_EQ(FindLastText("", "a"), -1);
}

TEST(TextBetween, Cases) {
  const std::string& quote = GBK("#引号");
  struct Case {
    std::string text, opening, closing;
    int start;
    bool matchCase;
    std::string expected;
  } cases[] = {
      {"xx[nnnn]payload[/nnnn]yy", "[nnnn]", "[/nnnn]", 1, false, "payload"},
      {"xx payload[/nnnn]yy", "[nnnn]", "[/nnnn]", 1, false, ""},  // no opening marker
      {"xx[nnnn]payload", "[nnnn]", "[/nnnn]", 1, false, ""},      // no closing marker after it
      {"[NNNN]up[/NNNN]", "[nnnn]", "[/nnnn]", 1, false, "up"},    // case ignored by default
      {"[NNNN]up[/NNNN]", "[nnnn]", "[/nnnn]", 1, true, ""},
      {"a=\"quoted\" b=\"other\"", quote, quote, 1, false, "quoted"},
      {"href=\"x.zip\"", "href=" + quote, quote, 1, false, "x.zip"},
      {"<a></a>", "<a>", "</a>", 1, false, ""},  // touching markers
      // Only the first opening marker counts, even when a later pair would match.
      {"<a>no close <b> <a>yes</a>", "<a>", "</b>", 1, false, ""},
      {"[s]one[/s][s]two[/s]", "[s]", "[/s]", 5, false, "two"},
      {"<<1>> <-2->", "<<", ">>", 1, false, "1"},
      {"<<1>> <-2->", "<-", "->", 1, false, "2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextBetween(c.text, c.opening, c.closing, c.start, c.matchCase), c.expected) << c.text;
  }
}

TEST(TextLeftAndRightOf, Cases) {
  const std::string path = "D:\\Games\\英雄联盟\\TCLS\\Client.exe";
  const std::string lower = "d:\\games\\lol\\tcls\\client.exe";
  EXPECT_EQ(TextLeftOf(Utf8ToGbk(path), "\\TCLS", 1, true), Utf8ToGbk("D:\\Games\\英雄联盟"));
  EXPECT_EQ(TextLeftOf(lower, "\\TCLS", 1, true), "d:\\games\\lol");
  EXPECT_EQ(TextLeftOf(lower, "\\TCLS"), "");
  EXPECT_EQ(TextLeftOf("a-b-c", "-", 3), "a-b");  // counted from the beginning whatever the start
  EXPECT_EQ(TextLeftOf("abc", "x"), "");

  EXPECT_EQ(TextRightOf("a-b-c", "-"), "c");
  EXPECT_EQ(TextRightOf("a-b-", "-"), "");
  EXPECT_EQ(TextRightOf("abc", "x"), "");
  EXPECT_EQ(TextRightOf("Logz\\HE3.zip", "logz\\", true), "HE3.zip");
  EXPECT_EQ(TextRightOf("a\\" + kBackslashTrail + "b", "\\"), kBackslashTrail + "b");
}

TEST(SplitText, Cases) {
  using List = std::vector<std::string>;
  struct Case {
    std::string text, separator;
    List expected;
  } cases[] = {
      {"a\r\nb\r\n", "\r\n", {"a", "b"}},
      {"a\r\nb", "\r\n", {"a", "b"}},
      {"a\r\n\r\nb", "\r\n", {"a", "", "b"}},
      {"\r\na", "\r\n", {"", "a"}},
      {"abc", "\r\n", {"abc"}},
      {"", "\r\n", {}},
      {"abc", "", {"abc"}},
      {"a,b", "B", {"a,b"}},  // case counts
      {"x" + kBackslashTrail + "y\\z", "\\", {"x" + kBackslashTrail + "y", "z"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitText(c.text, c.separator), c.expected) << c.text;
}

TEST(ReplaceAll, Cases) {
  struct Case {
    std::string text, pattern, replacement;
    bool ignoreCase;
    std::string expected;
  } cases[] = {
      {"a&nbsp;b&NBSP;c", "&nbsp;", " ", true, "a b c"},
      {"a&nbsp;b&NBSP;c", "&nbsp;", " ", false, "a b&NBSP;c"},
      {"aaaa", "aa", "a", false, "aa"},  // no overlaps, replacements never searched again
      {"abc", "", "x", false, "abc"},
      {"", "a", "x", false, ""},
      {"&lt;p&gt;", "&lt;", "<", false, "<p&gt;"},
      {kBackslashTrail + "\\", "\\", "/", false, kBackslashTrail + "/"},
      {"<BR /><br />", "<br />", "\r\n", true, "\r\n\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceAll(c.text, c.pattern, c.replacement, c.ignoreCase), c.expected) << c.text;
  }
}

TEST(SameTextAndJoinText, Cases) {
  EXPECT_EQ(SameText("abc", "abc"), 0);
  EXPECT_LT(SameText("ab", "abc"), 0);
  EXPECT_GT(SameText("abc", "ab"), 0);
  EXPECT_NE(SameText("abc", "ABC"), 0);
  EXPECT_GT(SameText("\x90", "a"), 0);  // bytes compare unsigned
  EXPECT_EQ(SameText("", ""), 0);
  EXPECT_EQ(JoinText("Logz\\", std::string("ditu"), "3.zip"), "Logz\\ditu3.zip");
  EXPECT_EQ(JoinText(""), "");
}

TEST(SameTextIgnoringCase, Cases) {
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {"", "", true},
      {"Talvane", "tALVANE", true},
      {"ab", "abc", false},
      {"a[", "A{", false},              // only letters fold
      {"\x81\x41", "\x81\x61", false},  // "\x81" "A" against "\x81" "a": a character's second byte is no letter
      {"\x81\x41\x62", "\x81\x41\x42", true},
      {"x\xbd", "X\xbd", true},  // a text ending in half a character
      {"\xbd", "\xbd", true},    // and a text that is nothing else
      {"\xbd", "\xbe", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SameTextIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(GbkLiterals, MatchGbkPages) {
  // A marker written in the source matches the same characters in a page that arrived as GBK.
  const std::string page = Utf8ToGbk("<p>电信高速下载地址：<a href=\"http://x/1.zip\">");
  EXPECT_EQ(FindText(page, GBK("电信高速下载地址")), 4);
  EXPECT_EQ(GBK("电信高速下载地址").size(), 16u);
}

// The fast searches against the character-by-character forms, on random texts rich in lead bytes,
// backslashes and letters of both cases.
TEST(MarkerText, AgreesWithTheCharacterByCharacterForms) {
  std::mt19937 rng(12345);
  const std::string alphabet = "aAbB\\[\x95\x81\xB5\xE7-";
  auto random_text = [&](size_t maxLength) {
    std::string s(rng() % (maxLength + 1), ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string text = random_text(24), pattern = random_text(3), replacement = random_text(2);
    const int start = static_cast<int>(rng() % 28) - 2;
    for (bool ic : {false, true}) {
      ASSERT_EQ(FindText(text, pattern, start, ic), reference::FindText(text, pattern, start, ic))
          << testing::PrintToString(text) << " / " << testing::PrintToString(pattern) << " start " << start;
      ASSERT_EQ(FindLastText(text, pattern, ic), reference::FindLastText(text, pattern, ic));
      ASSERT_EQ(ReplaceAll(text, pattern, replacement, ic), reference::ReplaceAll(text, pattern, replacement, ic));
    }
    ASSERT_EQ(SplitText(text, pattern), reference::SplitText(text, pattern));
  }
}

}  // namespace
}  // namespace talvane
