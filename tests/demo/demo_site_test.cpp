// The demo site, running as its own program on 127.0.0.1, read by talvane-cli and by the core's
// own decoding: everything it serves must come back as exactly the values it was rendered from.

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "blog_post.h"
#include "demo_content.h"
#include "demo_stock.h"
#include "huge_picture.h"
#include "net/cookie_jar.h"
#include "net/download.h"
#include "pages.h"
#include "platform/files.h"
#include "platform/http_get.h"
#include "platform/ini.h"
#include "remote/catalogue.h"
#include "remote/remote_config.h"
#include "roster.h"
#include "settings/settings.h"
#include "site.h"
#include "site_paths.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"
#include "text/encoding.h"
#include "text/marker_text.h"

namespace talvane::demo {
namespace {

using nlohmann::json;
using talvane::testing::RunningServer;
using talvane::testing::RunProgram;

// Expected values are written in UTF-8, but the values the core cuts from the site's pages are GBK
// bytes, so each expectation passes through this before the two are compared.
std::string G(std::string_view utf8) { return Utf8ToGbk(utf8); }

json CliJson(std::vector<std::string> args) {
  // The CLI binary goes in front of the arguments, so each caller lists only the subcommand and
  // its options.
  args.insert(args.begin(), TALVANE_CLI);
  const auto result = RunProgram(args);
  EXPECT_EQ(result.exitCode, 0) << result.out;
  // With exceptions turned off, output that is not JSON gives a discarded value instead of a
  // throw, so the test's field checks fail one by one rather than the test aborting.
  return json::parse(result.out, nullptr, false);
}

// The width and height in a JPEG's start-of-frame segment; {0, 0} for bytes that are no JPEG.
std::pair<int, int> JpegSize(std::string_view jpeg) {
  // Bytes that do not open with the JPEG start-of-image marker are not searched.
  if (!jpeg.starts_with("\xFF\xD8")) return {0, 0};
  size_t at = 2;
  // The loop goes on only while the segment starts with 0xFF and bytes at+0 to at+8 are in range,
  // since a frame header reads up to offset 8. Any other byte ends the walk with {0, 0}.
  while (at + 9 < jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
    const unsigned char marker = static_cast<unsigned char>(jpeg[at + 1]);
    // The segment's big-endian length counts its own two bytes and the body, but not the two
    // marker bytes.
    const size_t length =
        static_cast<size_t>(static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]));
    // Markers 0xC0 to 0xC2 are the baseline, extended and progressive start-of-frame segments, the
    // ones that hold the picture's dimensions.
    if (marker >= 0xC0 && marker <= 0xC2) {
      auto byte = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(jpeg[at + i])); };
      // After the marker and the length come one precision byte, the height at offsets 5 and 6,
      // then the width at 7 and 8. The pair is returned as {width, height}.
      return {byte(7) << 8 | byte(8), byte(5) << 8 | byte(6)};
    }
    // Skips the marker and the segment. A segment of length 16 at offset 2 moves the walk to
    // offset 20.
    at += 2 + length;
  }
  return {0, 0};
}

class DemoSiteTest : public ::testing::Test {
 protected:
  // One site process serves every test in the suite. Its first output line is the base URL, and
  // the expected content is built from the same roster and that base, so the two agree on every
  // link.
  static void SetUpTestSuite() {
    site_ =
        std::make_unique<RunningServer>(std::vector<std::string>{TALVANE_DEMO_SITE, "--roster", TALVANE_DEMO_ROSTER});
    base_ = site_->firstLine();
    content_ = std::make_unique<DemoContent>(BuildDemoContent(ReadRoster(TALVANE_DEMO_ROSTER), base_));
  }
  static void TearDownTestSuite() {
    site_.reset();
    content_.reset();
  }
  // Each test checks again that the site started and printed a loopback base ending in a slash,
  // since At simply appends a path to it.
  void SetUp() override { ASSERT_TRUE(base_.starts_with("http://127.0.0.1:") && base_.ends_with("/")) << base_; }

  // Paths are joined without a separator, so they must not begin with a slash.
  static std::string At(std::string_view path) { return base_ + std::string(path); }
  static const DemoContent& content() { return *content_; }

  static inline std::unique_ptr<RunningServer> site_;
  static inline std::string base_;
  static inline std::unique_ptr<DemoContent> content_;
};

TEST_F(DemoSiteTest, ConfigurationPageGivesBackEveryRenderedValue) {
  const DemoContent& c = content();
  // A failed fetch becomes an empty page, so each field check below fails on its own instead of
  // the test stopping.
  const RemoteConfig got = CutRemoteConfig(PageTextFromBytes(HttpGetBytes(At(kConfigPagePath)).value_or("")));
  EXPECT_EQ(ApplyButtonModeOf(got.ControlBlock), c.applyButtonMode);
  EXPECT_EQ(PackSwitchOf(got.ControlBlock), c.packSwitch);
  EXPECT_EQ(got.SiteBase, G(c.siteBase));
  // Both checks hold only because the base is ASCII, so its GBK form is byte for byte the base
  // itself.
  EXPECT_EQ(got.SiteBase, base_);
  EXPECT_EQ(got.CustomSkinNotice, G(c.customSkinNotice));
  EXPECT_EQ(got.CustomSkinSwitch, "y");
  EXPECT_EQ(got.LatestVersionLabel, G(c.latestVersionLabel));
  EXPECT_EQ(got.LatestVersion, c.latestVersion);
  // The rendered latest version must not trigger the version question. The site started with
  // --other-version is the case where it does.
  EXPECT_FALSE(NeedsVersionQuestion(got));
  EXPECT_EQ(got.StartupWarning, "");
  EXPECT_EQ(got.NewsText, At(kNoticePagePath));
  // The whole catalogue text is the third paragraph as the publisher typed it, with CR LF lines.
  EXPECT_EQ(got.CatalogueText, ReplaceAll(G(TextBetween(CatalogueDocument(c), "[mmmm]", "[/mmmm]")), "\n", "\r\n"));

  // The edition names are in the same order as the fixture's editions, and each is looked up by
  // its name with an .exe suffix.
  const char* const editionNames[] = {"Talvane", "Orrimel", "Quessa", "Brevin",
                                      "Ulmora",  "Pentrel", "Zeffin", "Kestiv"};
  ASSERT_EQ(c.editions.size(), std::size(editionNames));
  for (size_t i = 0; i < c.editions.size(); ++i) {
    EXPECT_EQ(EditionTextFor(got.ConfigSection, std::string(editionNames[i]) + ".exe"), G(c.editions[i].text))
        << editionNames[i];
  }

  ASSERT_FALSE(c.extraSkins.empty());
  for (const RosterHero& hero : c.heroes) {
    // Heroes with no extra-skin entry expect an empty string. If one hero had several entries, the
    // last of them would win.
    std::string expected;
    for (const DemoExtraSkins& x : c.extraSkins) {
      if (x.heroKey == hero.key) expected = G(x.names);
    }
    EXPECT_EQ(ExtraSkinNames(got.ConfigSection, hero.key), expected) << hero.key;
  }
}

TEST_F(DemoSiteTest, CliConfigReadsTheSiteAndTheOtherVersionFlagAsks) {
  // Asks for Kestiv.exe's edition text and Sona's extra skin names from the configuration page as
  // JSON.
  const json out = CliJson({"config", At(kConfigPagePath), "--exe", "Kestiv.exe", "--hero", "Sona", "--json"});
  EXPECT_EQ(out["SiteBase"], base_);
  EXPECT_EQ(out["EditionText"], "Kestiv 演示版 ");
  EXPECT_EQ(out["ExtraSkinNames"], "-禱光至尊-嘰喳春日");
  EXPECT_EQ(out["ApplyButtonMode"], "1");
  EXPECT_EQ(out["PackSwitch"], "1");
  EXPECT_EQ(out["versionQuestion"], false);

  // A second, separate site whose configuration announces a different version, for the case where
  // the question is asked.
  RunningServer other({TALVANE_DEMO_SITE, "--roster", TALVANE_DEMO_ROSTER, "--other-version"});
  ASSERT_TRUE(other.firstLine().starts_with("http://127.0.0.1:"));
  const json asked = CliJson({"config", other.firstLine() + std::string(kConfigPagePath), "--json"});
  EXPECT_EQ(asked["versionQuestion"], true);
  EXPECT_EQ(asked["LatestVersion"], "7.14.0");
}

TEST_F(DemoSiteTest, CliCatalogueListsEveryKindsRecords) {
  // For every kind, the CLI's records must match the fixture's packs of that section in the same
  // order, field by field.
  for (const ResourceKind& kind : kResourceKinds) {
    const json out = CliJson({"catalogue", At(kConfigPagePath), "--kind", std::string(kind.sectionTag), "--json"});
    std::vector<const DemoPack*> packs;
    for (const DemoPack& p : content().packs) {
      if (p.sectionTag == kind.sectionTag) packs.push_back(&p);
    }
    // At least six records per kind, and the later checks need some direct .zip links and some
    // that are not.
    ASSERT_GE(packs.size(), 6u);
    ASSERT_EQ(out["count"], static_cast<int>(packs.size())) << kind.sectionTag;
    int direct = 0;
    for (size_t i = 0; i < packs.size(); ++i) {
      const json& r = out["records"][i];
      EXPECT_EQ(r["n"], packs[i]->number);
      EXPECT_EQ(r["name"], packs[i]->name);
      EXPECT_EQ(r["heroKey"], packs[i]->heroKey);
      EXPECT_EQ(r["previewUrl"], packs[i]->previewUrl);
      EXPECT_EQ(r["packUrl"], packs[i]->packUrl);
      // A pack URL holding ".zip" counts as a direct link. The rest need resolving through a host
      // page.
      direct += packs[i]->packUrl.find(".zip") != std::string::npos;
    }
    EXPECT_GT(direct, 0) << kind.sectionTag;
    EXPECT_LT(direct, static_cast<int>(packs.size())) << kind.sectionTag;
  }
}

TEST_F(DemoSiteTest, StockPageGivesTheStockLines) {
  std::string expected;
  // The stock text is each fixture line ended with CR LF, the same as the page text and the CLI
  // output.
  for (const std::string& line : content().stockLines) expected += line + "\r\n";
  EXPECT_EQ(StockTextFromPage(PageTextFromBytes(HttpGetBytes(At(kStockPagePath)).value_or(""))), expected);
  const auto cli = RunProgram({TALVANE_CLI, "stock", At(kStockPagePath)});
  EXPECT_EQ(cli.exitCode, 0);
  EXPECT_EQ(cli.out, expected);
}

TEST_F(DemoSiteTest, FreeHeroScriptCutsIntoFourteenRosterKeys) {
  const std::string script = HttpGetBytes(At(kFreeHeroScriptPath)).value_or("");
  // Takes the text between the keys object's opening and the data field, then splits it on commas
  // into one entry per free hero.
  const std::vector<std::string> entries =
      SplitText(TextBetween(script, "LOLherojs.free={\"keys\":{", "},\"data\":"), ",");
  ASSERT_EQ(entries.size(), 14u);
  for (size_t i = 0; i < entries.size(); ++i) {
    // Each entry's value, after the colon and up to the closing quote, must equal the fixture's
    // free hero at the same index and name a hero in the roster.
    EXPECT_EQ(TextBetween(entries[i], ":\"", "\""), content().freeHeroes[i].second);
    EXPECT_NE(FindHero(content(), content().freeHeroes[i].second), nullptr);
  }
}

// The round trip matters most for names whose GBK second bytes are the markers' own "[", "\" and
// "]": the fixture must hold such names, and they must come back whole.
TEST_F(DemoSiteTest, NamesWithMarkerBytesAsSecondGbkBytesRoundTrip) {
  const RemoteConfig got = CutRemoteConfig(PageTextFromBytes(HttpGetBytes(At(kConfigPagePath)).value_or("")));
  std::string seen;
  for (const ResourceKind& kind : kResourceKinds) {
    const std::string section = CatalogueSectionOf(got.CatalogueText, kind);
    for (const DemoPack& p : content().packs) {
      if (p.sectionTag != kind.sectionTag) continue;
      // Each record is found by its number in its kind's section of the catalogue text, then
      // parsed.
      const CatalogueRecord r = ParseCatalogueRecord(FindCatalogueRecord(section, p.number), kind);
      const std::string name = G(p.name);
      EXPECT_EQ(r.name, name) << p.fileName;
      // A byte of 0x81 or above opens a two-byte GBK character, so the byte after it is collected
      // and skipped over. Single-byte ASCII is passed by.
      for (size_t i = 0; i + 1 < name.size(); ++i) {
        if (static_cast<unsigned char>(name[i]) >= 0x81) seen += name[++i];
      }
    }
  }
  // Every one of the three marker bytes must appear as a second byte in at least one name, or the
  // fixture does not test the case at all.
  for (char b : {'[', '\\', ']'}) EXPECT_NE(seen.find(b), std::string::npos) << "no name has the second byte " << b;
}

TEST_F(DemoSiteTest, EveryRecordResolvesToAZipAboveFiftyKiB) {
  const TempFolder temp;
  for (const DemoPack& p : content().packs) {
    SCOPED_TRACE(p.fileName + " " + std::string(LayoutName(p.layout)));
    // Resolving must lead to the pack's file URL for every layout.
    const std::string link = ResolveDownloadLink(p.packUrl).value_or("");
    EXPECT_EQ(link, p.fileUrl);
    // Layouts other than Direct must also leave both vid and vid1 cookies for the pack URL in the
    // shared cookie jar. The file host needs both, as a later test shows.
    if (p.layout != PackLayout::Direct) {
      const std::vector<std::string> cookies = CookiesForUrl(p.packUrl);
      EXPECT_NE(std::find(cookies.begin(), cookies.end(), "vid=" + p.vid), cookies.end());
      EXPECT_NE(std::find(cookies.begin(), cookies.end(), "vid1=" + p.vid1), cookies.end());
    }
    // The program-side form of the temporary folder, joined with a backslash.
    const std::string target = temp.program + "\\" + p.fileName;
    ASSERT_TRUE(DownloadToFile(link, target, nullptr));
    EXPECT_TRUE(PackSizeAccepted(FileSize(target)));
    const std::string zip = ReadFileBytes(target);
    EXPECT_EQ(zip, PackArchive(p));
    EXPECT_TRUE(zip.starts_with("PK\x03\x04"));
    // The archive holds a text entry named after the file without its four-character ".zip"
    // suffix.
    EXPECT_NE(zip.find("talvane-demo/" + p.fileName.substr(0, p.fileName.size() - 4) + ".txt"), std::string::npos);
  }
}

TEST_F(DemoSiteTest, CliResolvePrintsTheLinkAndCookiesOfEachLayout) {
  for (PackLayout layout : kPackLayouts) {
    const auto it = std::find_if(content().packs.begin(), content().packs.end(),
                                 [&](const DemoPack& p) { return p.layout == layout; });
    ASSERT_NE(it, content().packs.end());
    const json out = CliJson({"resolve", it->packUrl, "--json"});
    EXPECT_EQ(out["link"], it->fileUrl) << LayoutName(layout);
    EXPECT_EQ(out["vid"], it->vid) << LayoutName(layout);
    EXPECT_EQ(out["vid1"], it->vid1) << LayoutName(layout);
  }
}

TEST_F(DemoSiteTest, FileHostRefusesADownloadWithoutTheCookies) {
  const auto hosted = std::find_if(content().packs.begin(), content().packs.end(),
                                   [](const DemoPack& p) { return p.layout == PackLayout::MainBlock; });
  ASSERT_NE(hosted, content().packs.end());
  const std::string path = std::string("/") + std::string(kFileHostDownloadPath) + hosted->fileName;

  httplib::Client client("127.0.0.1", std::stoi(base_.substr(17)));
  struct Case {
    const char* what;
    std::string cookie;
    int status;
  };
  // Only the pair of current vid and vid1 values gets a 200 and a body of accepted size. A missing
  // cookie or stale values get a 403.
  const Case cases[] = {
      {"no cookies", "", 403},
      {"vid only", "vid=" + hosted->vid, 403},
      {"a mirror's stale values", "vid=expired; vid1=expired", 403},
      {"both", "vid=" + hosted->vid + "; vid1=" + hosted->vid1, 200},
  };
  for (const Case& c : cases) {
    httplib::Headers headers;
    if (!c.cookie.empty()) headers.emplace("Cookie", c.cookie);
    const auto response = client.Get(path.c_str(), headers);
    ASSERT_TRUE(response) << c.what;
    EXPECT_EQ(response->status, c.status) << c.what;
    EXPECT_EQ(PackSizeAccepted(static_cast<std::int64_t>(response->body.size())), c.status == 200) << c.what;
  }

  // talvane-cli download runs in a process of its own, with an empty cookie store.
  const TempFolder temp;
  const std::string target = (temp.host / hosted->fileName).string();
  RunProgram({TALVANE_CLI, "download", hosted->fileUrl, target});
  // The exit code is not checked. Since the host refuses a store without cookies, whatever file is
  // left must fail the size check.
  EXPECT_FALSE(PackSizeAccepted(FileSize(FromHostPath(target))));
}

TEST_F(DemoSiteTest, PicturesAreJpegTilesOfTheirSize) {
  for (const RosterHero& hero : content().heroes) {
    // Pictures 0 to skins-1 must exist as 70×120 tiles and 824×493 splashes. Picture number skins,
    // one past the end, must not exist.
    const size_t skins = AllSkinNames(content(), hero).size();
    for (size_t n = 0; n < skins; ++n) {
      const std::string key = hero.key + "_" + std::to_string(n);
      EXPECT_EQ(JpegSize(HttpGetBytes(At(kSkinPicturePath) + key + ".jpg").value_or("")), std::make_pair(70, 120))
          << key;
      EXPECT_EQ(
          JpegSize(
              HttpGetBytes(At(kSkinPicturePath) + hero.key + "_Splash_" + std::to_string(n) + ".jpg").value_or("")),
          std::make_pair(824, 493))
          << key;
    }
    EXPECT_FALSE(HttpGetBytes(At(kSkinPicturePath) + hero.key + "_" + std::to_string(skins) + ".jpg")) << hero.key;
  }
  // An unknown hero's picture must not be served either.
  EXPECT_FALSE(HttpGetBytes(At(kSkinPicturePath) + "NoSuchHero_0.jpg"));

  for (const DemoPack& p : content().packs) {
    // Each preview's size depends only on its section tag.
    const PictureSize size = PreviewSize(p.sectionTag);
    EXPECT_EQ(JpegSize(HttpGetBytes(p.previewUrl).value_or("")), std::make_pair(size.width, size.height))
        << p.previewUrl;
  }
}

// The width and height in a PNG's header; {0, 0} for bytes that are no PNG.
std::pair<int, int> PngSize(std::string_view png) {
  if (!png.starts_with("\x89PNG\r\n\x1a\n") || png.size() < 24) return {0, 0};
  auto be32 = [&](size_t at) {
    int v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

TEST(DemoSiteHugePictures, EveryPictureIsASmallFileThatDecodesHuge) {
  // Runs its own site with --huge-pictures instead of the suite's shared one.
  const RunningServer site({TALVANE_DEMO_SITE, "--roster", TALVANE_DEMO_ROSTER, "--huge-pictures"});
  const std::string base = site.firstLine();
  ASSERT_TRUE(base.starts_with("http://127.0.0.1:")) << base;
  const DemoContent content = BuildDemoContent(ReadRoster(TALVANE_DEMO_ROSTER), base);
  // Picture n of a turn: a record's preview is its number less one, a skin's picture its number.
  std::vector<std::pair<int, std::string>> pictures;
  // Each record number from 1 to kPacksPerKind adds one preview, at index record−1.
  for (int record = 1; record <= kPacksPerKind; ++record)
    pictures.emplace_back(record - 1, base + std::string(kPreviewPath) + "ditu/" + std::to_string(record) + ".jpg");
  const RosterHero& hero = content.heroes.front();
  for (int skin = 0; skin < static_cast<int>(AllSkinNames(content, hero).size()); ++skin) {
    const std::string n = std::to_string(skin);
    pictures.emplace_back(skin, base + std::string(kSkinPicturePath) + hero.key + "_" + n + ".jpg");
    pictures.emplace_back(skin, base + std::string(kSkinPicturePath) + hero.key + "_Splash_" + n + ".jpg");
  }
  // Picture kind is n modulo kHugePictureKinds. Kind 0 is measured as a JPEG and the others as
  // PNGs, with the sizes listed here.
  const std::pair<int, int> sizes[kHugePictureKinds] = {{4096, 4096}, {4096, 4096}, {5600, 5600}, {20000, 20000}};
  for (const auto& [n, url] : pictures) {
    SCOPED_TRACE(url);
    const std::string picture = HttpGetBytes(url).value_or("");
    EXPECT_EQ(picture, HugePicture(n));
    // Each picture must be the exact bytes of HugePicture(n) and stay under 512 KiB, even though
    // its header claims dimensions up to 20000×20000.
    EXPECT_LT(picture.size(), 512u * 1024u);
    const auto kind = static_cast<size_t>(n % kHugePictureKinds);
    EXPECT_EQ(kind == 0 ? JpegSize(picture) : PngSize(picture), sizes[kind]);
  }
}

TEST_F(DemoSiteTest, ProductSitePagesAreServed) {
  // The second pack must be a hosted layout, since its URL holds the id the manual download page
  // takes.
  const DemoPack& hosted = content().packs[1];
  ASSERT_NE(hosted.layout, PackLayout::Direct);
  const std::string id = TextRightOf(hosted.packUrl, "369259501");
  struct Case {
    std::string path, mustHold;
  };
  const Case cases[] = {
      {std::string(kNewsPagePath), "资讯"},
      {std::string(kBoardPagePath) + "?s=", "留言板"},
      {std::string(kUpdatePagePath), "软件更新"},
      {std::string(kManualDownloadPath) + "?d=" + id, base_ + std::string(kPackPath) + hosted.fileName},
      {std::string(kNoticePagePath), "公告"},
      {std::string(kItemShopPath), "道具城"},
      {"", "Talvane 演示站"},
  };
  for (const Case& c : cases) {
    const std::string page = HttpGetBytes(At(c.path)).value_or("");
    // Every product page must declare UTF-8 and hold its own marker text. The manual download page
    // must hold the pack's plain link.
    EXPECT_NE(page.find("charset=\"utf-8\""), std::string::npos) << c.path;
    EXPECT_NE(page.find(c.mustHold), std::string::npos) << c.path;
  }
  // The pack's plain path on the site gives a file of accepted size without any cookies.
  EXPECT_TRUE(PackSizeAccepted(
      static_cast<std::int64_t>(HttpGetBytes(base_ + std::string(kPackPath) + hosted.fileName).value_or("").size())));
}

TEST_F(DemoSiteTest, ASecondSiteOnAPortInUseRefusesToStart) {
  // Sharing the port would split the program's requests between two sites.
  const auto second = RunProgram({"/usr/bin/timeout", "10", TALVANE_DEMO_SITE, "--roster", TALVANE_DEMO_ROSTER,
                                  "--port", base_.substr(17, base_.size() - 18)});
  EXPECT_EQ(second.exitCode, 1);
  // Nothing on standard output means the second site never printed a base URL.
  EXPECT_EQ(second.out, "");
}

TEST(BlogEditorTest, EscapesAsTheEditorDoes) {
  struct Case {
    std::string typed, written;
  };
  // Each line shows one rule: angle brackets and ampersands become entities, newlines become <br
  // />, and a space becomes &nbsp; when it leads the text, follows another space, or ends a line.
  const Case cases[] = {
      {"<ym1>http://a/</y2>", "&lt;ym1&gt;http://a/&lt;/y2&gt;"},
      {"one\ntwo", "one<br />two"},
      {"a b", "a b"},
      {"a  b", "a &nbsp;b"},
      {" lead", "&nbsp;lead"},
      {"tail \nnext", "tail&nbsp;<br />next"},
      {"x&y", "x&amp;y"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeAsBlogEditor(c.typed), c.written) << c.typed;
}

TEST(RosterTest, ReadsHeroLines) {
  // The text opens with a UTF-8 byte order mark. It has comments, an indented comment, a blank
  // line and CR LF endings, and all of these must be passed by. A line with an empty key is
  // dropped.
  const std::vector<RosterHero> heroes = ParseRoster(
      "\xEF\xBB\xBF# comment\n\nAnnie | 黑暗之女 | 默认皮肤-哥特 | 法师\r\n  # indented comment\n"
      "Lone | 孤 |  | \n | no key | x | y\n");
  ASSERT_EQ(heroes.size(), 2u);
  EXPECT_EQ(heroes[0].key, "Annie");
  EXPECT_EQ(heroes[0].displayName, "黑暗之女");
  // The skins field is split on "-". The Lone line's empty skins field still gives one entry.
  EXPECT_EQ(heroes[0].skins, (std::vector<std::string>{"默认皮肤", "哥特"}));
  EXPECT_EQ(heroes[0].roles, "法师");
  EXPECT_EQ(heroes[1].skins.size(), 1u);
}

TEST(SandboxGameFolderTest, CliMakesTheFolderAndKeepsWhatIsThere) {
  const TempFolder temp;
  // The command prints the root folder it made and exits 0.
  const auto made = RunProgram({TALVANE_CLI, "demo", "game-folder", temp.host.string()});
  ASSERT_EQ(made.exitCode, 0);
  const std::filesystem::path root = temp.host / "英雄联盟";
  EXPECT_EQ(made.out, root.string() + "\n");
  const std::string gameRoot = FromHostPath(root);

  std::string stock;
  for (std::string_view line : kStockLines) stock += std::string(line) + "\r\n";
  EXPECT_EQ(ReadFileBytes(gameRoot + "\\Game\\ClientZips.txt"), stock);
  for (const char* folder : {"\\Game", "\\TCLS", "\\Cross", "\\LeagueClient"})
    EXPECT_TRUE(IsDirectory(gameRoot + folder)) << folder;
  // The launcher placed under TCLS must run and print the demo's greeting.
  const auto launcher = RunProgram({(root / "TCLS" / "Client.exe").string()});
  EXPECT_EQ(launcher.exitCode, 0);
  EXPECT_NE(launcher.out.find("Talvane demo"), std::string::npos);

  // A second run keeps the package list the program has written; --reset puts the stock list back.
  ASSERT_TRUE(WriteFileWhole(gameRoot + "\\Game\\ClientZips.txt", stock + "Logz\\he1.zip\r\n"));
  EXPECT_EQ(RunProgram({TALVANE_CLI, "demo", "game-folder", temp.host.string()}).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(gameRoot + "\\Game\\ClientZips.txt"), stock + "Logz\\he1.zip\r\n");
  EXPECT_EQ(RunProgram({TALVANE_CLI, "demo", "game-folder", temp.host.string(), "--reset"}).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(gameRoot + "\\Game\\ClientZips.txt"), stock);
}

TEST(SandboxGameFolderTest, CliSettingsPointEveryAddressAtTheSite) {
  const TempFolder programDir, games;
  // Points every address at port 8123 and sets up a game folder under the second temporary folder.
  ASSERT_EQ(RunProgram({TALVANE_CLI, "demo", "settings", "--port", "8123", "--program-dir", programDir.host.string(),
                        "--game-folder", games.host.string()})
                .exitCode,
            0);
  const Settings s = LoadSettings(programDir.program);
  const std::string base = "http://127.0.0.1:8123/";
  EXPECT_EQ(s.remotePage, base + std::string(kConfigPagePath));
  EXPECT_EQ(s.stockListPage, base + std::string(kStockPagePath));
  EXPECT_EQ(s.updatePage, base + std::string(kUpdatePagePath));
  EXPECT_EQ(s.productSite, base);
  EXPECT_EQ(s.skinPictureSite, base);
  EXPECT_EQ(s.itemShopPage, base + std::string(kItemShopPath));
  EXPECT_EQ(s.freeHeroScript, base + std::string(kFreeHeroScriptPath));
  // The game root is stored in lj.ini, in section lujin under key lujin, as a program-side path.
  const std::string gameRoot = ReadIniValue(programDir.program + "\\lj.ini", "lujin", "lujin").value_or("");
  EXPECT_EQ(gameRoot, FromHostPath(games.host / "英雄联盟"));
  EXPECT_TRUE(FileExists(gameRoot + "\\Game\\ClientZips.txt"));

  // Leaving out --port and --game-folder makes the settings command exit with code 2.
  EXPECT_EQ(RunProgram({TALVANE_CLI, "demo", "settings", "--program-dir", programDir.host.string()}).exitCode, 2);
}

}  // namespace
}  // namespace talvane::demo
