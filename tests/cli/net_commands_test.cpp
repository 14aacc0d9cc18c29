// talvane-cli's HTTP commands against a loopback site: what they print, the exit code, the cause on
// standard error and the files they leave. The site's file host serves its pack only with the two
// cookies its page sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "net/download.h"
#include "net/http_request.h"
#include "platform/files.h"
#include "tests/support/file_host_page.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pack_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"
#include "text/encoding.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;
using testing::ProgramResult;

// Sixty thousand bytes of zip from ZipBytes, served by both pack routes; the download tests
// compare the saved file with these bytes whole, so a cut or altered body fails.
const std::string kPack = testing::ZipBytes(60000);

// Each test gets a fresh loopback site and an empty folder. SetUp registers every route first and
// starts the site last, so all routes exist before any command runs.
struct NetCommands : ::testing::Test {
  testing::LoopbackServer site;
  TempFolder folder;

  void SetUp() override {
    // Each route answers one situation a command can meet: a plain answer, an error status, a
    // download page in main or mirror layout, a page without a link, or the file host itself.
    auto& r = site.routes();
    r.Get("/text", [](const httplib::Request&, httplib::Response& a) { a.set_content("hello", "text/plain"); });
    r.Get("/missing", [](const httplib::Request&, httplib::Response& a) {
      a.status = 404;
      a.set_content("no such page", "text/plain");
    });
    r.Get("/broken", [](const httplib::Request&, httplib::Response& a) {
      a.status = 500;
      a.set_content("broken", "text/plain");
    });
    // The handler captures this and builds the link at request time with site.url, so the link
    // names the running site. "V1" and "W1" are the cookie values the page sets, the ones the
    // /host/pack.zip route demands.
    r.Get("/page/main", [this](const httplib::Request&, httplib::Response& a) {
      a.set_content(testing::FileHostMainBlock(site.url("/host/pack.zip"), "V1", "W1"), "text/html");
    });
    r.Get("/page/mirror", [this](const httplib::Request&, httplib::Response& a) {
      // The mirror's caption is Chinese: the page says it is UTF-8, as the file host's pages do.
      a.set_content(testing::FileHostMirrorBlock(2, site.url("/host/pack.zip"), "V1", "W1"),
                    "text/html; charset=utf-8");
    });
    r.Get("/page/bare", [](const httplib::Request&, httplib::Response& a) {
      a.set_content("<html><p>This file was removed.</p></html>", "text/html");
    });
    r.Get("/page/gone", [](const httplib::Request&, httplib::Response& a) {
      a.status = 404;
      a.set_content("<html>not found</html>", "text/html");
    });
    // An error page laid out like a download page: the status, not the layout, says what it is.
    r.Get("/page/gone-with-link", [this](const httplib::Request&, httplib::Response& a) {
      // The body is a complete download block pointing at a pack that needs no cookies, so the
      // test fails unless resolve and download judge the page by its 404 and ignore the link.
      a.status = 404;
      a.set_content(testing::FileHostMainBlock(site.url("/open/pack.zip"), "V1", "W1"), "text/html");
    });
    // The file host: the pack only for a request that carries both of its page's cookies.
    r.Get("/host/pack.zip", [](const httplib::Request& q, httplib::Response& a) {
      // Both cookies only need to appear somewhere in the one Cookie header. Their order and any
      // other cookies beside them do not matter.
      const std::string cookie = q.get_header_value("Cookie");
      if (cookie.find("vid=V1") == std::string::npos || cookie.find("vid1=W1") == std::string::npos) {
        // A 403 with an HTML body, not the zip: a download that skipped the page gets no pack. The
        // failure case expects "HTTP status 403" as its cause.
        a.status = 403;
        a.set_content("<html>no cookies, no pack</html>", "text/html");
        return;
      }
      a.set_content(kPack, "application/zip");
    });
    // The same pack with no cookie check, standing for a direct zip address that needs no page.
    r.Get("/open/pack.zip",
          [](const httplib::Request&, httplib::Response& a) { a.set_content(kPack, "application/zip"); });
    site.Start();
  }

  // An address on 127.0.0.1 where nothing listens.
  static std::string Unreachable(const std::string& path) {
    // Started only so it holds a loopback port, then stopped once its URL is taken. The URL then
    // names a port where nothing answers.
    testing::LoopbackServer gone;
    gone.Start();
    const std::string url = gone.url(path);
    gone.Stop();
    return url;
  }

  static ProgramResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), TALVANE_CLI);
    return testing::RunProgramWithErrors(args);
  }
};

// True when part occurs anywhere in text. Used for standard error, which may carry more lines than
// the one checked.
bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The part of a reason that is the same in every process: the transport's wording goes on with
// ports and timings.
std::string SteadyPart(const std::string& reason) { return reason.substr(0, reason.find_first_of("0123456789")); }

// Without --json, a 4xx or 5xx status is a failure with exit 1. With --json, the status goes into
// the JSON and the exit is 0. A request that gets no answer at all is exit 1 either way.
TEST_F(NetCommands, FetchExitsOneOnAnErrorStatusUnlessTheJsonReportsIt) {
  struct Case {
    const char* what;
    std::string path;
    bool asJson;
    int exitCode;
    std::string err;  // what standard error holds; empty: standard error is empty
    int status;       // the JSON's status, with --json
  } cases[] = {
      {"an answer", "/text", false, 0, "", 0},
      {"a missing page", "/missing", false, 1, " answered with HTTP status 404", 0},
      {"a server error", "/broken", false, 1, " answered with HTTP status 500", 0},
      {"a missing page, as JSON", "/missing", true, 0, "", 404},
      {"an answer, as JSON", "/text", true, 0, "", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"fetch", site.url(c.path)};
    if (c.asJson) args.push_back("--json");
    const ProgramResult run = Cli(args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // An empty expected text means standard error must be empty, not just lack some message.
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      // The cause reads "talvane-cli fetch: ", then the URL, then the case's text, e.g.
      // ".../missing answered with HTTP status 404".
      EXPECT_TRUE(Holds(run.err, "talvane-cli fetch: " + site.url(c.path) + c.err)) << run.err;
    }
    // The plain-form cases end here: only the JSON form is parsed for its status and raw headers.
    if (!c.asJson) continue;
    const json out = json::parse(run.out, nullptr, false);
    ASSERT_FALSE(out.is_discarded()) << run.out;
    EXPECT_EQ(out["status"], c.status);
    // The raw headers must begin with the status line the server sent, so "/missing" must show
    // "HTTP/1.1 404".
    EXPECT_TRUE(Holds(out["rawHeaders"].get<std::string>(), "HTTP/1.1 " + std::to_string(c.status)));
  }

  // No answer at all: exit 1 with the request's own reason, and the JSON has no status.
  const std::string nobody = Unreachable("/text");
  // The same request made in this process gives the reason the CLI should pass on. SteadyPart
  // keeps only the text before the first digit, because ports and timings differ between runs.
  const Result<std::string> direct = HttpRequest(nobody);
  ASSERT_FALSE(direct);
  for (const bool asJson : {false, true}) {
    SCOPED_TRACE(asJson ? "no answer, as JSON" : "no answer");
    std::vector<std::string> args = {"fetch", nobody};
    if (asJson) args.push_back("--json");
    const ProgramResult run = Cli(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Holds(run.err, "talvane-cli fetch: " + SteadyPart(direct.reason()))) << run.err;
    if (asJson) {
      // Exit 1 even with --json. The JSON is still printed, and its status is null because no
      // answer came.
      EXPECT_TRUE(json::parse(run.out, nullptr, false)["status"].is_null()) << run.out;
    }
  }
}

// Every case is run twice, once with --json and once plain. A page without a link still prints
// what it did find, even though the exit code is 1.
TEST_F(NetCommands, ResolveExitsOneWhenThePageGivesNoLinkAndStillPrintsWhatItFound) {
  struct Case {
    const char* what;
    std::string url;
    int exitCode;
    std::string link, vid, vid1;
    std::string err;
  } cases[] = {
      {"the main block", site.url("/page/main"), 0, site.url("/host/pack.zip"), "V1", "W1", ""},
      {"a mirror", site.url("/page/mirror"), 0, site.url("/host/pack.zip"), "V1", "W1", ""},
      {"a zip address", site.url("/open/pack.zip"), 0, site.url("/open/pack.zip"), "", "", ""},
      {"a page without a link", site.url("/page/bare"), 1, "http://", "", "",
       "talvane-cli resolve: the page " + site.url("/page/bare") + " holds no download link"},
      {"an error page", site.url("/page/gone"), 1, "", "", "",
       "talvane-cli resolve: no download page: the file host answered 404 Not Found"},
      {"an error page that holds a link", site.url("/page/gone-with-link"), 1, "", "", "",
       "talvane-cli resolve: no download page: the file host answered 404 Not Found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramResult run = Cli({"resolve", c.url, "--json"});
    EXPECT_EQ(run.exitCode, c.exitCode);
    const json out = json::parse(run.out, nullptr, false);
    ASSERT_FALSE(out.is_discarded()) << run.out;
    EXPECT_EQ(out["link"], c.link);
    EXPECT_EQ(out["vid"], c.vid);
    EXPECT_EQ(out["vid1"], c.vid1);
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_TRUE(Holds(run.err, c.err)) << run.err;
    }
    // The plain form prints the same link line.
    const ProgramResult plain = Cli({"resolve", c.url});
    EXPECT_EQ(plain.exitCode, c.exitCode);
    // The plain form starts with three lines: the link, "vid=" and "vid1=". For the zip address
    // the last two have nothing after "=".
    EXPECT_TRUE(plain.out.starts_with(c.link + "\nvid=" + c.vid + "\nvid1=" + c.vid1 + "\n")) << plain.out;
  }

  // A page that cannot be had at all: the core's reason.
  const std::string nobody = Unreachable("/page/main");
  // The in-process resolver gives the expected reason for the unreachable page, compared again
  // only up to its first digit.
  const Result<std::string> direct = ResolveDownloadLink(nobody);
  ASSERT_FALSE(direct);
  const ProgramResult run = Cli({"resolve", nobody});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Holds(run.err, "talvane-cli resolve: " + SteadyPart(direct.reason()))) << run.err;
}

// Each case saves to the same target, which is removed first so a pack left by the previous case
// cannot pass. The main and mirror pages lead to /host/pack.zip, which serves only when the
// cookies from the page are sent.
TEST_F(NetCommands, DownloadResolvesAPackPageAndUsesItsCookiesInTheSameProcess) {
  struct Case {
    const char* what;
    std::string url;
  } cases[] = {
      {"the main block", site.url("/page/main")},
      {"a mirror", site.url("/page/mirror")},
      {"a zip address", site.url("/open/pack.zip")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = folder.host / "pack.zip";
    fs::remove(target);
    const ProgramResult run = Cli({"download", c.url, target.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The whole file must equal kPack byte for byte; a size check alone would not catch a
    // corrupted body.
    EXPECT_TRUE(ReadFileBytes(FromHostPath(target)) == kPack) << "the pack did not arrive whole";
  }
}

TEST_F(NetCommands, DownloadFailuresExitOneWithTheCauseAndWriteNothing) {
  const std::string nobody = Unreachable("/page/main");
  // The expected cause for the unreachable page comes from resolving it in this process, cut by
  // SteadyPart.
  const Result<std::string> unreachablePage = ResolveDownloadLink(nobody);
  ASSERT_FALSE(unreachablePage);
  struct Case {
    const char* what;
    std::string url;
    // Targets are built by folder.File in GBK and converted to UTF-8 only for the command line,
    // while FileExists checks them unconverted.
    std::string target;  // a program path
    std::string cause;
  } cases[] = {
      {"a page without a link", site.url("/page/bare"), folder.File("a.zip"),
       "the page " + site.url("/page/bare") + " holds no download link"},
      {"an error page", site.url("/page/gone"), folder.File("b.zip"),
       site.url("/page/gone") + ": no download page: the file host answered 404 Not Found"},
      {"an error page that holds a link", site.url("/page/gone-with-link"), folder.File("g.zip"),
       site.url("/page/gone-with-link") + ": no download page: the file host answered 404 Not Found"},
      {"a server error instead of the page", site.url("/broken"), folder.File("h.zip"),
       site.url("/broken") + ": no download page: the file host answered 500 Internal Server Error"},
      {"a page that cannot be had", nobody, folder.File("c.zip"), nobody + ": " + SteadyPart(unreachablePage.reason())},
      // Straight to the file host, the cookies of its page are missing.
      {"the file host without its page", site.url("/host/pack.zip"), folder.File("d.zip"), "HTTP status 403"},
      {"a missing pack", site.url("/missing.zip"), folder.File("e.zip"), "HTTP status 404"},
      {"a folder that is not there", site.url("/page/main"), folder.File("gone") + "\\f.zip",
       "cannot write " + (folder.host / "gone" / "f.zip").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramResult run = Cli({"download", c.url, GbkToUtf8(c.target)});
    EXPECT_EQ(run.exitCode, 1);
    // Every failure carries three things: the player's download-failed message (GBK, converted to
    // compare), the command's prefix, and the case's own cause.
    EXPECT_TRUE(Holds(run.err, GbkToUtf8(DownloadFailedMessage()))) << run.err;
    EXPECT_TRUE(Holds(run.err, "talvane-cli download: ")) << run.err;
    EXPECT_TRUE(Holds(run.err, c.cause)) << run.err;
    // Nothing may be left at the target after a failure, not even a partial file.
    EXPECT_FALSE(FileExists(c.target));
  }
  // After all the cases the folder must still be empty, so no temporary or partial file was left
  // under any name.
  EXPECT_TRUE(fs::is_empty(folder.host));
}

}  // namespace
}  // namespace talvane
