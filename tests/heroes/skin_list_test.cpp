#include "heroes/skin_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// A hero's block of `count` extra names, s1 to s<count>, each after a "-".
std::string Block(const std::string& key, int count) {
  std::string block = key + "==";
  for (int n = 1; n <= count; ++n) block += "-s" + std::to_string(n);
  return block + "||" + key;
}

TEST(SkinNameList, ExtraNamesPastTheirBoundsAreLeftOut) {
  const std::string field = GBK("经典-哥特");
  // Blocks of other heroes before Annie's: 19 of 300 names each count 100 apiece, 1900 in all.
  std::string others;
  for (int h = 1; h <= 19; ++h) others += Block("Hero" + std::to_string(h), 300) + "\r\n";
  std::string glued = "Annie==" + GBK("二号");
  for (int n = 1; n <= 120; ++n) glued += "-s" + std::to_string(n);
  glued += "||Annie";
  struct Case {
    const char* what;
    std::string section;
    size_t names;      // the list's length, the field's two names included
    std::string last;  // its last name
  };
  const Case cases[] = {
      {"100 names all stand", Block("Annie", 100), 102, "s100"},
      {"150 names give their first 100", Block("Annie", 150), 102, "s100"},
      {"blocks before count at most 100 each toward the 2000", others + Block("Annie", 150), 102, "s100"},
      {"after 1950 names, 50 are left", others + Block("Zed", 50) + Block("Annie", 150), 52, "s50"},
      {"after 2000 names, none are left", others + Block("Zed", 100) + Block("Annie", 150), 2, GBK("哥特")},
      {"blocks after the hero's take nothing from it", Block("Annie", 150) + others + Block("Zed", 100), 102, "s100"},
      {"a block without a leading - counts its glued name", glued, 101, "s99"},
      {"blocks one right after another", Block("Zed", 150) + Block("Annie", 150), 102, "s100"},
      {"a block that holds \"==\" ends there", "Annie==-a-b==-c-d||Annie", 4, "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> names = SkinNameList(field, c.section, "Annie");
    ASSERT_EQ(names.size(), c.names);
    EXPECT_EQ(names.back(), c.last);
    EXPECT_EQ(names[0], GBK("经典"));
  }
  EXPECT_EQ(SkinNameList(field, glued, "Annie")[1], GBK("哥特二号"));
}

TEST(SkinNameList, NoWayOfWritingAPageGivesAllPanelsMoreThanTheTotal) {
  std::vector<std::string> keys;
  for (int k = 1; k <= 40; ++k) keys.push_back("Hero" + std::to_string(k));
  auto names = [](int count) {
    std::string text;
    for (int n = 1; n <= count; ++n) text += "-s" + std::to_string(n);
    return text;
  };
  std::string barsInside, nested, plain;
  for (const std::string& key : keys) {
    barsInside += key + "==" + names(150) + "||x" + names(150) + "||" + key + "\n";  // "||" among the names
    nested += key + "==" + names(60);  // each block runs on into the next one's
    plain += Block(key, 100);
  }
  for (const std::string& key : keys) nested += "||" + key;
  struct Case {
    const char* what;
    std::string section;
    size_t total;
  } cases[] = {
      {"blocks of 100", plain, 2000}, {"\"||\" among the names", barsInside, 2000}, {"nested blocks", nested, 40 * 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t total = 0;
    for (const std::string& key : keys) total += SkinNameList("", c.section, key).size();
    EXPECT_LE(total, 2000u + keys.size());  // a block that begins with "-" lists an empty name first
    EXPECT_GE(total, std::min<size_t>(c.total, 2000));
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

using Clock = std::chrono::system_clock;

std::string Jpeg(const std::string& what) { return "\xFF\xD8\xFF\xE0 jpeg of " + what; }

// The product site on 127.0.0.1: every picture it is asked for is counted, and answers as the test
// sets it; a name without an answer set gets a picture of its own name.
struct PictureSite {
  struct Answer {
    int status = 200;
    std::string body;
    std::string type = "image/jpeg";
  };
  testing::LoopbackServer server;
  std::mutex mutex;
  std::map<std::string, int> asked;
  std::map<std::string, Answer> answers;

  PictureSite() {
    server.routes().Get(R"(/html/yxpic/(.*))", [this](const httplib::Request& q, httplib::Response& r) {
      std::lock_guard lock(mutex);
      const std::string name = q.matches[1];
      ++asked[name];
      const Answer answer = answers.count(name) ? answers[name] : Answer{200, Jpeg(name)};
      r.status = answer.status;
      r.set_content(answer.body, answer.type);
    });
    server.Start();
  }
  void Set(const std::string& name, Answer answer) {
    std::lock_guard lock(mutex);
    answers[name] = std::move(answer);
  }
  int Asked(const std::string& name) {
    std::lock_guard lock(mutex);
    return asked.count(name) ? asked[name] : 0;
  }
  int AskedInAll() {
    std::lock_guard lock(mutex);
    int all = 0;
    for (const auto& [name, n] : asked) all += n;
    return all;
  }
};

struct SkinPictureCache : ::testing::Test {
  PictureSite site;
  TempFolder program;
  const PictureFetch fetch = [](std::string_view url, std::stop_token stop) {
    return HttpGetBytes(url, std::move(stop)).value_or(std::string());
  };
  const Clock::time_point now = Clock::now();

  void SetUp() override {
    fs::create_directories(program.host / "x");
    fs::create_directories(program.host / "d");
  }
  Result<SkinPictures> Load(int skin, Clock::time_point at) {
    return LoadSkinPictures(program.program, "Annie", skin, SkinPictureBase(site.server.url("/")), fetch, {}, at);
  }
  std::string Thumbnail(int skin) { return *SkinThumbnailPath(program.program, "Annie", skin); }
  std::string Splash(int skin) { return *SkinSplashPath(program.program, "Annie", skin); }
};

TEST_F(SkinPictureCache, APictureIsFetchedOnceAndThenReadFromItsFile) {
  const Result<SkinPictures> first = Load(1, now);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->thumbnail.source, PictureSource::Fetched);
  EXPECT_EQ(first->thumbnail.bytes, Jpeg("Annie_0.jpg"));
  EXPECT_EQ(first->splash.source, PictureSource::Fetched);
  EXPECT_EQ(ReadFileBytes(Thumbnail(1)), Jpeg("Annie_0.jpg"));
  EXPECT_EQ(ReadFileBytes(Splash(1)), Jpeg("Annie_Splash_0.jpg"));

  // Another opening, however much later, asks for nothing.
  const Result<SkinPictures> again = Load(1, now + std::chrono::hours(24 * 30));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->thumbnail.source, PictureSource::Cache);
  EXPECT_EQ(again->splash.bytes, Jpeg("Annie_Splash_0.jpg"));
  EXPECT_EQ(site.AskedInAll(), 2);

  // Each picture on its own: a thumbnail in place does not keep a missing splash away.
  ASSERT_TRUE(WriteFileWhole(Thumbnail(2), Jpeg("own")));
  const Result<SkinPictures> splashOnly = Load(2, now);
  EXPECT_EQ(splashOnly->thumbnail.source, PictureSource::Cache);
  EXPECT_EQ(splashOnly->splash.source, PictureSource::Fetched);
  EXPECT_EQ(site.Asked("Annie_1.jpg"), 0);
  EXPECT_EQ(site.Asked("Annie_Splash_1.jpg"), 1);
}

TEST_F(SkinPictureCache, AFailedFetchWritesNoPictureAndIsAskedAgainOnlyAfterTheHoldOff) {
  struct Case {
    const char* what;
    PictureSite::Answer answer;
  } cases[] = {
      {"an empty answer", {200, "", "image/jpeg"}},
      {"a 404", {404, "<html>Not Found</html>", "text/html"}},
      {"an error page with status 200", {200, "<html><body>busy, try later</body></html>", "text/html"}},
      {"text sent as a picture", {200, "no picture at all", "image/jpeg"}},
  };
  int skin = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++skin;
    const std::string name = "Annie_" + std::to_string(skin - 1) + ".jpg";
    site.Set(name, c.answer);
    const Result<SkinPictures> failed = Load(skin, now);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->thumbnail.source, PictureSource::Failed);
    EXPECT_TRUE(failed->thumbnail.bytes.empty());
    EXPECT_FALSE(FileExists(Thumbnail(skin))) << "nothing written as the picture";
    EXPECT_TRUE(FileExists(FailedPictureNotePath(Thumbnail(skin))));
    EXPECT_EQ(failed->splash.source, PictureSource::Fetched) << "the splash is a picture of its own";
    EXPECT_EQ(site.Asked(name), 1);

    // Within the hold-off (a reopening, a second start the same day) nothing is asked.
    for (auto later : {std::chrono::seconds(0), std::chrono::seconds(3600), std::chrono::seconds(6 * 3600 - 1)}) {
      const Result<SkinPictures> held = Load(skin, now + later);
      EXPECT_EQ(held->thumbnail.source, PictureSource::HeldOff);
      EXPECT_EQ(held->splash.source, PictureSource::Cache);
    }
    EXPECT_EQ(site.Asked(name), 1);

    // After it, one request; this time the site has the picture, and the note goes.
    site.Set(name, {200, Jpeg("late " + name)});
    const Result<SkinPictures> retried = Load(skin, now + kFailedPictureRetry);
    EXPECT_EQ(retried->thumbnail.source, PictureSource::Fetched);
    EXPECT_EQ(site.Asked(name), 2);
    EXPECT_EQ(ReadFileBytes(Thumbnail(skin)), Jpeg("late " + name));
    EXPECT_FALSE(FileExists(FailedPictureNotePath(Thumbnail(skin))));
    EXPECT_EQ(Load(skin, now + kFailedPictureRetry)->thumbnail.source, PictureSource::Cache);
    EXPECT_EQ(site.Asked(name), 2);
  }
}

TEST_F(SkinPictureCache, AFailureNotedAtALaterTimeThanTheClockHoldsNothingOff) {
  site.Set("Annie_0.jpg", {404, ""});
  ASSERT_EQ(Load(1, now)->thumbnail.source, PictureSource::Failed);
  // The clock was put back an hour since: the note is not trusted, and the picture is asked for.
  EXPECT_EQ(Load(1, now - std::chrono::hours(1))->thumbnail.source, PictureSource::Failed);
  EXPECT_EQ(site.Asked("Annie_0.jpg"), 2);
  // A note that holds no time holds nothing off either.
  ASSERT_TRUE(WriteFileWhole(FailedPictureNotePath(Thumbnail(1)), "yesterday"));
  (void)Load(1, now);
  EXPECT_EQ(site.Asked("Annie_0.jpg"), 3);
}

TEST_F(SkinPictureCache, AFileThatHoldsNoPictureIsFetchedAgainAndReplaced) {
  struct Case {
    const char* what;
    std::string cached;
  } cases[] = {{"an empty file an earlier fetch left", ""},
               {"an error page an earlier fetch kept", "<html>503</html>"}};
  int skin = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++skin;
    ASSERT_TRUE(WriteFileWhole(Thumbnail(skin), c.cached));
    const Result<SkinPictures> loaded = Load(skin, now);
    EXPECT_EQ(loaded->thumbnail.source, PictureSource::Fetched);
    EXPECT_EQ(ReadFileBytes(Thumbnail(skin)), Jpeg("Annie_" + std::to_string(skin - 1) + ".jpg"));
  }
}

TEST_F(SkinPictureCache, AStopDuringTheFetchWritesNothingAndTheNextLoadAsksAgain) {
  std::stop_source stop;
  const PictureFetch stopped = [&](std::string_view url, std::stop_token token) {
    stop.request_stop();  // the panel closes while the site is still answering
    return fetch(url, token);
  };
  const Result<SkinPictures> cut = LoadSkinPictures(program.program, "Annie", 1, SkinPictureBase(site.server.url("/")),
                                                    stopped, stop.get_token(), now);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->thumbnail.source, PictureSource::Stopped);
  EXPECT_EQ(cut->splash.source, PictureSource::Stopped);
  EXPECT_EQ(FolderEntries(program.host / "x"), std::vector<std::string>{});
  EXPECT_EQ(FolderEntries(program.host / "d"), std::vector<std::string>{});
  EXPECT_EQ(Load(1, now)->thumbnail.source, PictureSource::Fetched);
}

TEST(SkinPictureKeys, AKeyThatIsNoPlainNameNamesNoFileAndAsksNothing) {
  PictureSite site;
  TempFolder root;
  fs::create_directories(root.host / "program" / "x");
  fs::create_directories(root.host / "program" / "d");
  ASSERT_TRUE(WriteFileWhole(root.File("secret.jpg"), "\xFF\xD8\xFF the player's own picture"));
  const std::string programDir = root.File("program");
  const PictureFetch fetch = [](std::string_view url, std::stop_token stop) {
    return HttpGetBytes(url, std::move(stop)).value_or(std::string());
  };
  struct Case {
    std::string key;
    const char* problem;
  } cases[] = {
      {"..", "names a folder"},
      {".", "names a folder"},
      {"", "is empty"},
      {"..\\secret", "path separator"},
      {"..\\..\\x\\Annie", "path separator"},
      {"../secret", "path separator"},
      {"/tmp/Annie", "path separator"},
      {"C:secret", "colon"},
      {"Annie\r\nGaren", "line break"},
      {std::string("Annie\0", 6), "control character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    for (int skin : {1, 2}) {
      const Result<SkinPictures> loaded =
          LoadSkinPictures(programDir, c.key, skin, SkinPictureBase(site.server.url("/")), fetch);
      ASSERT_FALSE(loaded);
      EXPECT_NE(loaded.reason().find(c.problem), std::string::npos) << loaded.reason();
      EXPECT_NE(loaded.reason().find("the hero key"), std::string::npos) << loaded.reason();
    }
    EXPECT_FALSE(SkinThumbnailPath(programDir, c.key, 1));
    EXPECT_FALSE(SkinSplashPath(programDir, c.key, 1));
  }
  EXPECT_EQ(site.AskedInAll(), 0);
  EXPECT_EQ(FolderEntries(root.host), (std::vector<std::string>{"program", "secret.jpg"}));
  EXPECT_EQ(FolderEntries(root.host / "program"), (std::vector<std::string>{"d", "x"}));
  EXPECT_TRUE(fs::is_empty(root.host / "program" / "x"));
  EXPECT_TRUE(fs::is_empty(root.host / "program" / "d"));
  // A key with characters outside ASCII is a plain name like any other.
  EXPECT_TRUE(SkinThumbnailPath(programDir, GBK("安妮"), 1));
}

}  // namespace
}  // namespace talvane
