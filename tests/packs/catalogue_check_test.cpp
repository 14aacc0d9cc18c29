/*
 * Runs CheckCatalogue against a loopback HTTP server that serves previews, packs and a file host
 * page from an in-memory map, and checks which problem, if any, is reported for each record. A
 * section is written as [tag-!-count-!records-tag] and each record as
 * <n-name----preview====pack-n>, built by Record. The report counts the records checked and lists
 * problems with their kind, number and message, and only the start of each message is compared.
 * Packs are downloaded into the scratch folder, which must be empty once the check is done.
 */
#include "packs/catalogue_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/support/file_host_page.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pack_bytes.h"
#include "tests/support/temp_folder.h"
#include "text/encoding.h"

namespace talvane {
namespace {
using testing::ZipBytes;
namespace fs = std::filesystem;

// A publisher's site with previews, packs and a file host page, by path.
struct PublisherSite {
  PublisherSite() {
    // /login.zip is HTML padded past 60000 bytes, so it passes the size check and only the zip
    // check catches it.
    files = {
        {"/jpeg.jpg", "\xFF\xD8\xFF\xE0 picture"}, {"/png.jpg", "\x89PNG\r\n\x1A\n picture"},
        {"/html.jpg", "<html>404</html>"},         {"/pack.zip", ZipBytes(60000)},
        {"/small.zip", ZipBytes(52223)},           {"/login.zip", "<html>" + std::string(60000, ' ') + "</html>"},
        {"/nolink", "<p>nothing to download</p>"},
    };
    // The handler reads files when each request arrives, so entries added after Start are still
    // served.
    server.routes().Get(R"(/.*)", [this](const httplib::Request& q, httplib::Response& a) {
      const auto found = files.find(q.path);
      if (found == files.end()) {
        // Unknown paths answer 404, which the check reports as a preview or pack that cannot be
        // fetched.
        a.status = 404;
        return;
      }
      a.set_content(found->second, "application/octet-stream");
    });
    server.Start();
    // Before any request: the page names the server's own address, known once it listens.
    files["/host"] = testing::FileHostMainBlock(server.url("/pack.zip"), "V", "W");
  }
  std::string Url(const std::string& path) const { return server.url(path); }

  std::map<std::string, std::string> files;
  // Declared after files so it is destroyed first, and its handler never reads a map that is
  // already gone.
  testing::LoopbackServer server;
};

struct CatalogueCheck : ::testing::Test {
  PublisherSite site;
  TempFolder scratch;

  // Empty parts leave their separators in place: Record(1, "", "", "") gives "<1-------====-1>".
  std::string Record(int n, const std::string& name, const std::string& preview, const std::string& pack) {
    const std::string number = std::to_string(n);
    return "<" + number + "-" + name + "----" + preview + "====" + pack + "-" + number + ">";
  }
};

TEST_F(CatalogueCheck, NamesWhatIsWrongWithEachRecord) {
  const std::string jpeg = site.Url("/jpeg.jpg"), pack = site.Url("/pack.zip");
  struct Case {
    const char* what;
    std::string record;        // record 1 of a map section of count 1
    std::string problemStart;  // empty: no problem
  } cases[] = {
      {"a clean record", Record(1, "Map", jpeg, pack), ""},
      {"a PNG preview and a file host page", Record(1, "Map", site.Url("/png.jpg"), site.Url("/host")), ""},
      {"no name", Record(1, "", jpeg, pack), "no name"},
      {"no preview address", Record(1, "Map", "", pack), "no preview address"},
      {"a preview that is not there", Record(1, "Map", site.Url("/gone.jpg"), pack),
       "preview " + site.Url("/gone.jpg") + " cannot be fetched: "},
      {"a preview that is no picture", Record(1, "Map", site.Url("/html.jpg"), pack),
       "preview " + site.Url("/html.jpg") + " is neither a JPEG nor a PNG picture"},
      {"no pack address", Record(1, "Map", jpeg, ""), "no pack address"},
      {"a page without a link", Record(1, "Map", jpeg, site.Url("/nolink")),
       "pack page " + site.Url("/nolink") + " holds no download link"},
      {"a pack that is not there", Record(1, "Map", jpeg, site.Url("/gone.zip")),
       "pack " + site.Url("/gone.zip") + " does not download: "},
      {"a pack of 52223 bytes", Record(1, "Map", jpeg, site.Url("/small.zip")),
       "pack " + site.Url("/small.zip") + " is 50 KiB or less (52223 bytes)"},
      {"a page where the pack should be", Record(1, "Map", jpeg, site.Url("/login.zip")),
       "pack " + site.Url("/login.zip") + " is no zip archive"},
      {"an empty record", "<1--1>", "an empty record, or none of this number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each record is wrapped in a ditu section with a count of 1, so every case is checked as
    // record 1.
    const CatalogueCheckReport report = CheckCatalogue("[ditu-!-1-!" + c.record + "-ditu]", scratch.program);
    EXPECT_EQ(report.records, 1);
    if (c.problemStart.empty()) {
      EXPECT_TRUE(report.problems.empty()) << report.problems.front().what;
      continue;
    }
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].kind->sectionTag, "ditu");
    EXPECT_EQ(report.problems[0].n, 1);
    // Only the start is compared because fetch and download failures add a reason after the colon
    // that depends on the system.
    EXPECT_TRUE(report.problems[0].what.starts_with(c.problemStart)) << report.problems[0].what;
  }
  EXPECT_TRUE(fs::is_empty(scratch.host));  // every pack deleted after its test
}

// The ditu count of 3 with no record 2 reports record 2 as empty, and record 3 with every field
// empty gives three problems at once. A zzpf count of 9 with only record 1 checks one record, and
// a qita count of 0 checks none. Problems come in the kinds' own order, ditu before yanp, not in
// the order the sections appear in the text.
TEST_F(CatalogueCheck, ChecksEveryKindsListInOrder) {
  const std::string jpeg = site.Url("/jpeg.jpg"), pack = site.Url("/pack.zip");
  const std::string catalogue =
      "[yanp-!-1-!" + Record(1, "", jpeg, pack) + "-yanp]" +                           // ward skins: no name
      "[ditu-!-3-!" + Record(1, "M", jpeg, pack) + Record(3, "", "", "") + "-ditu]" +  // record 2 missing
      "[zzpf-!-9-!" + Record(1, "Annie[]Fox", jpeg, pack) + "-zzpf]" +                 // the count past its records
      "[qita-!-0-!" + Record(1, "", "", "") + "-qita]";                                // nothing listed
  const CatalogueCheckReport report = CheckCatalogue(catalogue, scratch.program);
  EXPECT_EQ(report.records, 5);  // zzpf 1, ditu 3, yanp 1
  const std::vector<std::string> expected = {
      "ditu 2: an empty record", "ditu 3: no name", "ditu 3: no preview address",
      "ditu 3: no pack address", "yanp 1: no name",
  };
  ASSERT_EQ(report.problems.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const CatalogueProblem& p = report.problems[i];
    // Each problem is formatted as "tag n: what" to compare against the expected lines.
    const std::string line = std::string(p.kind->sectionTag) + " " + std::to_string(p.n) + ": " + p.what;
    EXPECT_TRUE(line.starts_with(expected[i])) << line;
  }
}

}  // namespace
}  // namespace talvane
