/*
 * Tests DownloadToFile, its progress and size helpers, and ResolveDownloadLink against a loopback
 * HTTP server whose routes serve a fixed-length body, a chunked one, a compressed one, one that
 * breaks off, one that stalls, and error pages. The route handlers read the DownloadTest members
 * payload_, encoding_ and cutOff_ when a request arrives, so a test changes what the server sends
 * by setting them before the request. The failure tests check that the per-fixture TempFolder
 * holds no target and no temporary file afterwards, and that a file already at the target keeps
 * its bytes. ResolveTest serves file host pages from pages_, plus a download route that answers
 * 403 unless both the vid and vid1 cookies are sent, so a download only succeeds after link
 * resolution has stored those cookies in the jar.
 */
#include "net/download.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>

#include "net/cookie_jar.h"
#include "platform/files.h"
#include "platform/http_transport.h"
#include "platform/testing/http_transport.h"
#include "tests/support/compressed.h"
#include "tests/support/file_host_page.h"
#include "tests/support/loopback_server.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {

namespace fs = std::filesystem;
using testing::FileHostMainBlock;
using testing::FileHostMirrorBlock;
using testing::FileHostSecondLayout;
using testing::LoopbackServer;

// The same seed always yields the same bytes, one from the low 8 bits of each draw, so a test can
// rebuild a payload by seed.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string bytes(n, '\0');
  for (char& b : bytes) b = static_cast<char>(gen() & 0xFF);
  return bytes;
}

// Each instance gets its own folder, named from the process id and a per-process counter, and the
// folder is removed with everything in it when the instance is destroyed.
class TempFolder {
 public:
  TempFolder()
      : path_(fs::temp_directory_path() /
              ("talvane-net-" + std::to_string(::getpid()) + "-" + std::to_string(++count_))) {
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Counts the direct entries only; a count of 0 shows that neither the target nor a temporary
  // beside it was left.
  size_t Entries() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(path_), fs::directory_iterator()));
  }

 private:
  static inline int count_ = 0;
  fs::path path_;
};

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& r = server_.routes();
    r.Get("/fixed", [this](const httplib::Request& q, httplib::Response& a) {
      // Keeps the header lines of the latest /fixed request for the header checks at the end of
      // StreamsTheBodyInChunksWithProgress.
      lastHeaders_ = testing::HeaderLines(q);
      a.set_content(payload_, "application/zip");
    });
    r.Get("/chunked", [this](const httplib::Request&, httplib::Response& a) {
      // No Content-Length is sent here, so the download sees a total of 0, as the chunked case
      // expects.
      a.set_chunked_content_provider("application/zip", [this](size_t offset, httplib::DataSink& sink) {
        if (offset >= payload_.size()) {
          sink.done();
          return true;
        }
        // For 100000 bytes this sends 14 pieces of 7000 and a last one of 2000, then done() on the
        // next call.
        const size_t n = std::min<size_t>(7000, payload_.size() - offset);
        return sink.write(payload_.data() + offset, n);
      });
    });
    r.Get("/encoded", [this](const httplib::Request&, httplib::Response& a) {
      // Both "deflate" and "bare deflate" send the deflate header; they differ only in the window
      // bits that Encoded() uses.
      a.set_header("Content-Encoding", encoding_ == "gzip" ? "gzip" : "deflate");
      std::string body = Encoded();
      // The Content-Length follows the trimmed body, so the connection ends normally even though
      // the encoded stream itself is incomplete.
      body.resize(body.size() - cutOff_);
      a.set_content(body, "application/zip");
    });
    r.Get("/dropped", [this](const httplib::Request&, httplib::Response& a) {
      a.set_content_provider(payload_.size(), "application/zip",
                             [this](size_t offset, size_t, httplib::DataSink& sink) {
                               // Each call writes 10000 bytes, so offsets 0, 10000 and 20000 are
                               // sent and the break comes after 30000 of the 100000 announced
                               // bytes.
                               if (offset >= 30000) return false;  // the connection breaks off here
                               return sink.write(payload_.data() + offset, 10000);
                             });
    });
    r.Get("/stalled", [this](const httplib::Request&, httplib::Response& a) {
      a.set_content_provider(payload_.size(), "application/zip",
                             [this](size_t offset, size_t, httplib::DataSink& sink) {
                               // After the first 20000 bytes, the next call waits up to 500 × 10
                               // ms = 5 s, or less if release_ is set, and then aborts.
                               if (offset > 0) {
                                 for (int i = 0; i < 500 && !release_; ++i)
                                   std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                 return false;
                               }
                               return sink.write(payload_.data(), 20000);
                             });
    });
    server_.Start();
  }
  void TearDown() override {
    // This lets a provider that is still waiting return at once, and the wait reset keeps the
    // short waits of GivesUpOnAStalledTransfer from reaching later tests.
    release_ = true;
    SetHttpWaits({});
  }

  LoopbackServer server_;
  TempFolder folder_;
  std::string payload_ = RandomBytes(100000, 7);
  std::string encoding_ = "gzip";  // or "deflate", or "bare deflate"
  // 0 serves the whole encoded body; AnEncodedBodyCutShortFails sets it to 40.
  size_t cutOff_ = 0;              // bytes left off the end of the encoded body
  std::string Encoded() const {
    // These are zlib window bits: 31 gives a gzip wrapper, 15 a zlib wrapper and -15 raw deflate.
    return testing::Compressed(payload_, encoding_ == "gzip" ? 31 : encoding_ == "deflate" ? 15 : -15, Z_BEST_SPEED);
  }
  std::string lastHeaders_;
  // Atomic because the test thread writes it in TearDown while a server thread reads it in the
  // stalled provider.
  std::atomic<bool> release_{false};
};

// The callback captures this, so the Progress must outlive the download that calls it.
struct Progress {
  std::vector<std::pair<std::int64_t, std::int64_t>> calls;
  DownloadProgress callback() {
    return [this](std::int64_t total, std::int64_t received) { calls.emplace_back(total, received); };
  }
};

// /fixed reports its Content-Length of 100000 as the total, and /chunked reports 0; in both cases
// received must rise strictly by at most kDownloadChunk per call and end at 100000.
TEST_F(DownloadTest, StreamsTheBodyInChunksWithProgress) {
  struct Case {
    std::string path;
    std::int64_t total;
  } cases[] = {{"/fixed", 100000}, {"/chunked", 0}};
  for (const auto& c : cases) {
    const std::string target = folder_.File("pack" + c.path.substr(1) + ".zip");
    Progress progress;
    ASSERT_TRUE(DownloadToFile(server_.url(c.path), target, progress.callback())) << c.path;
    EXPECT_EQ(ReadFileBytes(target), payload_) << c.path;
    ASSERT_FALSE(progress.calls.empty());
    std::int64_t before = 0;
    for (const auto& [total, received] : progress.calls) {
      EXPECT_EQ(total, c.total) << c.path;
      EXPECT_GT(received, before);
      EXPECT_LE(received - before, static_cast<std::int64_t>(kDownloadChunk));
      before = received;
    }
    EXPECT_EQ(before, 100000);
  }
  // The request carries the download headers, its User-Agent line in place of the agent.
  EXPECT_NE(lastHeaders_.find("Accept-Encoding: gzip, deflate\n"), std::string::npos) << lastHeaders_;
  EXPECT_NE(
      lastHeaders_.find("User-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)\n"),
      std::string::npos)
      << lastHeaders_;
  EXPECT_NE(lastHeaders_.find("Pragma: no-cache\n"), std::string::npos);
  EXPECT_NE(lastHeaders_.find("Accept-Language: zh-cn\n"), std::string::npos);
}

TEST_F(DownloadTest, DecodesAContentEncoding) {
  // A body that packs well, so that the file gets many more bytes than the line carries.
  std::string text;
  // This builds short, highly repetitive lines until the text reaches 400000 bytes, so its encoded
  // form is far smaller than the file.
  for (int i = 0; text.size() < 400000; ++i) text += "Logz\\he" + std::to_string(i % 97) + ".zip\r\n";
  // The initializer list holds copies, so reassigning payload_ inside the loop does not change the
  // value being iterated.
  for (const std::string& payload : {payload_, text}) {
    payload_ = payload;
    for (const char* encoding : {"gzip", "deflate", "bare deflate"}) {
      SCOPED_TRACE(std::string(encoding) + ", " + std::to_string(payload.size()) + " bytes");
      encoding_ = encoding;
      const std::string target = folder_.File(std::string(encoding) + ".zip");
      Progress progress;
      ASSERT_TRUE(DownloadToFile(server_.url("/encoded"), target, progress.callback()));
      EXPECT_EQ(ReadFileBytes(target), payload_);
      // Progress runs against the Content-Length, which counts the encoded body: it ends at 100%.
      const auto sent = static_cast<std::int64_t>(Encoded().size());
      ASSERT_FALSE(progress.calls.empty());
      std::int64_t before = 0;
      for (const auto& [total, received] : progress.calls) {
        // The total is the encoded size rather than the payload size, and received may repeat,
        // hence the check is >= rather than >.
        EXPECT_EQ(total, sent);
        EXPECT_GE(received, before);
        before = received;
      }
      EXPECT_EQ(before, sent);
      EXPECT_EQ(DownloadPercent(progress.calls.back().first, before), 100);
    }
  }
}

// The connection ends properly, yet the encoded stream stops short: the pack would be cut off.
TEST_F(DownloadTest, AnEncodedBodyCutShortFails) {
  // The same target name is reused for each encoding; the folder must stay empty after every
  // attempt.
  cutOff_ = 40;
  for (const char* encoding : {"gzip", "deflate"}) {
    encoding_ = encoding;
    const std::string target = folder_.File("cut.zip");
    EXPECT_FALSE(DownloadToFile(server_.url("/encoded"), target, nullptr)) << encoding;
    EXPECT_EQ(folder_.Entries(), 0u) << encoding;
  }
}

TEST_F(DownloadTest, AnErrorAnswerIsNoPack) {
  // The refusal pages of a file host can be larger than the smallest pack.
  const std::string page = "<html>" + std::string(60000, ' ') + "</html>";
  for (int status : {403, 404, 500}) {
    // These routes are added after Start(); the handler captures status and page by copy.
    server_.routes().Get("/refused" + std::to_string(status), [=](const httplib::Request&, httplib::Response& a) {
      a.status = status;
      a.set_content(page, "text/html");
    });
  }
  for (int status : {403, 404, 500}) {
    const std::string target = folder_.File("refused.zip");
    EXPECT_FALSE(DownloadToFile(server_.url("/refused" + std::to_string(status)), target, nullptr)) << status;
    EXPECT_EQ(folder_.Entries(), 0u) << status;
  }
  // A pack already at the target stays.
  const std::string target = folder_.File("kept.zip");
  ASSERT_TRUE(WriteFileWhole(target, "earlier pack"));
  EXPECT_FALSE(DownloadToFile(server_.url("/refused403"), target, nullptr));
  EXPECT_EQ(ReadFileBytes(target), "earlier pack");
}

TEST_F(DownloadTest, LeavesNoPartialFileWhenTheTransferBreaks) {
  const std::string target = folder_.File("broken.zip");
  Progress progress;
  EXPECT_FALSE(DownloadToFile(server_.url("/dropped"), target, progress.callback()));
  EXPECT_FALSE(FileExists(target));
  EXPECT_EQ(folder_.Entries(), 0u);  // nor a temporary beside it
  // Progress was reported before the break, so the failure comes after bytes were already
  // received.
  EXPECT_FALSE(progress.calls.empty());

  // A file that was there before the failed download stays as it was.
  ASSERT_TRUE(WriteFileWhole(target, "earlier pack"));
  EXPECT_FALSE(DownloadToFile(server_.url("/dropped"), target, nullptr));
  EXPECT_EQ(ReadFileBytes(target), "earlier pack");
}

TEST_F(DownloadTest, GivesUpOnAStalledTransfer) {
  // The server stalls for up to 5 s after its first 20000 bytes; the 4 s bound below passes only
  // if the waits set here end the transfer before the stall does.
  SetHttpWaits({std::chrono::milliseconds(5000), std::chrono::milliseconds(300)});
  const std::string target = folder_.File("stalled.zip");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(DownloadToFile(server_.url("/stalled"), target, nullptr));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_FALSE(FileExists(target));
}

// Covers three failures: a server that was started and then stopped so nothing listens on its
// port, a target in a subfolder that does not exist, and an empty URL.
TEST_F(DownloadTest, FailsWithoutServerOrFolder) {
  LoopbackServer gone;
  gone.Start();
  const std::string url = gone.url("/fixed");
  gone.Stop();
  EXPECT_FALSE(DownloadToFile(url, folder_.File("none.zip"), nullptr));
  EXPECT_FALSE(DownloadToFile(server_.url("/fixed"), folder_.File("missing/folder.zip"), nullptr));
  EXPECT_FALSE(DownloadToFile("", folder_.File("empty.zip"), nullptr));
  EXPECT_EQ(folder_.Entries(), 0u);
}

TEST_F(DownloadTest, SizeTestAtTheSmallestPack) {
  struct Case {
    size_t size;
    bool accepted;
  } cases[] = {{52223, false}, {52224, true}};
  for (const auto& c : cases) {
    payload_ = RandomBytes(c.size, 3);
    const std::string target = folder_.File(std::to_string(c.size) + ".zip");
    ASSERT_TRUE(DownloadToFile(server_.url("/fixed"), target, nullptr));
    EXPECT_EQ(FileSize(target), static_cast<std::int64_t>(c.size));
    EXPECT_EQ(PackSizeAccepted(FileSize(target)), c.accepted) << c.size;
  }
}

// Sizes are in MB of 1048576 bytes, rounded to two decimals: 1572864 gives 1.5 and 1027604 gives
// 0.98. The percent is truncated, so 131072 of 4194304 is 3.125%, shown as 3. A total of 0 gives
// 0%.
TEST(DownloadProgressText, ShowsMegabytesAndPercent) {
  struct Case {
    std::int64_t total, received;
    std::string text;
  } cases[] = {
      {3145728, 1572864, "1.5MB/3MB    已下载：50%"},      {0, 1027604, "0.98MB/0MB    已下载：0%"},
      {1048576 * 4, 131072, "0.13MB/4MB    已下载：3%"},  // 0.125 rounds up
      {1310720, 1310720, "1.25MB/1.25MB    已下载：100%"}, {100, 0, "0MB/0MB    已下载：0%"},
  };
  // DownloadProgressText returns GBK, so it is converted before being compared with the UTF-8
  // literals.
  for (const auto& c : cases) EXPECT_EQ(GbkToUtf8(DownloadProgressText(c.total, c.received)), c.text);
}

// File host pages: the link and the two cookies are read from the page's blocks.
class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The page name captured from the path selects the text in pages_; the text is stored as UTF-8
    // and sent as GBK.
    server_.routes().Get(R"(/page/(\w+))", [this](const httplib::Request& q, httplib::Response& a) {
      a.set_content(Utf8ToGbk(pages_[q.matches[1]]), "text/html");
    });
    server_.routes().Get("/files/good.zip", [this](const httplib::Request& q, httplib::Response& a) {
      const std::string cookie = q.get_header_value("Cookie");
      // Both cookie pairs must be present, otherwise the route answers 403; with both, it sends
      // 60000 bytes from seed 9.
      if (cookie.find("vid=V1") == std::string::npos || cookie.find("vid1=W1") == std::string::npos) {
        a.status = 403;
        a.set_content("no cookies", "text/plain");
        return;
      }
      a.set_content(RandomBytes(60000, 9), "application/zip");
    });
    server_.Start();
  }

  LoopbackServer server_;
  // Filled by each test before it requests a page.
  std::map<std::string, std::string> pages_;
};

TEST_F(ResolveTest, ReadsTheLinkAndCookiesOfEachLayout) {
  const std::string files = server_.url("/files/");
  struct Case {
    std::string name, page, link, vid, vid1;
  } cases[] = {
      {"main", "<p>x</p>" + FileHostMainBlock(files + "good.zip", "V1", "W1"), files + "good.zip", "V1", "W1"},
      {"mirror1", FileHostMirrorBlock(1, files + "m1.zip", "a", "b"), files + "m1.zip", "a", "b"},
      {"mirror2", FileHostMirrorBlock(2, files + "m2.zip", "c", "d"), files + "m2.zip", "c", "d"},
      {"mirror3", FileHostMirrorBlock(3, files + "m3.zip", "e", "f"), files + "m3.zip", "e", "f"},
      {"twomirrors",
       FileHostMirrorBlock(3, files + "m3.zip", "e", "f") + FileHostMirrorBlock(2, files + "m2.zip", "c", "d"),
       files + "m2.zip", "c", "d"},
      // The main block's cookie script but no link: the mirror's values replace its own, empty too.
      {"nohref",
       "<table id=\"downTb\"><a onclick='setCookie(\"vid\", \"X\", 1*60*60*1000);setCookie(\"vid1\", \"Y\", "
       "1*60*60*1000);'>Click here to download ( Recommend )</a></table>" +
           FileHostMirrorBlock(1, files + "m1.zip", "", ""),
       files + "m1.zip", "", ""},
      {"second", FileHostSecondLayout(files + "alt.zip", "g", "h"), files + "alt.zip", "g", "h"},
      {"spaces",
       FileHostMainBlock("http:// 127.0.0.1:" + std::to_string(server_.port()) + "/files/go od\xE3\x80\x80.zip", "V",
                         "W"),
       files + "good.zip", "V", "W"},
      {"bare", "<p>see <a href=\"" + files + "plain.zip\">here</a></p>", files + "plain.zip", "", ""},
      {"nolink", "<p>nothing to download</p>", "http://", "", ""},
  };
  for (const auto& c : cases) {
    pages_[c.name] = c.page;
    const std::string pageUrl = server_.url("/page/" + c.name);
    // Cookies of an earlier page must give way, also to empty values.
    StoreCookie(pageUrl, "vid", "stale");
    EXPECT_EQ(ResolveDownloadLink(pageUrl), c.link) << c.name;
    // Only non-empty values are expected, so an empty value on the page must remove the stale vid
    // stored just above.
    std::vector<std::string> expected;
    if (!c.vid.empty()) expected.push_back("vid=" + c.vid);
    if (!c.vid1.empty()) expected.push_back("vid1=" + c.vid1);
    std::vector<std::string> stored;
    // Only the vid and vid1 pairs are compared, and both lists are sorted, so the order in which
    // the jar returns them does not matter.
    for (const std::string& pair : CookiesForUrl(pageUrl)) {
      if (pair.starts_with("vid=") || pair.starts_with("vid1=")) stored.push_back(pair);
    }
    std::sort(stored.begin(), stored.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected) << c.name;
  }
}

// An address ending in .zip comes back unchanged and stores no vid cookie, so a direct download is
// refused. Resolving the main page stores V1 and W1, after which the same download succeeds with
// all 60000 bytes.
TEST_F(ResolveTest, AZipAddressIsTheLinkItselfAndTheCookiesOpenTheDownload) {
  StoreCookie(server_.url("/"), "vid", "");
  StoreCookie(server_.url("/"), "vid1", "");
  const std::string direct = server_.url("/page/none.zip");
  EXPECT_EQ(ResolveDownloadLink(direct), direct);
  for (const std::string& pair : CookiesForUrl(direct)) EXPECT_FALSE(pair.starts_with("vid")) << pair;

  TempFolder folder;
  const std::string target = folder.File("good.zip");
  EXPECT_FALSE(DownloadToFile(server_.url("/files/good.zip"), target, nullptr));  // the host refuses
  EXPECT_FALSE(FileExists(target));

  pages_["main"] = FileHostMainBlock(server_.url("/files/good.zip"), "V1", "W1");
  // value_or("") makes a failed resolve produce an empty link, which the download below then
  // rejects.
  const std::string link = ResolveDownloadLink(server_.url("/page/main")).value_or("");
  EXPECT_TRUE(DownloadToFile(link, target, nullptr));
  EXPECT_EQ(FileSize(target), 60000);
}

}  // namespace
}  // namespace talvane
