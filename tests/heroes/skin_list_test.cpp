#include "heroes/skin_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/files.h"
#include "platform/http_get.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

TEST(SkinNameList, TheFieldExtendedByTheHerosBlock) {
  const std::string field = GBK("经典-哥特-小红帽");
  struct Case {
    const char* what;
    std::string section;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"no block", "Garen==-x||Garen", {GBK("经典"), GBK("哥特"), GBK("小红帽")}},
      {"a block starting with - adds a skin",
       "a||Annie==-" + GBK("福牛守护者") + "||Annie|b",
       {GBK("经典"), GBK("哥特"), GBK("小红帽"), GBK("福牛守护者")}},
      {"markers found with case ignored",
       "annie==-" + GBK("新") + "||ANNIE",
       {GBK("经典"), GBK("哥特"), GBK("小红帽"), GBK("新")}},
      {"a block without - glues onto the last name",
       "Annie==" + GBK("二号") + "||Annie",
       {GBK("经典"), GBK("哥特"), GBK("小红帽二号")}},
      {"the key only inside a longer key adds nothing",
       "Annielike==-x||Annielike",
       {GBK("经典"), GBK("哥特"), GBK("小红帽")}},
      {"two added skins",
       "Annie==-" + GBK("甲") + "-" + GBK("乙") + "||Annie",
       {GBK("经典"), GBK("哥特"), GBK("小红帽"), GBK("甲"), GBK("乙")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SkinNameList(field, c.section, "Annie"), c.names);
  }
}

TEST(SkinPictures, FilesAndAddressesAreNumberedFromZero) {
  EXPECT_EQ(SkinThumbnailPath("P:\\t", "Annie", 1), "P:\\t\\x\\Annie_0.jpg");
  EXPECT_EQ(SkinSplashPath("P:\\t", "Annie", 3), "P:\\t\\d\\Annie_Splash_2.jpg");
  const std::string base = SkinPictureBase("http://site.example/");
  EXPECT_EQ(base, "http://site.example/html/yxpic/");
  EXPECT_EQ(SkinThumbnailAddress(base, "Annie", 11), "http://site.example/html/yxpic/Annie_10.jpg");
  EXPECT_EQ(SkinSplashAddress(base, "Annie", 1), "http://site.example/html/yxpic/Annie_Splash_0.jpg");
}

// The product site on 127.0.0.1: every picture it is asked for is counted; Annie_1 answers empty.
struct PictureSite {
  testing::LoopbackServer server;
  std::mutex mutex;
  std::map<std::string, int> asked;

  PictureSite() {
    server.routes().Get(R"(/html/yxpic/(.*))", [this](const httplib::Request& q, httplib::Response& r) {
      {
        std::lock_guard lock(mutex);
        ++asked[q.matches[1]];
      }
      r.set_content(q.matches[1] == "Annie_1.jpg" ? std::string() : "jpeg of " + std::string(q.matches[1]),
                    "image/jpeg");
    });
    server.Start();
  }
  int Asked(const std::string& name) {
    std::lock_guard lock(mutex);
    return asked.count(name) ? asked[name] : 0;
  }
};

TEST(SkinPictures, AMissingThumbnailFetchesBothPicturesOnce) {
  PictureSite site;
  TempFolder program;
  fs::create_directories(program.host / "x");
  fs::create_directories(program.host / "d");
  const std::string base = SkinPictureBase(site.server.url("/"));
  const PictureFetch fetch = [](const std::string& url) { return HttpGetBytes(url).value_or(std::string()); };

  EXPECT_TRUE(FetchMissingSkinPictures(program.program, "Annie", 1, base, fetch));
  EXPECT_EQ(ReadFileBytes(SkinThumbnailPath(program.program, "Annie", 1)), "jpeg of Annie_0.jpg");
  EXPECT_EQ(ReadFileBytes(SkinSplashPath(program.program, "Annie", 1)), "jpeg of Annie_Splash_0.jpg");

  // A second opening asks for nothing.
  EXPECT_FALSE(FetchMissingSkinPictures(program.program, "Annie", 1, base, fetch));
  EXPECT_EQ(site.Asked("Annie_0.jpg"), 1);
  EXPECT_EQ(site.Asked("Annie_Splash_0.jpg"), 1);

  // An empty answer is still written, and that empty file is never asked for again.
  EXPECT_TRUE(FetchMissingSkinPictures(program.program, "Annie", 2, base, fetch));
  EXPECT_EQ(FileSize(SkinThumbnailPath(program.program, "Annie", 2)), 0);
  EXPECT_FALSE(FetchMissingSkinPictures(program.program, "Annie", 2, base, fetch));
  EXPECT_EQ(site.Asked("Annie_1.jpg"), 1);

  // With the thumbnail present and the splash missing, nothing is fetched.
  ASSERT_TRUE(WriteFileWhole(SkinThumbnailPath(program.program, "Annie", 3), "own"));
  EXPECT_FALSE(FetchMissingSkinPictures(program.program, "Annie", 3, base, fetch));
  EXPECT_EQ(site.Asked("Annie_Splash_2.jpg"), 0);
  EXPECT_FALSE(FileExists(SkinSplashPath(program.program, "Annie", 3)));
}

}  // namespace
}  // namespace talvane
