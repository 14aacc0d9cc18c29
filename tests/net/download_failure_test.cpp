// A failed download says why: the core's result, the log line and talvane-cli's standard error all
// carry the reason, against a real server on 127.0.0.1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/cookie_jar.h"
#include "net/download.h"
#include "platform/files.h"
#include "platform/testing/http_transport.h"
#include "tests/support/log_folder.h"
#include "tests/support/loopback_server.h"
#include "tests/support/program_run.h"
#include "tests/support/system_words.h"
#include "tests/support/temp_folder.h"
#include "text/encoding.h"

namespace talvane {
namespace {

using testing::LoopbackServer;

// Stored as the vid cookie for the server in AStoredCookieValueNeverReachesTheLog; that test
// passes only if this exact text appears nowhere in the log afterwards.
constexpr std::string_view kCookieValue = "c00kie-value-never-logged";

// One loopback server with three routes and a temporary folder; Cases() gives the three failures
// that both the core test and the talvane-cli test walk through.
class DownloadFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& r = server_.routes();
    r.Get("/missing.zip", [](const httplib::Request&, httplib::Response& a) {
      a.status = 404;
      a.set_content("<html>no such pack</html>", "text/html");
    });
    // The provider writes 10000 bytes per call, so offsets 0 and 10000 are sent; at 20000 it
    // returns false, which ends the transfer short of the 60000 bytes announced.
    r.Get("/cut.zip", [this](const httplib::Request&, httplib::Response& a) {
      a.set_content_provider(payload_.size(), "application/zip",
                             [this](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset >= 20000) return false;  // the connection breaks off here
                               return sink.write(payload_.data() + offset, 10000);
                             });
    });
    // This route only serves the "no folder" case, so that failure comes from writing the file
    // rather than from the transfer.
    r.Get("/whole.zip",
          [this](const httplib::Request&, httplib::Response& a) { a.set_content(payload_, "application/zip"); });
    server_.Start();
  }

  struct Case {
    std::string name;
    std::string url;
    std::string target;
    // Each entry is a substring that must appear somewhere in the reason; the list is not the
    // whole reason.
    std::vector<std::string> reason;  // what the reason holds
  };
  std::vector<Case> Cases() const {
    return {
        {"status", server_.url("/missing.zip"), folder_.File("a.zip"), {"HTTP status 404"}},
        {"cut", server_.url("/cut.zip"), folder_.File("b.zip"), {"broken off after 20000 bytes"}},
        // Tests run as root, so the folder that cannot be written is one that is not there.
        {"no folder",
         server_.url("/whole.zip?token=abc"),
         folder_.File("gone") + "\\c.zip",
         {"cannot write ", "gone", "c.zip: " + testing::MissingFolderWords()}},
    };
  }

  LoopbackServer server_;
  TempFolder folder_;
  std::string payload_ = std::string(60000, 'p');
};

TEST_F(DownloadFailureTest, TheReasonReachesTheResultAndTheLog) {
  testing::LogFolder log;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Status result = DownloadToFile(c.url, c.target, nullptr);
    ASSERT_FALSE(result);
    for (const std::string& part : c.reason) {
      EXPECT_NE(result.reason().find(part), std::string::npos) << result.reason();
    }
    // The log must hold a line with the "download: " tag, "failed: " and the whole reason that the
    // result gave.
    EXPECT_TRUE(log.HasLineWith({"] download: ", "failed: ", result.reason()})) << log.Text();
    EXPECT_FALSE(FileExists(c.target));
  }
  // Checked once all cases have run: the query of the "no folder" URL must appear nowhere in the
  // log.
  EXPECT_EQ(log.Text().find("token=abc"), std::string::npos) << log.Text();
}

TEST_F(DownloadFailureTest, TalvaneCliPrintsTheReasonAndLogsIt) {
  testing::LogFolder log;  // the child inherits XDG_STATE_HOME
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const testing::ProgramResult run =
        testing::RunProgramWithErrors({TALVANE_CLI, "download", c.url, GbkToUtf8(c.target)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(GbkToUtf8(DownloadFailedMessage())), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("talvane-cli download: "), std::string::npos) << run.err;
    for (const std::string& part : c.reason) {
      EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
      // Log lines written by the child carry the "talvane-cli[" prefix, which tells them apart
      // from the test process's own lines.
      EXPECT_TRUE(log.HasLineWith({"talvane-cli[", "] download: ", part})) << log.Text();
    }
  }
}

TEST_F(DownloadFailureTest, AStoredCookieValueNeverReachesTheLog) {
  testing::LogFolder log;
  // The cookie expires at NowDateTime() + 1, so it is still stored during the three failing
  // requests below.
  ASSERT_TRUE(StoreCookie(server_.url("/"), "vid", std::string(kCookieValue), NowDateTime() + 1));
  ASSERT_FALSE(DownloadToFile(server_.url("/missing.zip"), folder_.File("a.zip"), nullptr));
  ASSERT_FALSE(DownloadToFile(server_.url("/cut.zip"), folder_.File("b.zip"), nullptr));
  ASSERT_FALSE(ResolveDownloadLink("http://127.0.0.1:1/page"));  // nobody listens on port 1
  // Requiring a non-empty log shows the requests really logged something, so the absence check
  // below means something.
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Text().find(kCookieValue), std::string::npos) << log.Text();
  // This overwrites the stored value with an empty one once the checks are done.
  StoreCookie(server_.url("/"), "vid", "");
}

TEST_F(DownloadFailureTest, AnUnreachableServerIsNoAnswer) {
  testing::LogFolder log;
  // Starting the server and then stopping it yields a local URL whose port has no listener.
  LoopbackServer gone;
  gone.Start();
  const std::string url = gone.url("/x.zip");
  gone.Stop();
  const Status result = DownloadToFile(url, folder_.File("x.zip"), nullptr);
  ASSERT_FALSE(result);
  // rfind with position 0 only matches at the start, so this requires the reason to begin with "no
  // answer".
  EXPECT_EQ(result.reason().rfind("no answer", 0), 0u) << result.reason();
  EXPECT_TRUE(log.HasLineWith({"] download: ", url, result.reason()})) << log.Text();
}

}  // namespace
}  // namespace talvane
