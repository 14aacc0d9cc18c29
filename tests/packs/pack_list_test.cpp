#include "packs/pack_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "platform/files.h"
#include "platform/http_get.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

const ResourceKind& Kind(std::string_view tag) { return *ResourceKindByTag(tag); }

// A preview site on 127.0.0.1 that counts the requests it answers; "/missing.jpg" is a 404.
struct PreviewSite {
  PreviewSite() {
    server.routes().Get(R"(/(p\d+)\.jpg)", [this](const httplib::Request& q, httplib::Response& a) {
      ++requests;
      a.set_content("jpeg of " + std::string(q.matches[1]), "image/jpeg");
    });
    server.routes().Get("/missing.jpg", [this](const httplib::Request&, httplib::Response& a) {
      ++requests;
      a.status = 404;
    });
    server.Start();
  }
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

  void SetUp() override {
    section = "!-3-!<1-One----" + site.server.url("/p1.jpg") + "====http://h/1.zip-1>\r\n" + "<2-Two----" +
              site.server.url("/missing.jpg") + "====http://h/2.zip-2>\r\n";  // no record 3
    EnsurePreviewFolder(program.program, Kind("ditu"));
  }
  PackListItem Load(int n, std::stop_token stop = {}) {
    const CatalogueIndex index(section);
    return LoadPackListItem(index, Kind("ditu"), n, program.program, site.Fetch(), stop);
  }
};

TEST_F(PackList, AMissingPreviewIsFetchedOnceAndCached) {
  const PackListItem first = Load(1);
  EXPECT_EQ(first.n, 1);
  EXPECT_EQ(first.name, "One");
  EXPECT_TRUE(first.fetched);
  EXPECT_EQ(first.previewBytes, "jpeg of p1");
  EXPECT_EQ(first.previewPath, program.program + "\\ditu\\1.jpg");
  EXPECT_EQ(ReadFileBytes(first.previewPath), "jpeg of p1");
  EXPECT_EQ(site.requests, 1);

  const PackListItem again = Load(1);
  EXPECT_FALSE(again.fetched);
  EXPECT_EQ(again.previewBytes, "jpeg of p1");
  EXPECT_EQ(site.requests, 1);  // from the cache, no request
}

TEST_F(PackList, AFailedFetchCachesAnEmptyFileThatIsNeverFetchedAgain) {
  struct Case {
    const char* what;
    int n;
    std::string expectedName;
  } cases[] = {{"an error answer", 2, "Two"}, {"no record: no preview address", 3, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PackListItem item = Load(c.n);
    EXPECT_EQ(item.name, c.expectedName);
    EXPECT_TRUE(item.previewBytes.empty());
    EXPECT_EQ(FileSize(item.previewPath), 0);
    const int asked = site.requests;
    EXPECT_FALSE(Load(c.n).fetched);
    EXPECT_EQ(site.requests, asked);
  }
}

TEST_F(PackList, ACachedFileIsUsedWhateverItHolds) {
  struct Case {
    const char* what;
    std::string cached;
  } cases[] = {{"an empty file from an earlier failed fetch", ""},
               {"bytes that are no picture", "not a picture"},
               {"the old picture of a record that now names another pack", "jpeg of an older pack"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileWhole(PreviewPath(program.program, Kind("ditu"), 1), c.cached));
    const PackListItem item = Load(1);
    EXPECT_FALSE(item.fetched);
    EXPECT_EQ(item.previewBytes, c.cached);
    EXPECT_EQ(ReadFileBytes(item.previewPath), c.cached);
  }
  EXPECT_EQ(site.requests, 0);
}

TEST_F(PackList, AStopBeforeTheFetchWritesNothing) {
  std::stop_source stop;
  stop.request_stop();
  const PackListItem item = Load(1, stop.get_token());
  EXPECT_EQ(item.name, "One");
  EXPECT_FALSE(item.fetched);
  EXPECT_TRUE(item.previewBytes.empty());
  EXPECT_FALSE(FileExists(item.previewPath));
  EXPECT_EQ(site.requests, 0);
  // The next load, not stopped, fetches it.
  EXPECT_TRUE(Load(1).fetched);
  EXPECT_EQ(site.requests, 1);
}

TEST_F(PackList, NamesFollowTheKindsFieldRules) {
  const std::string record = "!-1-!<1-Ahri[]Fox----" + site.server.url("/p1.jpg") + "====http://h/he1.zip-1>";
  const CatalogueIndex index(record);
  EXPECT_EQ(LoadPackListItem(index, Kind("zzpf"), 1, program.program, site.Fetch()).name, "Fox");
  EXPECT_EQ(LoadPackListItem(index, Kind("ditu"), 1, program.program, site.Fetch()).name, "Ahri[]Fox");
}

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
  if (!SetFileAttributes(probe, true, false)) GTEST_SKIP() << "this file system keeps no extended attributes";
  for (const Case& c : cases) EXPECT_EQ(GetFileAttributes(program.File(c.folder)) & 0x2, 0x2) << c.tag;
}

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
