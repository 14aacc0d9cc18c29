/*
 * Tests how the remote configuration is read from the publisher's page. PageTextFromBytes turns
 * the fetched bytes into page text, converting UTF-8 text to GBK. CutRemoteConfig takes the
 * "txtcont" block, unescapes its entities, turns "<br />" into CR LF, and cuts the "[nnnn]"
 * control block and the "[jjjj]" section, whose tagged values fill the other fields. Helpers then
 * read that cut text: the version check and question, the edition line for an executable name,
 * extra skin names within their bounds, and the stock list. FetchRemotePage and DecodeRemotePage
 * fetch a page through a get function supplied by the caller.
 */
#include "remote/remote_config.h"

#include <gtest/gtest.h>

#include "settings/version.h"
#include "tests/support/log_folder.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {

// A configuration page as the publisher's blog serves it: UTF-8 HTML, the document escaped inside
// the post's "txtcont" block.
std::string Page(const std::string& document) {
  // The "<br /><br /></p>" ending closes the document; the third page in
  // AMissingDocumentLeavesEveryValueEmpty lacks it and yields no values.
  return "<html><body><div class=\"txtcont\">" + document + "<br /><br /></p></div></body></html>";
}

// Angle brackets come escaped as &lt; and &gt;, and each closing tag differs from its opening one,
// for example "&lt;bb&gt;" is closed by "&lt;/b&gt;". The Chinese text is UTF-8 here, which is why
// the expectations wrap it in GBK().
const std::string kDocument =
    "<p>[nnnn]&lt;-1-&gt;&lt;&lt;1&gt;&gt;[/nnnn]</p>"
    "<p>[jjjj]&lt;ym1&gt;http://site.example/&lt;/y2&gt;<br />"
    "&lt;ffts&gt;自制皮肤有风险&lt;/ts&gt;&lt;ffxz&gt;y&lt;/xz&gt;<br />"
    "&lt;wbb&gt;V7.13&lt;/wb&gt;&lt;bb&gt;7.13.1&lt;/b&gt;&lt;tsd&gt;请先关闭游戏&lt;/sd&gt;<br />"
    "&lt;ggck&gt;http://site.example/news&lt;/ggk&gt;&lt;talvane&gt;正式版&lt;/talvane&gt;"
    "&lt;pntl&gt;测试版&lt;/pntl&gt;Ahri==星之守护者-灵魂莲华||Ahri[/jjjj]</p>"
    "<p>[mmmm][ditu-&nbsp;!-1-!&lt;1-峡谷----http://p/1.jpg====http://p/1.zip-1&gt;-ditu][/mmmm]</p>";

TEST(RemoteConfig, CutsEveryValueFromThePublishersPage) {
  const RemoteConfig c = CutRemoteConfig(PageTextFromBytes(Page(kDocument)));
  EXPECT_EQ(c.ControlBlock, "<-1-><<1>>");
  EXPECT_EQ(ApplyButtonModeOf(c.ControlBlock), "1");
  EXPECT_EQ(PackSwitchOf(c.ControlBlock), "1");
  EXPECT_EQ(c.SiteBase, "http://site.example/");
  EXPECT_EQ(c.CustomSkinNotice, GBK("自制皮肤有风险"));
  EXPECT_EQ(c.CustomSkinSwitch, "y");
  EXPECT_EQ(c.LatestVersionLabel, "V7.13");
  EXPECT_EQ(c.LatestVersion, "7.13.1");
  EXPECT_EQ(c.StartupWarning, GBK("请先关闭游戏"));
  EXPECT_EQ(c.NewsText, "http://site.example/news");
  // The "&nbsp;" in the catalogue becomes a plain space, giving "ditu- !".
  EXPECT_EQ(c.CatalogueText, GBK("[ditu- !-1-!<1-峡谷----http://p/1.jpg====http://p/1.zip-1>-ditu]"));
  EXPECT_FALSE(NeedsVersionQuestion(c));
  // The names are the text between "Ahri==" and the closing "||Ahri".
  EXPECT_EQ(ExtraSkinNames(c.ConfigSection, "Ahri"), GBK("星之守护者-灵魂莲华"));
  EXPECT_EQ(ExtraSkinNames(c.ConfigSection, "ahri"), GBK("星之守护者-灵魂莲华"));  // the key without case
  EXPECT_EQ(ExtraSkinNames(c.ConfigSection, "Annie"), "");
}

TEST(RemoteConfig, PublisherVariations) {
  struct Case {
    const char* what;
    std::string document;
    // A pointer to a member lets each case name the single field it checks.
    std::string RemoteConfig::*field;
    std::string expected;
  } cases[] = {
      {"tags in capitals", "<P>[JJJJ]&LT;YM1&GT;http://a/&LT;/Y2&GT;[/JJJJ]", &RemoteConfig::SiteBase, "http://a/"},
      {"&NBSP; in capitals", "<p>[jjjj]&lt;tsd&gt;a&NBSP;b&lt;/sd&gt;[/jjjj]", &RemoteConfig::StartupWarning, "a b"},
      {"a tag twice: the first wins", "<p>[jjjj]&lt;bb&gt;1&lt;/b&gt;&lt;bb&gt;2&lt;/b&gt;[/jjjj]",
       &RemoteConfig::LatestVersion, "1"},
      {"[jjjj] not after <p>", "<div>[jjjj]&lt;bb&gt;1&lt;/b&gt;[/jjjj]", &RemoteConfig::LatestVersion, ""},
      {"[/jjjj] missing", "<p>[jjjj]&lt;bb&gt;1&lt;/b&gt;", &RemoteConfig::LatestVersion, ""},
      {"the control block without [jjjj]", "[nnnn]&lt;-2-&gt;&lt;&lt;0&gt;&gt;[/nnnn]", &RemoteConfig::ControlBlock,
       "<-2-><<0>>"},
      {"line breaks become CR LF", "<p>[jjjj]&lt;tsd&gt;a<br />b&lt;/sd&gt;[/jjjj]", &RemoteConfig::StartupWarning,
       "a\r\nb"},
  };
  for (const auto& c : cases) {
    // Each case varies one part of the page's shape. Tags and entities are matched without letter
    // case, only the first copy of a tag counts, "[jjjj]" is only found after "<p>" and needs its
    // "[/jjjj]", and "[nnnn]" is found on its own.
    EXPECT_EQ(CutRemoteConfig(PageTextFromBytes(Page(c.document))).*c.field, c.expected) << c.what;
  }
}

TEST(RemoteConfig, AMissingDocumentLeavesEveryValueEmpty) {
  for (const std::string& page : {std::string(), std::string("<html>changed layout</html>"),
                                  std::string("<div class=\"txtcont\">[nnnn]<<1>>[/nnnn]")}) {
    const RemoteConfig c = CutRemoteConfig(PageTextFromBytes(page));
    // CustomSkinNotice is not among the fields checked.
    for (const std::string* v : {&c.ControlBlock, &c.CatalogueText, &c.ConfigSection, &c.SiteBase, &c.LatestVersion,
                                 &c.LatestVersionLabel, &c.NewsText, &c.StartupWarning, &c.CustomSkinSwitch}) {
      EXPECT_EQ(*v, "") << page;
    }
    EXPECT_FALSE(NeedsVersionQuestion(c));  // no version named: nothing to ask about
    // With no label named, the question text is still complete, only without the version label.
    EXPECT_EQ(VersionQuestionText(c), GBK("新版本已发布，继续使用当前版本将导致游戏崩溃\r\n是否立即下载最新版本？"));
    // An empty section gives the fallback text for any executable name.
    EXPECT_EQ(EditionTextFor(c.ConfigSection, "Other"), GBK("不可用"));
  }
}

TEST(RemoteConfig, EditionLineByExecutableName) {
  const RemoteConfig c = CutRemoteConfig(PageTextFromBytes(Page(kDocument)));
  struct Case {
    std::string exe, expected;
  } cases[] = {
      {"Talvane.exe", GBK("正式版")},
      {"Talvane.EXE", GBK("正式版")},  // ".exe" without case
      {"Talvane", GBK("正式版")},      // no ".exe" on Linux: the whole name
      {"Pentrel.exe", GBK("测试版")},
      {"Orrimel.exe", ""},         // in the table, no tag in the document
      {"talvane", GBK("正式版")},  // a Linux command name: letter case ignored
      {"ULMORA", ""},
      {"talvane.exe", GBK("不可用")},  // a Windows name compares exactly
      {"Talvane-dev", GBK("不可用")},
      {"Other.exe", GBK("不可用")},
  };
  // ".exe" is removed without regard to case. A name that had ".exe" then compares exactly, so
  // "talvane.exe" falls back, while a name without it compares without case. A table name whose
  // tag is absent from the document ("Orrimel", "ULMORA") gives "" rather than the fallback.
  for (const auto& k : cases) EXPECT_EQ(EditionTextFor(c.ConfigSection, k.exe), k.expected) << k.exe;
}

TEST(RemoteConfig, VersionQuestion) {
  RemoteConfig c;
  c.LatestVersionLabel = "V8";
  const std::string own(kOwnVersion);
  for (const auto& [latest, asks] :
       {std::pair{own, false}, {own + ".1", true}, {std::string(), false}, {own + " ", true}}) {
    c.LatestVersion = latest;
    EXPECT_EQ(NeedsVersionQuestion(c), asks) << latest;
  }
  // The label "V8" appears twice in the question.
  EXPECT_EQ(VersionQuestionText(c), GBK("新版本V8已发布，继续使用当前版本将导致游戏崩溃\r\n是否立即下载最新V8版本？"));
}

TEST(RemoteConfig, NewerVersions) {
  struct Case {
    const char* latest;
    const char* own;
    bool newer;
  } cases[] = {
      {"7.13.2", "7.13.1", true},
      {"7.14", "7.13.1", true},
      {"8", "7.13.1", true},
      {"7.13.10", "7.13.9", true},  // numbers, not letters: 10 after 9
      {"7.13.1", "7.13.1", false},
      {"7.13.1.0", "7.13.1", false},  // a missing part counts as 0
      {"7.13", "7.13.1", false},
      {"7.12.9", "7.13.1", false},
      {"6.99", "7.13.1", false},
      {"", "7.13.1", false},   // no version named
      {"V8", "7.13.1", true},  // another shape: newer whenever it differs
      {"7.13.1 ", "7.13.1", true},
      {"7..1", "7.13.1", true},
      {"7.13.", "7.13.1", true},
      {"7.13.1", "7.13.1-dev", true},
      {"7.13.1-dev", "7.13.1-dev", false},
  };
  // Dotted parts are compared as numbers, and a missing part counts as 0. An empty part, a
  // trailing space, letters or a suffix on either side turn the check into "differs", so "7.13.1"
  // against "7.13.1-dev" is newer.
  for (const Case& c : cases) EXPECT_EQ(IsNewerVersion(c.latest, c.own), c.newer) << c.latest << " / " << c.own;
}

// Whether the page was had: a body is, an empty answer, a failed fetch or no address is not.
TEST(RemoteConfig, FetchRemotePageTellsWhetherThePageWasHad) {
  struct Case {
    const char* what;
    std::string url;
    Result<std::string> answer;
    RemotePageState state;
    std::string text, problem;
  };
  const Case cases[] = {
      {"a page", "http://x/", std::string("<p>页</p>"), RemotePageState::Had, GBK("<p>页</p>"), ""},
      {"a failed fetch", "http://x/", Failure{"cannot connect to x: refused"}, RemotePageState::NotReached, "",
       "cannot connect to x: refused"},
      {"an empty answer", "http://x/", std::string(), RemotePageState::NotReached, "",
       "the configuration page http://x/ came back empty"},
      {"an answer that begins with a zero byte", "http://x/", std::string("\0page", 5), RemotePageState::NotReached, "",
       "the configuration page http://x/ came back empty"},
      {"no address", "", std::string("never asked"), RemotePageState::NoAddress, "",
       "no address of the configuration page is set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> asked;
    // The get function records each address it is asked for, so the test can check that an empty
    // address is never fetched.
    const RemotePage page = FetchRemotePage(c.url, [&](const std::string& url) {
      asked.push_back(url);
      return c.answer;
    });
    EXPECT_EQ(page.state, c.state);
    // A page that was had is returned converted to GBK; every other state returns empty text and a
    // problem message.
    EXPECT_EQ(page.text, c.text);
    EXPECT_EQ(page.problem, c.problem);
    EXPECT_EQ(asked.size(), c.url.empty() ? 0u : 1u);
  }
  // A null get function counts as no address, not as a failed fetch.
  EXPECT_EQ(FetchRemotePage("http://x/", nullptr).state, RemotePageState::NoAddress);
}

TEST(RemoteConfig, MarkersNeverMatchInsideAChineseCharacter) {
  // 0x95 0x5B and 0x95 0x5D are single GBK characters whose second bytes are '[' and ']'; the first
  // must not open "[nnnn]" nor the second close "[/nnnn]".
  const std::string page = "<div class=\"txtcont\">\x95[nnnn]a[nnnn]x\x95[/nnnn]<<1>>[/nnnn]<br /><br /></p>";
  // The page text is already GBK here; cut it directly.
  const RemoteConfig c = CutRemoteConfig(page);
  // The first "[nnnn]" belongs to the 0x95 character, so the block opens at the second one. The
  // "[/nnnn]" after 0x95 is kept as content, and the block ends at the last marker.
  EXPECT_EQ(c.ControlBlock, "x\x95[/nnnn]<<1>>");
  EXPECT_EQ(PackSwitchOf(c.ControlBlock), "1");
}

// A hero's block of `count` extra names, each after a "-".
std::string NameBlock(const std::string& key, int count) {
  // Gives "key==-name1-name2...||key", with one "-" before each name.
  std::string block = key + "==";
  for (int n = 1; n <= count; ++n) block += "-" + GBK("皮肤") + std::to_string(n);
  return block + "||" + key;
}

std::string Heroes(int heroes, int names) {
  std::string section;
  // The blocks are separated by "<br />", as the lines of a page are.
  for (int h = 1; h <= heroes; ++h) section += NameBlock("Hero" + std::to_string(h), names) + "<br />";
  return section;
}

TEST(ExtraSkinNames, TheBoundsLeaveOutWhatPassesThem) {
  struct Case {
    const char* what;
    std::string section;
    int leftOut;
  } cases[] = {
      {"no blocks", "<bb>7.13.1</b>", 0},
      {"100 names for one hero", NameBlock("Ahri", 100), 0},
      {"150 names for one hero", NameBlock("Ahri", 150), 50},
      {"20 heroes of 100: the whole total", Heroes(20, 100), 0},
      {"25 heroes of 100", Heroes(25, 100), 500},
      {"19 heroes of 300, then 150", Heroes(19, 300) + NameBlock("Ahri", 150), 19 * 200 + 50},
      {"names counted wherever they stand", "Ahri==-a-b-c||Annie", 0},
      {"a stretch past its bound without its closing key", "Ahri==" + NameBlock("x", 120), 20},
      {"keys compared without case", "AHRI==-a-b||ahri", 0},
  };
  // The bounds are 100 names per hero and 2000 in all, as the log line below states. For 19 heroes
  // of 300 names, 19 × 200 are left out and 1900 are kept; Ahri's 150 then fit only 100 more,
  // leaving out 50 and giving 3850. Names are counted after "==" even when the closing key
  // differs.
  for (const Case& c : cases) EXPECT_EQ(ExtraSkinNamesLeftOut(c.section), c.leftOut) << c.what;

  // Within the bounds the block is the one ExtraSkinNames finds, as it stands.
  const std::string within = NameBlock("Ahri", 100) + "Annie==" + GBK("二号") + "-x||Annie";
  // The lookup ignores the key's letter case, as ExtraSkinNames does.
  EXPECT_EQ(BoundedExtraSkinNames(within, "ahri"), ExtraSkinNames(within, "Ahri"));
  EXPECT_EQ(BoundedExtraSkinNames(within, "Annie"), GBK("二号") + "-x");
  EXPECT_EQ(BoundedExtraSkinNames(within, "Zed"), "");
}

TEST(ExtraSkinNames, APageThatPassesTheBoundsIsLoggedOnce) {
  testing::LogFolder log;
  LogExtraSkinNamesLeftOut(NameBlock("Ahri", 100));
  EXPECT_EQ(log.Lines().size(), 0u);  // within the bounds: nothing to say
  LogExtraSkinNamesLeftOut(Heroes(19, 300) + NameBlock("Ahri", 150));
  ASSERT_EQ(log.Lines().size(), 1u);
  // The single line names both bounds and the count left out (3850, traced above).
  EXPECT_TRUE(log.HasLineWith({"remote:", "extra skin names", "100 a hero, 2000 in all", "3850 names are left out"}))
      << log.Text();
}

TEST(StockList, DecodesTheStockPage) {
  struct Case {
    const char* what;
    std::string page, expected;
  } cases[] = {
      {"lines", "<div class=\"txtcont\"><p>DATA\\a.wad<br />DATA\\b.wad<BR />------<br /></p>",
       "DATA\\a.wad\r\nDATA\\b.wad\r\n"},
      {"no ------", "<div class=\"txtcont\"><p>DATA\\a.wad<br /></p>", ""},
      {"no txtcont", "<p>DATA\\a.wad<br />------<br /></p>", ""},
  };
  // Lines run from the txtcont block up to the "------" line, with "<br />" in either case
  // becoming CR LF; without "------" or without txtcont the result is empty.
  for (const auto& c : cases) EXPECT_EQ(StockTextFromPage(PageTextFromBytes(c.page)), c.expected) << c.what;
}

TEST(RemoteConfig, DecodeRemotePageUsesTheGivenGet) {
  int calls = 0;
  const HttpGetFunction get = [&](const std::string& url) {
    ++calls;
    return url == "http://x/" ? std::string("ok\0tail", 7) : std::string();
  };
  // The 7-byte answer holds a zero byte after "ok", and the text stops there.
  EXPECT_EQ(DecodeRemotePage("http://x/", get), "ok");  // the text ends at the first zero byte
  EXPECT_EQ(DecodeRemotePage("", get), "");             // an empty address is not fetched
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace talvane
