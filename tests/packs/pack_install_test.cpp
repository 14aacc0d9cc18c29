/*
 * These tests cover how a resource pack is installed. MakeDownloadJob turns a catalogue record
 * into a DownloadJob that holds the pack URL, the target file in the mod folder, whether that file
 * already exists and a hero key carried over from the previous job. RunInstall then downloads the
 * pack, either from a direct link or through a file host page whose cookies open a gated link. It
 * checks the file with CheckDownloadedPack, adds a line for it to the mount list and may reset the
 * applied skin of the latest custom skin's hero. A loopback PackSite plays every server, and each
 * case rewrites the mount list and removes the pack first so that cases do not depend on one
 * another.
 */
#include "packs/pack_install.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "game/mount_list.h"
#include "heroes/applied_skins.h"
#include "packs/pack_files.h"
#include "platform/files.h"
#include "tests/support/file_host_page.h"
#include "tests/support/hero_table_fixture.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;
using testing::RosterLine;

// The pointer from ResourceKindByTag is dereferenced as it comes back, so only tags of existing
// kinds are passed.
const ResourceKind& Kind(std::string_view tag) { return *ResourceKindByTag(tag); }

// A zip archive's first bytes followed by noise, `size` bytes in all.
std::string ZipBytes(size_t size, unsigned seed = 1) {
  // A fixed seed makes the bytes repeatable, so a test can compare a downloaded file with a second
  // ZipBytes call of the same size and seed; different seeds give different packs, as with a.zip
  // and b.zip.
  std::mt19937 random(seed);
  // This is the well-known four-byte local file header signature of a zip archive;
  // CheckDownloadedPack refuses a file that has only "PK" in front.
  std::string bytes = "PK\x03\x04";
  while (bytes.size() < size) bytes += static_cast<char>(random() & 0xFF);
  // Trims the result when `size` is below the four signature bytes; for example, a size of 0 gives
  // an empty string.
  bytes.resize(size);
  return bytes;
}

// InstallQuestion returns GBK text, so it is converted to UTF-8 before it is compared with the
// source literals; jiem expects its own question and every other kind expects the same one.
TEST(InstallQuestion, IsTheKindsOwnQuestion) {
  for (const ResourceKind& kind : kResourceKinds) {
    const std::string expected = kind.sectionTag == "jiem" ? "是否立即安装这个资源？" : "是否立即安装此皮肤？";
    EXPECT_EQ(GbkToUtf8(InstallQuestion(kind)), expected) << kind.sectionTag;
  }
}

// Creates Game\Logz, the folder that ModFolderPath names in these tests, so that a job can find a
// pack there or report that it is absent.
struct DownloadJobs : ::testing::Test {
  TempFolder game;
  void SetUp() override { fs::create_directories(game.host / "Game" / "Logz"); }
};

TEST_F(DownloadJobs, AMapJobHoldsWhereThePackGoesAndWhetherItIsThere) {
  // A record is the name, "----", the preview URL, "====" and then the pack URL; the job takes its
  // packUrl from the text after "====".
  const std::string record = "Map three----http://p/3.jpg====http://h/ditu3.zip";
  // Spelt as the program spells the package folder: on Windows a path's equality goes by its letters.
  const Path path = ModFolderPath(game.program) / "ditu3.zip";
  struct Case {
    const char* what;
    bool present;
  } cases[] = {{"ditu3.zip absent", false}, {"ditu3.zip present", true}};
  // The absent case must run first, because the present case writes the file and nothing deletes
  // it afterwards.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.present) {
      ASSERT_TRUE(WriteFileWhole(path, "zip"));
    }
    // An empty previous job means there is no hero key to carry, so the key stays empty for a map.
    const DownloadJob job = MakeDownloadJob(Kind("ditu"), 3, record, game.program, DownloadJob{});
    EXPECT_EQ(job.alreadyPresent, c.present);
    EXPECT_EQ(job.packUrl, "http://h/ditu3.zip");
    // A pack that is already present gets no target, because nothing will be downloaded.
    EXPECT_EQ(job.targetPath, c.present ? Path() : path);
    EXPECT_EQ(job.gameRootAtClick, game.program);
    EXPECT_EQ(job.fileName, "ditu3.zip");
    EXPECT_EQ(job.kindPrefix, "ditu");
    EXPECT_EQ(job.heroKey, "");
  }
}

// The prefix is not always the tag: zzpf names its files "he", jiem "jiemain" and yanp "yan",
// while ditu and qita use the tag itself.
TEST_F(DownloadJobs, EachKindNamesItsFileByItsPrefix) {
  struct Case {
    const char* tag;
    const char* fileName;
  } cases[] = {{"zzpf", "he5.zip"},
               {"ditu", "ditu5.zip"},
               {"jiem", "jiemain5.zip"},
               {"qita", "qita5.zip"},
               {"yanp", "yan5.zip"}};
  for (const Case& c : cases) {
    // An empty record still gives a file name and a target path, because both come only from the
    // kind and the number.
    const DownloadJob job = MakeDownloadJob(Kind(c.tag), 5, "", game.program, DownloadJob{});
    EXPECT_EQ(job.fileName, c.fileName) << c.tag;
    EXPECT_EQ(job.targetPath, ModFolderPath(game.program) / c.fileName) << c.tag;
    EXPECT_EQ(job.packUrl, "") << c.tag;  // no record 5: the download will fail
  }
}

// Only a kind with a hero key (zzpf) takes the key from the text before "[]"; every other kind
// copies the previous job's key unchanged.
TEST_F(DownloadJobs, OnlyACustomHeroSkinJobSetsTheHeroKey) {
  const DownloadJob custom =
      MakeDownloadJob(Kind("zzpf"), 2, "Annie[]Tibbers----http://p/2.jpg====http://h/he2.zip", game.program, {});
  EXPECT_EQ(custom.heroKey, "Annie");
  EXPECT_EQ(custom.kindPrefix, "he");
  const DownloadJob map = MakeDownloadJob(Kind("ditu"), 1, "M----p====http://h/m.zip", game.program, custom);
  EXPECT_EQ(map.heroKey, "Annie");  // kept across the map job
  const DownloadJob ward = MakeDownloadJob(Kind("yanp"), 1, "W----p====http://h/w.zip", game.program, map);
  EXPECT_EQ(ward.heroKey, "Annie");
  // A custom skin record without a hero key takes the key away.
  const DownloadJob keyless = MakeDownloadJob(Kind("zzpf"), 3, "[]Nobody----p====u", game.program, ward);
  EXPECT_EQ(keyless.heroKey, "");
}

TEST(EnsureCustomBase, CopiesTheFirstCustomSkinWhenItIsMissing) {
  struct Case {
    const char* what;
    bool modFolder, base, firstPresent;
    std::optional<std::string> firstAfter;
  } cases[] = {
      {"he1.zip missing", true, true, false, "base skin"},
      {"no ModFolder yet", false, true, false, "base skin"},
      {"he1.zip already there", true, true, true, "player's he1"},
      {"no s.zip to copy", true, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets fresh program and game folders, so files from one case never reach the next.
    TempFolder program, game;
    fs::create_directories(game.host / "Game");
    if (c.modFolder) fs::create_directories(game.host / "Game" / "Logz");
    if (c.base) {
      fs::create_directories(program.host / "he");
      ASSERT_TRUE(WriteFileWhole(program.File("he\\s.zip"), "base skin"));
    }
    const Path first = ModFolderPath(game.program) / "he1.zip";
    if (c.firstPresent) {
      ASSERT_TRUE(WriteFileWhole(first, "player's he1"));
    }
    // The game root comes first and the program folder second.
    EnsureCustomBase(game.program, program.program);
    EXPECT_TRUE(IsDirectory(ModFolderPath(game.program)));
    // An expected nullopt means that no he1.zip may exist after the call.
    EXPECT_EQ(FileExists(first) ? std::optional(ReadFileBytes(first)) : std::nullopt, c.firstAfter);
  }
}

// A pack site on 127.0.0.1: files by name, file host pages, a gated file that needs the page's
// cookies, a transfer that breaks off, and a slow one.
struct PackSite {
  PackSite() {
    auto& r = server.routes();
    // Handlers run on the server's threads while the test thread calls SetFile, so both lookups
    // take the mutex; the request counter is atomic and is counted outside the lock.
    r.Get(R"(/files/([\w.]+))", [this](const httplib::Request& q, httplib::Response& a) {
      ++requests;
      std::lock_guard lock(mutex);
      const auto file = files.find(q.matches[1]);
      // An unknown name gets a 404, which RunInstall must report as a failed download (the "an
      // error answer" case).
      if (file == files.end()) {
        a.status = 404;
        return;
      }
      a.set_content(file->second, "application/zip");
    });
    r.Get(R"(/page/(\w+))", [this](const httplib::Request& q, httplib::Response& a) {
      ++requests;
      std::lock_guard lock(mutex);
      // operator[] gives an empty page for an unknown name, sent with status 200; pages are served
      // GBK-encoded, as the program reads them.
      a.set_content(Utf8ToGbk(pages[q.matches[1]]), "text/html");
    });
    // Served only with the cookies the page "NAME" sets: vid=NAME1 and vid1=NAME2.
    r.Get(R"(/gated/(\w+)\.zip)", [this](const httplib::Request& q, httplib::Response& a) {
      ++requests;
      const std::string name = q.matches[1];
      const std::string cookie = q.get_header_value("Cookie");
      // For example, the page "main" is built with "main1" and "main2", so /gated/main.zip needs
      // both vid=main1 and vid1=main2 in the Cookie header; otherwise the answer is a 403.
      if (cookie.find("vid=" + name + "1") == std::string::npos ||
          cookie.find("vid1=" + name + "2") == std::string::npos) {
        a.status = 403;
        a.set_content("no cookies", "text/plain");
        return;
      }
      // The bytes are 60000 long with seed 1, so they match the expected ZipBytes(60000).
      a.set_content(ZipBytes(60000), "application/zip");
    });
    // The route announces 100000 bytes but writes 10000-byte chunks at offsets 0, 10000 and 20000,
    // then gives up at 30000, so the client gets 30000 of the 100000 bytes.
    r.Get("/dropped.zip", [](const httplib::Request&, httplib::Response& a) {
      const std::string body = ZipBytes(100000);
      a.set_content_provider(body.size(), "application/zip", [body](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset >= 30000) return false;  // the connection breaks off here
        return sink.write(body.data() + offset, 10000);
      });
    });
    // The route sends 3000000 bytes as 300 chunks with a 20 ms pause before each, about six
    // seconds in all, so a stop lands while the transfer is still running.
    r.Get("/slow.zip", [this](const httplib::Request&, httplib::Response& a) {
      const std::string body = ZipBytes(3000000);
      a.set_content_provider(body.size(), "application/zip",
                             [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                               // Checked before every chunk, so a transfer still running when the
                               // PackSite is destroyed ends at its next chunk.
                               if (leave) return false;
                               std::this_thread::sleep_for(std::chrono::milliseconds(20));
                               return sink.write(body.data() + offset, std::min<size_t>(10000, body.size() - offset));
                             });
    });
    server.Start();
  }
  // The destructor body runs before the members are destroyed, and the server, declared last, goes
  // first, so a slow transfer that is still running already sees `leave`.
  ~PackSite() { leave = true; }

  void SetFile(const std::string& name, std::string bytes) {
    std::lock_guard lock(mutex);
    files[name] = std::move(bytes);
  }
  void SetPage(const std::string& name, std::string html) {
    std::lock_guard lock(mutex);
    pages[name] = std::move(html);
  }

  // The mutex guards `files` and `pages` only; `requests` and `leave` are atomics.
  std::mutex mutex;
  std::map<std::string, std::string> files, pages;
  // Counted by the /files, /page and /gated routes only; /dropped.zip and /slow.zip never count.
  std::atomic<int> requests{0};
  std::atomic<bool> leave{false};
  testing::LoopbackServer server;
};

// The hero table holds Ahri as record 1 and Annie as record 2, which AppliedOf and SetApplied
// address by number.
struct RunInstallTest : ::testing::Test, testing::HeroTableFixture {
  TempFolder game;
  PackSite site;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Open({
        RosterLine("Ahri | 九尾妖狐—阿狸 | 九尾妖狐-a-b | mage"),
        RosterLine("Annie | 黑暗之女—安妮 | 黑暗之女-a-b-c-d | mage"),
    }));
    fs::create_directories(game.host / "Game" / "Logz");
    fs::create_directories(game.host / "Cross");
    // Every expected mount list therefore begins with this line; lines end in CRLF.
    ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), "Game\\a.zip\r\n"));
  }

  // A kind with a hero key gets "Annie[]" before the name, so its job carries the key Annie; for
  // example, Job("ditu", 3, url) builds "Pack----p====url".
  DownloadJob Job(std::string_view tag, int n, const std::string& packUrl, const DownloadJob& previous = {}) {
    const std::string record = (Kind(tag).hasHeroKey ? "Annie[]" : "") + std::string("Pack----p====") + packUrl;
    return MakeDownloadJob(Kind(tag), n, record, game.program, previous);
  }
  // Without steps there is no progress callback and no stop, and the default settling pause
  // applies.
  InstallResult Install(const DownloadJob& job, InstallSteps steps = {}) {
    return RunInstall(job, table, folder.program, steps);
  }
  std::string List() { return ReadFileBytes(MountListPath(game.program)); }
  // Returns the applied skin and applied index; after SetApplied(2, 3, ...) it reads (3, 2), so
  // the index here is one below the skin.
  std::pair<double, double> AppliedOf(int record) {
    HeroCursor cursor = table.Lock();
    cursor.GoTo(record);
    return {cursor.ReadNumber(kAppliedSkin), cursor.ReadNumber(kAppliedIndex)};
  }
  // The skin is stored twice, in the hero table and in the applied-skin value under the hero key;
  // the inner block ends the cursor's life before the value is written.
  void SetApplied(int record, int skin, const std::string& key) {
    {
      HeroCursor cursor = table.Lock();
      cursor.GoTo(record);
      ASSERT_TRUE(cursor.SetAppliedSkin(skin));
    }
    ASSERT_TRUE(WriteAppliedSkinValue(folder.program, key, skin));
  }
};

// A direct link is fetched as it is, while a page URL is read for its gated link, which is then
// fetched with the page's cookies; downloadLink reports the link that was actually fetched.
TEST_F(RunInstallTest, InstallsFromADirectLinkOrAFileHostPageAndMountsThePack) {
  const std::string gated = site.server.url("/gated/");
  site.SetFile("ditu3.zip", ZipBytes(70000, 3));
  site.SetPage("main", "<p>x</p>" + testing::FileHostMainBlock(gated + "main.zip", "main1", "main2"));
  site.SetPage("mirror", testing::FileHostMirrorBlock(2, gated + "mirror.zip", "mirror1", "mirror2"));
  site.SetPage("second", testing::FileHostSecondLayout(gated + "second.zip", "second1", "second2"));
  struct Case {
    const char* what;
    std::string packUrl, link;
    std::string bytes;
  } cases[] = {
      {"a direct link", site.server.url("/files/ditu3.zip"), site.server.url("/files/ditu3.zip"), ZipBytes(70000, 3)},
      {"the main download block", site.server.url("/page/main"), gated + "main.zip", ZipBytes(60000)},
      {"a mirror's block", site.server.url("/page/mirror"), gated + "mirror.zip", ZipBytes(60000)},
      {"the second page layout", site.server.url("/page/second"), gated + "second.zip", ZipBytes(60000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The pack from the previous case is deleted, or the job would find it present and download
    // nothing.
    ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), "Game\\a.zip\r\n"));
    (void)DeleteFile(PackPath(game.program, Kind("ditu"), 3));  // none may be there yet
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    InstallSteps steps;
    // The callback receives (total, received); its last call must report the whole file as
    // received.
    steps.progress = [&](std::int64_t total, std::int64_t received) { progress.emplace_back(total, received); };
    const InstallResult result = Install(Job("ditu", 3, c.packUrl), steps);
    ASSERT_EQ(result.outcome, InstallOutcome::Installed) << result.reason;
    EXPECT_EQ(result.downloadLink, c.link);
    EXPECT_TRUE(result.finished.mounted) << result.finished.mounted.reason();
    EXPECT_EQ(ReadFileBytes(PackPath(game.program, Kind("ditu"), 3)), c.bytes);
    EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\ditu3.zip\r\n");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().second, static_cast<std::int64_t>(c.bytes.size()));
  }
}

// A present pack makes no request and keeps its bytes; only the mount list line is added.
TEST_F(RunInstallTest, APresentPackIsMountedWithoutADownload) {
  ASSERT_TRUE(WriteFileWhole(PackPath(game.program, Kind("jiem"), 2), "already here"));
  const DownloadJob job = Job("jiem", 2, site.server.url("/files/jiemain2.zip"));
  ASSERT_TRUE(job.alreadyPresent);
  const InstallResult result = Install(job);
  EXPECT_EQ(result.outcome, InstallOutcome::Installed);
  EXPECT_EQ(result.downloadLink, "");
  EXPECT_EQ(site.requests, 0);
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\jiemain2.zip\r\n");
  EXPECT_EQ(ReadFileBytes(PackPath(game.program, Kind("jiem"), 2)), "already here");
}

// The first install appends Logz\ditu1.zip, and the second removes that line and appends
// Logz\ditu4.zip, leaving the other lines untouched.
TEST_F(RunInstallTest, ASecondMapTakesTheFirstMapsLine) {
  site.SetFile("a.zip", ZipBytes(60000, 1));
  site.SetFile("b.zip", ZipBytes(60000, 2));
  ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), "Game\\a.zip\r\nLogz\\he1.zip\r\nGame\\b.zip\r\n"));
  ASSERT_EQ(Install(Job("ditu", 1, site.server.url("/files/a.zip"))).outcome, InstallOutcome::Installed);
  ASSERT_EQ(Install(Job("ditu", 4, site.server.url("/files/b.zip"))).outcome, InstallOutcome::Installed);
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\he1.zip\r\nGame\\b.zip\r\nLogz\\ditu4.zip\r\n");
  // Both files stay: only the line moved to the newer pack.
  EXPECT_TRUE(FileExists(PackPath(game.program, Kind("ditu"), 1)));
  EXPECT_TRUE(FileExists(PackPath(game.program, Kind("ditu"), 4)));
}

// RunInstall must create the mod folder itself before it writes the pack there.
TEST_F(RunInstallTest, IntoAGameFolderWithoutModFolder) {
  fs::remove_all(game.host / "Game" / "Logz");
  site.SetFile("q.zip", ZipBytes(60000));
  const InstallResult result = Install(Job("qita", 7, site.server.url("/files/q.zip")));
  ASSERT_EQ(result.outcome, InstallOutcome::Installed) << result.reason;
  EXPECT_EQ(ReadFileBytes(PackPath(game.program, Kind("qita"), 7)), ZipBytes(60000));
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\qita7.zip\r\n");
}

// 52223 bytes is refused and 52224 bytes accepted; an empty answer and a large HTML page are
// refused too, and a refused file is deleted without a mount line.
TEST_F(RunInstallTest, AFileThatIsNoPackIsRefusedAndDeleted) {
  struct Case {
    const char* what;
    std::string bytes;
    InstallOutcome outcome;
  } cases[] = {
      {"52223 bytes", ZipBytes(52223), InstallOutcome::Rejected},
      {"52224 bytes", ZipBytes(52224), InstallOutcome::Installed},
      {"an empty answer", "", InstallOutcome::Rejected},
      {"a login page above 50 KiB", "<html>" + std::string(60000, ' ') + "</html>", InstallOutcome::Rejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Path path = PackPath(game.program, Kind("ditu"), 2);
    (void)DeleteFile(path);  // none may be there yet
    ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), "Game\\a.zip\r\n"));
    site.SetFile("pack.zip", c.bytes);
    const InstallResult result = Install(Job("ditu", 2, site.server.url("/files/pack.zip")));
    EXPECT_EQ(result.outcome, c.outcome) << result.reason;
    const bool installed = c.outcome == InstallOutcome::Installed;
    EXPECT_EQ(FileExists(path), installed);
    EXPECT_EQ(List(), installed ? "Game\\a.zip\r\nLogz\\ditu2.zip\r\n" : "Game\\a.zip\r\n");
  }
}

// A file passes only when it is at least 52224 bytes long and starts with a zip signature; a
// missing file counts as too small, and an end-of-central-directory signature is accepted as well.
TEST(CheckDownloadedPack, TellsAPackFromWhatIsNot) {
  TempFolder folder;
  struct Case {
    const char* what;
    std::optional<std::string> bytes;
    PackCheck check;
  } cases[] = {
      {"a zip of 52224 bytes", ZipBytes(52224), PackCheck::Accepted},
      {"an empty archive's signature", "PK\x05\x06" + std::string(60000, '\0'), PackCheck::Accepted},
      {"a zip of 52223 bytes", ZipBytes(52223), PackCheck::TooSmall},
      {"no file", std::nullopt, PackCheck::TooSmall},
      {"an HTML page of 60 KB", "<html>" + std::string(60000, ' '), PackCheck::NotZip},
      {"\"PK\" without the rest of the signature", "PK" + std::string(60000, 'x'), PackCheck::NotZip},
  };
  for (const Case& c : cases) {
    // Each case reuses the same path, so the file is deleted first and written only when the case
    // has bytes.
    const std::string path = folder.File("pack.zip");
    (void)DeleteFile(path);  // none may be there yet
    if (c.bytes) {
      ASSERT_TRUE(WriteFileWhole(path, *c.bytes));
    }
    EXPECT_EQ(CheckDownloadedPack(path), c.check) << c.what;
  }
}

// Each source fails in its own way: a cut-off transfer, a 404, a page without a link, a 403
// because the gated file is requested without visiting its page, and an empty URL. In every case
// nothing may stay behind.
TEST_F(RunInstallTest, AFailedDownloadLeavesNoFileAndNoLine) {
  site.SetPage("nolink", "<p>nothing to download</p>");
  struct Case {
    const char* what;
    std::string packUrl;
  } cases[] = {
      {"a transfer dropped midway", site.server.url("/dropped.zip")},
      {"an error answer", site.server.url("/files/none.zip")},
      {"a page without a link", site.server.url("/page/nolink")},
      {"a gated file without the page's cookies", site.server.url("/gated/nobody.zip")},
      {"no pack URL (no record)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const InstallResult result = Install(Job("ditu", 3, c.packUrl));
    EXPECT_EQ(result.outcome, InstallOutcome::DownloadFailed);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_FALSE(FileExists(PackPath(game.program, Kind("ditu"), 3)));
    EXPECT_TRUE(fs::is_empty(game.host / "Game" / "Logz"));  // nor a temporary file
    EXPECT_EQ(List(), "Game\\a.zip\r\n");
  }
}

TEST_F(RunInstallTest, AStopMidDownloadLeavesNoFile) {
  std::stop_source stop;
  InstallSteps steps;
  steps.stop = stop.get_token();
  // Requests the stop at the first data received, while /slow.zip still has most of its bytes to
  // send.
  steps.progress = [&](std::int64_t, std::int64_t received) {
    if (received > 0) stop.request_stop();
  };
  const InstallResult result = Install(Job("yanp", 4, site.server.url("/slow.zip")), steps);
  EXPECT_EQ(result.outcome, InstallOutcome::Stopped);
  EXPECT_FALSE(FileExists(PackPath(game.program, Kind("yanp"), 4)));
  EXPECT_TRUE(fs::is_empty(game.host / "Game" / "Logz"));
  EXPECT_EQ(List(), "Game\\a.zip\r\n");
}

// With a ten-minute settle the install can only end in time if the stop interrupts the pause that
// follows the download.
TEST_F(RunInstallTest, AStopDuringTheSettlingPauseInstallsNothing) {
  site.SetFile("w.zip", ZipBytes(60000));
  std::stop_source stop;
  InstallSteps steps;
  steps.stop = stop.get_token();
  steps.settle = std::chrono::minutes(10);
  const Path path = PackPath(game.program, Kind("yanp"), 5);
  // Polls every 5 ms until the pack file appears and then stops the install; the jthread's own
  // token, requested when it is destroyed, ends the loop even if the file never shows up.
  std::jthread stopper([&](std::stop_token done) {
    while (!done.stop_requested() && !FileExists(path)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop.request_stop();
  });
  const InstallResult result = Install(Job("yanp", 5, site.server.url("/files/w.zip")), steps);
  EXPECT_EQ(result.outcome, InstallOutcome::Stopped);
  // An untested file must not stay: the next click would find it present and mount it as it is.
  EXPECT_FALSE(FileExists(path));
  EXPECT_EQ(List(), "Game\\a.zip\r\n");
}

// The first install makes Annie the hero of the latest custom skin; a later ward install whose
// previous job carries that key puts Annie back to skin 1 (index 0), both in the table and in the
// value.
TEST_F(RunInstallTest, AnyInstallPutsBackTheHeroOfTheLatestCustomSkin) {
  site.SetFile("he2.zip", ZipBytes(60000, 5));
  site.SetFile("yan1.zip", ZipBytes(60000, 6));
  const DownloadJob custom = Job("zzpf", 2, site.server.url("/files/he2.zip"));
  ASSERT_EQ(custom.heroKey, "Annie");
  ASSERT_EQ(Install(custom).outcome, InstallOutcome::Installed);
  // Since then the player gave Annie skin 3.
  ASSERT_NO_FATAL_FAILURE(SetApplied(2, 3, "Annie"));
  ASSERT_NO_FATAL_FAILURE(SetApplied(1, 2, "Ahri"));

  // The ward job gets Annie's key from the custom job passed as its previous job.
  const InstallResult ward = Install(Job("yanp", 1, site.server.url("/files/yan1.zip"), custom));
  ASSERT_EQ(ward.outcome, InstallOutcome::Installed);
  EXPECT_TRUE(ward.finished.heroReset);
  EXPECT_EQ(AppliedOf(2), std::make_pair(1.0, 0.0));
  EXPECT_EQ(ReadAppliedSkinValue(folder.program, "Annie"), "1");
  EXPECT_EQ(AppliedOf(1), std::make_pair(2.0, 1.0));  // another hero is left alone
  EXPECT_EQ(ReadAppliedSkinValue(folder.program, "Ahri"), "2");
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\he2.zip\r\nLogz\\yan1.zip\r\n");
}

// A map job with no previous job has no hero key, so Annie keeps skin 3 and heroReset stays false.
TEST_F(RunInstallTest, NoHeroChangesWithoutACustomSkinInstalledBefore) {
  ASSERT_NO_FATAL_FAILURE(SetApplied(2, 3, "Annie"));
  site.SetFile("m.zip", ZipBytes(60000));
  const DownloadJob map = Job("ditu", 1, site.server.url("/files/m.zip"));
  ASSERT_EQ(map.heroKey, "");
  const InstallResult result = Install(map);
  ASSERT_EQ(result.outcome, InstallOutcome::Installed);
  EXPECT_FALSE(result.finished.heroReset);
  EXPECT_EQ(AppliedOf(2), std::make_pair(3.0, 2.0));
  EXPECT_EQ(ReadAppliedSkinValue(folder.program, "Annie"), "3");
}

// The two failures get different GBK messages, and Installed and Stopped get an empty one, so a
// stop shows no message.
TEST(InstallFailureMessage, IsTheWindowsMessageForEachOutcome) {
  EXPECT_EQ(GbkToUtf8(InstallFailureMessage(InstallOutcome::DownloadFailed)), "资源下载失败,重启软件即可！");
  EXPECT_EQ(GbkToUtf8(InstallFailureMessage(InstallOutcome::Rejected)), "资源下载失败,请重启本软件！");
  EXPECT_EQ(InstallFailureMessage(InstallOutcome::Installed), "");
  EXPECT_EQ(InstallFailureMessage(InstallOutcome::Stopped), "");
}

}  // namespace
}  // namespace talvane
