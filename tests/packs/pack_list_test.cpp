/*
 * These tests cover how a pack list item is loaded. LoadPackListItem reads the name of record n
 * from a catalogue section by the kind's field rules and puts its preview in the kind's preview
 * folder under the program folder. It uses a cached file when that file holds a picture, and
 * otherwise asks for the picture through the PreviewFetch callback. A failed fetch writes nothing
 * as the preview but leaves a note beside it, which holds off new requests until
 * kFailedPictureRetry has passed. The time is passed in explicitly, so the tests move through the
 * hold-off without waiting, and PreviewSite counts each request it answers.
 */
#include "packs/pack_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>

#include "net/picture_cache.h"
#include "platform/files.h"
#include "platform/http_get.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

const ResourceKind& Kind(std::string_view tag) { return *ResourceKindByTag(tag); }

// Begins with the well-known JPEG start-of-image bytes, so a cached copy reads as a picture.
const std::string kJpeg = "\xFF\xD8\xFF\xE0 jpeg";

// A preview site on 127.0.0.1 that counts the requests it answers: "/pN.jpg" is a picture,
// "/missing.jpg" a 404, "/empty.jpg" an empty answer, "/page.jpg" an error page sent with 200.
struct PreviewSite {
  PreviewSite() {
    // Each picture body ends with its name, for example "of p1", so a test can tell which address
    // was fetched.
    server.routes().Get(R"(/(p\d+)\.jpg)", [this](const httplib::Request& q, httplib::Response& a) {
      ++requests;
      a.set_content(kJpeg + " of " + std::string(q.matches[1]), "image/jpeg");
    });
    server.routes().Get("/missing.jpg", [this](const httplib::Request&, httplib::Response& a) {
      ++requests;
      a.status = 404;
      a.set_content("<html>404 Not Found</html>", "text/html");
    });
    server.routes().Get("/empty.jpg", [this](const httplib::Request&, httplib::Response& a) {
      ++requests;
      a.set_content("", "image/jpeg");
    });
    server.routes().Get("/page.jpg", [this](const httplib::Request&, httplib::Response& a) {
      ++requests;
      a.set_content("<html><body>The site is being updated</body></html>", "text/html");
    });
    server.Start();
  }
  // A failed request, an empty optional, becomes an empty string, the same as an empty answer.
  PreviewFetch Fetch() const {
    return [](std::string_view url, std::stop_token stop) { return HttpGetBytes(url, stop).value_or(std::string()); };
  }

  testing::LoopbackServer server;
  std::atomic<int> requests{0};
};

struct PackList : ::testing::Test {
  TempFolder program;
  PreviewSite site;
  std::string section;
  // Fixed once, so every time a test uses is an offset from the same instant.
  const std::chrono::system_clock::time_point now = std::chrono::system_clock::now();

  void SetUp() override {
    // Records 1 to 4 point at the picture, the 404, the empty answer and the error page, in that
    // order; record 5 is absent on purpose.
    section = "!-5-!<1-One----" + site.server.url("/p1.jpg") + "====http://h/1.zip-1>\r\n" + "<2-Two----" +
              site.server.url("/missing.jpg") + "====http://h/2.zip-2>\r\n" + "<3-Three----" +
              site.server.url("/empty.jpg") + "====http://h/3.zip-3>\r\n" + "<4-Four----" +
              site.server.url("/page.jpg") + "====http://h/4.zip-4>\r\n";  // no record 5
    // The ditu preview folder must exist before a preview can be written into it.
    EnsurePreviewFolder(program.program, Kind("ditu"));
  }
  PackListItem Load(int n, std::stop_token stop = {}) { return LoadAt(n, now, stop); }
  // A fresh CatalogueIndex is built from `section` on every call.
  PackListItem LoadAt(int n, std::chrono::system_clock::time_point at, std::stop_token stop = {}) {
    const CatalogueIndex index(section);
    return LoadPackListItem(index, Kind("ditu"), n, program.program, site.Fetch(), stop, at);
  }
};

TEST_F(PackList, AMissingPreviewIsFetchedOnceAndCached) {
  const PackListItem first = Load(1);
  EXPECT_EQ(first.n, 1);
  EXPECT_EQ(first.name, "One");
  EXPECT_TRUE(first.fetched);
  EXPECT_EQ(first.previewBytes, kJpeg + " of p1");
  EXPECT_EQ(first.previewPath, program.program + "\\ditu\\1.jpg");
  EXPECT_EQ(ReadFileBytes(first.previewPath), kJpeg + " of p1");
  EXPECT_EQ(site.requests, 1);

  // A year later the cached preview is still used, so a good preview never expires.
  const PackListItem again = LoadAt(1, now + std::chrono::hours(24 * 365));
  EXPECT_FALSE(again.fetched);
  EXPECT_EQ(again.previewBytes, kJpeg + " of p1");
  EXPECT_EQ(site.requests, 1);  // from the cache, no request
}

// A 404, an empty answer and an HTML page sent with 200 all count as failures, and none of them is
// written as the preview.
TEST_F(PackList, AFailedFetchWritesNoPreviewAndIsAskedAgainOnlyAfterTheHoldOff) {
  struct Case {
    const char* what;
    int n;
    std::string expectedName;
  } cases[] = {{"a 404", 2, "Two"}, {"an empty answer", 3, "Three"}, {"an error page with status 200", 4, "Four"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = site.requests;
    const PackListItem item = Load(c.n);
    EXPECT_EQ(item.name, c.expectedName);
    EXPECT_FALSE(item.fetched);
    EXPECT_TRUE(item.previewBytes.empty());
    EXPECT_FALSE(FileExists(item.previewPath)) << "nothing written as the preview";
    EXPECT_TRUE(FileExists(FailedPictureNotePath(item.previewPath)));
    EXPECT_EQ(site.requests, before + 1);

    // Every visit of the page within the hold-off: no request.
    for (int visit = 0; visit < 3; ++visit)
      EXPECT_TRUE(LoadAt(c.n, now + std::chrono::hours(visit * 2)).previewBytes.empty());
    EXPECT_EQ(site.requests, before + 1);
    // After it: one request.
    EXPECT_FALSE(LoadAt(c.n, now + kFailedPictureRetry).fetched);
    EXPECT_EQ(site.requests, before + 2);
    EXPECT_FALSE(FileExists(item.previewPath));
  }
}

TEST_F(PackList, ARecordWithoutAPreviewAddressAsksNothing) {
  const PackListItem item = Load(5);
  EXPECT_EQ(item.name, "");
  EXPECT_TRUE(item.previewBytes.empty());
  EXPECT_FALSE(FileExists(item.previewPath));
  EXPECT_EQ(site.requests, 0);
}

// A cached JPEG or PNG is shown as it is, even when the record now names another pack; an empty or
// HTML file is fetched again and overwritten.
TEST_F(PackList, ACachedPictureIsUsedAsItIsAndACachedFileOfNoPictureIsFetchedAgain) {
  struct Case {
    const char* what;
    std::string cached;
    bool fetched;
  } cases[] = {{"the old picture of a record that now names another pack", kJpeg + " of an older pack", false},
               {"a PNG picture", "\x89PNG\r\n\x1A\n png", false},
               {"an empty file an earlier version kept for a failed fetch", "", true},
               {"an error page an earlier version kept", "<html>404</html>", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileWhole(PreviewPath(program.program, Kind("ditu"), 1), c.cached));
    const int before = site.requests;
    const PackListItem item = Load(1);
    EXPECT_EQ(item.fetched, c.fetched);
    const std::string shown = c.fetched ? kJpeg + " of p1" : c.cached;
    EXPECT_EQ(item.previewBytes, shown);
    EXPECT_EQ(ReadFileBytes(item.previewPath), shown);
    EXPECT_EQ(site.requests, before + (c.fetched ? 1 : 0));
  }
}

// A stop is no failure, so no note is written and the next load fetches at once.
TEST_F(PackList, AStopBeforeTheFetchWritesNothing) {
  std::stop_source stop;
  stop.request_stop();
  const PackListItem item = Load(1, stop.get_token());
  EXPECT_EQ(item.name, "One");
  EXPECT_FALSE(item.fetched);
  EXPECT_TRUE(item.previewBytes.empty());
  EXPECT_FALSE(FileExists(item.previewPath));
  EXPECT_FALSE(FileExists(FailedPictureNotePath(item.previewPath))) << "a stop is no failure";
  EXPECT_EQ(site.requests, 0);
  // The next load, not stopped, fetches it.
  EXPECT_TRUE(Load(1).fetched);
  EXPECT_EQ(site.requests, 1);
}

// zzpf has a hero key, so its name is the text after "[]"; ditu keeps the whole field.
TEST_F(PackList, NamesFollowTheKindsFieldRules) {
  const std::string record = "!-1-!<1-Ahri[]Fox----" + site.server.url("/p1.jpg") + "====http://h/he1.zip-1>";
  const CatalogueIndex index(record);
  EXPECT_EQ(LoadPackListItem(index, Kind("zzpf"), 1, program.program, site.Fetch()).name, "Fox");
  EXPECT_EQ(LoadPackListItem(index, Kind("ditu"), 1, program.program, site.Fetch()).name, "Ahri[]Fox");
}

// The folders are he, ditu, jm, qt and yan, and preview number 12 is 12.jpg inside them.
TEST_F(PackList, EachKindCachesInItsOwnHiddenFolder) {
  struct Case {
    const char* tag;
    const char* folder;
  } cases[] = {{"zzpf", "he"}, {"ditu", "ditu"}, {"jiem", "jm"}, {"qita", "qt"}, {"yanp", "yan"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EnsurePreviewFolder(program.program, Kind(c.tag));
    const std::string folder = program.program + "\\" + c.folder;
    EXPECT_EQ(PreviewFolderPath(program.program, Kind(c.tag)), folder);
    EXPECT_TRUE(fs::is_directory(program.host / c.folder));
    EXPECT_EQ(PreviewPath(program.program, Kind(c.tag), 12), folder + "\\12.jpg");
  }
  // The hidden attribute lives in an extended attribute; a file system without them keeps none.
  const std::string probe = program.File("probe");
  ASSERT_TRUE(WriteFileWhole(probe, "x"));
  // The probe shows whether this file system can keep attributes at all; 0x2 is the Windows hidden
  // attribute bit.
  if (!SetFileAttributes(probe, true, false)) GTEST_SKIP() << "this file system keeps no extended attributes";
  for (const Case& c : cases) EXPECT_EQ(GetFileAttributes(program.File(c.folder)) & 0x2, 0x2) << c.tag;
}

// A folder that already exists keeps its files and is not made hidden.
TEST_F(PackList, AnExistingPreviewFolderIsLeftAsItIs) {
  const std::string folder = PreviewFolderPath(program.program, Kind("qita"));
  ASSERT_TRUE(CreateDirectory(folder));
  ASSERT_TRUE(WriteFileWhole(folder + "\\1.jpg", "kept"));
  EnsurePreviewFolder(program.program, Kind("qita"));
  EXPECT_EQ(ReadFileBytes(folder + "\\1.jpg"), "kept");
  EXPECT_EQ(GetFileAttributes(folder) & 0x2, 0);
}

}  // namespace
}  // namespace talvane
