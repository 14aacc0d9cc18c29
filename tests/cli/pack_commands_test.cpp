// talvane-cli's pack commands, run as a child process on a program folder of their own (the build's
// cc.edb, settings and he\s.zip copied into a sandbox), a sandbox game folder and a loopback pack
// site.
#include "tests/cli/pack_commands_fixture.h"
#include "tests/support/system_words.h"
#include "tests/support/zip_archive.h"

namespace talvane {
namespace pack_commands {
namespace {
// Picture 1 is already cached, with bytes differing from the site's, so only picture 2 should be
// fetched. The preview count and the request counter both show this.
TEST_F(PackCommands, ListShowsTheItemsAndFetchesOnlyTheMissingPreviews) {
  const std::string config = Config(CleanMaps(), CustomSkins());
  fs::create_directories(program.host / "ditu");
  std::ofstream(program.host / "ditu" / "1.jpg") << kJpeg + " cached";

  const ProgramResult listed = Cli({"packs", "list", "ditu", "--config", config, "--json"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  const json out = json::parse(listed.out, nullptr, false);
  ASSERT_FALSE(out.is_discarded()) << listed.out;
  EXPECT_EQ(out["count"], 2);
  ASSERT_EQ(out["items"].size(), 2u);
  EXPECT_EQ(out["items"][0]["n"], 1);
  EXPECT_EQ(out["items"][0]["name"], "地图一");
  EXPECT_EQ(out["items"][0]["preview"], (program.host / "ditu" / "1.jpg").string());
  EXPECT_EQ(out["items"][0]["previewBytes"], (kJpeg + " cached").size());  // the cached picture, as it is
  EXPECT_EQ(out["items"][1]["name"], "Map two");
  EXPECT_EQ(out["items"][1]["previewBytes"], kPng.size());
  // The PNG preview is saved as 2.jpg: the cache name comes from the record number, whatever the
  // picture's format.
  EXPECT_EQ(ReadFileBytes((program.host / "ditu" / "2.jpg").string()), kPng);
  // The one request is for pic/2.png; the cached 1.jpg was not fetched again.
  EXPECT_EQ(site.requests, 1);

  // Everything cached now: the plain listing makes no request.
  const ProgramResult again = Cli({"packs", "list", "ditu", "--config", config});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find("1\t地图一\t" + (program.host / "ditu" / "1.jpg").string() + " (" +
                           std::to_string((kJpeg + " cached").size()) + " bytes)\n"),
            std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find("2\tMap two\t"), std::string::npos) << again.out;
  // With both previews cached, the plain listing makes no request at all.
  EXPECT_EQ(site.requests, 1);

  const ProgramResult custom = Cli({"packs", "list", "zzpf", "--config", config, "--json"});
  // The custom skin record "Annie[]Tibbers" is listed by the part after "[]".
  EXPECT_EQ(json::parse(custom.out, nullptr, false)["items"][1]["name"], "Tibbers");
}

// Each call is refused with exit 2: "map" is no kind, the settings name no configuration page, a
// number is 0, not a number or missing, or an argument is left out. No call may touch the package
// list.
TEST_F(PackCommands, ListAndInstallRefuseWrongCalls) {
  const std::string config = Config(CleanMaps(), CustomSkins());
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"packs", "list", "map", "--config", config},
           {"packs", "list", "ditu"},
           {"packs", "install", "ditu", "0", "--config", config},
           {"packs", "install", "ditu", "x", "--config", config},
           {"packs", "install", "ditu", "--config", config},
           {"packs", "remove", "ditu"},
           {"packs", "import"},
           {"packs", "unpack", "ditu"},
       }) {
    std::string call;
    for (const std::string& a : args) call += a + " ";
    EXPECT_EQ(Cli(args).exitCode, 2) << call;
  }
  EXPECT_EQ(List(), "Game\\a.zip\r\n");
}

TEST_F(PackCommands, InstallDownloadsAndMountsThePack) {
  const std::string config = Config(CleanMaps(), CustomSkins());
  // A download that was killed left its temporary file: the install begins by removing it.
  ASSERT_TRUE(CreateDirectory(ModFolderPath(game.program)));
  // The leftover's name is built with the id of a process that has ended, so the install can take
  // it as an abandoned download and remove it.
  const Path leftover = ModFolderPath(game.program) / LeftoverName("ditu2.zip", EndedProcessId());
  ASSERT_TRUE(WriteFileWhole(leftover, std::string(70000, 'x')));
  const ProgramResult installed = Cli({"packs", "install", "ditu", "2", "--config", config});
  ASSERT_EQ(installed.exitCode, 0) << installed.err;
  EXPECT_NE(installed.out.find("安装完成，请进入游戏体验！"), std::string::npos) << installed.out;
  // The progress goes to standard error, which keeps the success message on standard output apart
  // from it.
  EXPECT_NE(installed.err.find("已下载：100%"), std::string::npos) << installed.err;  // the progress bar
  EXPECT_EQ(ReadFileBytes(Pack("ditu2.zip")), ZipBytes(70000));
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\ditu2.zip\r\n");
  EXPECT_FALSE(FileExists(leftover));

  // The next map takes the line.
  ASSERT_EQ(Cli({"packs", "install", "ditu", "1", "--config", config}).exitCode, 0);
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\ditu1.zip\r\n");
}

// Annie is first applied as skin 3. Installing custom skin 2 must put her back to "1", download
// he2.zip through the file host page and put he1.zip in place.
TEST_F(PackCommands, ACustomHeroSkinInstallPutsItsHeroBackToTheDefaultSkin) {
  const std::string config = Config(CleanMaps(), CustomSkins());
  ASSERT_EQ(RunProgramWithErrors({TALVANE_CLI, "apply", "Annie", "3", "--program-dir", program.host.string(),
                                  "--game-root", game.host.string()})
                .exitCode,
            0);
  ASSERT_EQ(ReadAppliedSkinValue(program.program, "Annie"), "3");
  const ProgramResult installed = Cli({"packs", "install", "zzpf", "2", "--config", config});
  ASSERT_EQ(installed.exitCode, 0) << installed.err;
  EXPECT_NE(installed.out.find("Annie: back to its default skin"), std::string::npos) << installed.out;
  EXPECT_EQ(ReadFileBytes(Pack("he2.zip")), ZipBytes(80000));  // through the file host's page
  EXPECT_TRUE(FileExists(Pack("he1.zip")));                    // the first custom skin put in place
  EXPECT_EQ(ReadAppliedSkinValue(program.program, "Annie"), "1");
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\he2.zip\r\n");
}

TEST_F(PackCommands, InstallFailuresExitWithTheWindowsMessage) {
  // Sizes and bodies the install must refuse: 52223 bytes of zip, and an HTML body past 60000
  // bytes that is big enough but is no zip.
  site.Set("zip/small.zip", ZipBytes(52223));
  site.Set("zip/login.zip", "<html>" + std::string(60000, ' ') + "</html>");
  const std::string maps = "!-4-!<1-Gone----p====" + site.Url("zip/none.zip") +
                           "-1><2-Small----p====" + site.Url("zip/small.zip") +
                           "-2><3-Login----p====" + site.Url("zip/login.zip") + "-3><4-No pack address-4>";
  struct Case {
    const char* what;
    std::string tag, n, customSwitch, message;
  } cases[] = {
      {"an error answer", "ditu", "1", "y", "资源下载失败,重启软件即可！"},
      {"a pack of 52223 bytes", "ditu", "2", "y", "资源下载失败,请重启本软件！"},
      {"a page where the pack should be", "ditu", "3", "y", "资源下载失败,请重启本软件！"},
      {"a record without a pack URL", "ditu", "4", "y", "资源下载失败,重启软件即可！"},
      {"a record the catalogue lacks", "ditu", "9", "y", "资源下载失败,重启软件即可！"},
      {"custom hero skins switched off", "zzpf", "2", "n", "有封号风险，暂停使用自制英雄皮肤！"},
      {"no custom hero skin switch", "zzpf", "2", "", "does not allow custom hero skins"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string config = Config(maps, CustomSkins(), c.customSwitch);
    const ProgramResult failed = Cli({"packs", "install", c.tag, c.n, "--config", config});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find(c.message), std::string::npos) << failed.err;
    // After any failure the list still has only its first line, and no pack file of any record
    // exists.
    EXPECT_EQ(List(), "Game\\a.zip\r\n");
    for (const char* name : {"ditu1.zip", "ditu2.zip", "ditu3.zip", "ditu4.zip", "ditu9.zip", "he2.zip"}) {
      EXPECT_FALSE(FileExists(Pack(name))) << name;
    }
  }
  // A click on the custom skins puts the first one in place even when the switch then refuses.
  EXPECT_EQ(ReadFileBytes(Pack("he1.zip")), ReadFileBytes(program.File("he\\s.zip")));
}

// A record whose file host page is gone: the player sees the window's message, and the status the
// host answered is the cause on standard error.
TEST_F(PackCommands, InstallNamesTheStatusOfAFileHostPageThatIsGone) {
  // "page/gone" was never set on the site, so it answers 404. The install must name that status as
  // its cause.
  const std::string config = Config("!-1-!<1-Gone----p====" + site.Url("page/gone") + "-1>", CustomSkins());
  const ProgramResult failed = Cli({"packs", "install", "ditu", "1", "--config", config});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.err.find("资源下载失败,重启软件即可！"), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find("talvane-cli packs install: no download page: the file host answered 404 Not Found"),
            std::string::npos)
      << failed.err;
  EXPECT_EQ(List(), "Game\\a.zip\r\n");
  EXPECT_FALSE(FileExists(Pack("ditu1.zip")));
}

// Each fault of the network ends `packs install` within the short waits with the window's message
// and exit 1, and leaves the package folder and the list as they were; the answers that are sound
// despite their form (encoded, chunked, redirected, over HTTPS) install.
TEST_F(PackCommands, RemoveTakesThePacksLineAndFileAndSaysWhenItIsNotInstalled) {
  ASSERT_TRUE(WriteFileWhole(Pack("yan3.zip"), "zip"));
  ASSERT_TRUE(WriteFileWhole(Pack("ditu1.zip"), "zip"));
  const std::string list = "Game\\a.zip\r\nLogz\\ditu1.zip\r\nLogz\\yan3.zip\r\nGame\\b.zip\r\n";
  ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), list));
  // Tag "yanp" with number 2 names yan2.zip, which is neither listed nor on disk. The exit is 1,
  // standard output stays empty and the list stays as it was.
  const ProgramResult absent = Cli({"packs", "remove", "yanp", "2"});
  EXPECT_EQ(absent.exitCode, 1);
  EXPECT_EQ(absent.err, "talvane-cli packs remove: yan2.zip is not installed; nothing to remove\n");
  EXPECT_EQ(absent.out, "");
  EXPECT_EQ(List(), list);

  // "wards" is the word for yanp, so this removes yan3.zip and its line and nothing else.
  const ProgramResult removed = Cli({"packs", "remove", "wards", "3"});
  EXPECT_EQ(removed.exitCode, 0) << removed.err;
  EXPECT_EQ(removed.out, "removed yan3.zip and its line in the package list\n");
  EXPECT_FALSE(FileExists(Pack("yan3.zip")));
  EXPECT_TRUE(FileExists(Pack("ditu1.zip")));
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\ditu1.zip\r\nGame\\b.zip\r\n");  // the others, in their order
}

// The pack's line is only in the stash, not in the list. Removing it must delete the file, drop
// the line from the stash and leave the list as it is.
TEST_F(PackCommands, RemoveTakesAParkedLineOutOfTheStash) {
  // The window closed: the program's lines wait in the stash for its next start.
  ASSERT_TRUE(WriteFileWhole(Pack("ditu2.zip"), "zip"));
  ASSERT_TRUE(WriteFileWhole(MountStashPath(game.program), "Logz\\he1.zip\r\nLogz\\ditu2.zip\r\nLogz\\yan1.zip\r\n"));
  const ProgramResult removed = Cli({"packs", "remove", "maps", "2"});
  EXPECT_EQ(removed.exitCode, 0) << removed.err;
  EXPECT_FALSE(FileExists(Pack("ditu2.zip")));
  EXPECT_EQ(ReadFileBytes(MountStashPath(game.program)), "Logz\\he1.zip\r\nLogz\\yan1.zip\r\n");
  EXPECT_EQ(List(), "Game\\a.zip\r\n");
  // The next start brings back the others only.
  ASSERT_EQ(RunProgramWithErrors({TALVANE_CLI, "mount", "restore", "--game-root", game.host.string()}).exitCode, 0);
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\he1.zip\r\nLogz\\yan1.zip\r\n");
}

// `packs installed` lists what the window's 已安装 page shows; `packs remove FILE` takes any of
// its rows away, an imported zip's too.
TEST_F(PackCommands, InstalledListsEveryProgramLineAndRemoveTakesOneByName) {
  // Whole zips, but for the parked one, which is marked broken.
  const std::string pack = testing::SamplePack().bytes;
  for (const char* name : {"he1.zip", "ditu2.zip"}) ASSERT_TRUE(WriteFileWhole(Pack(name), pack));
  ASSERT_TRUE(WriteFileWhole(Pack("yan1.zip"), "zip"));
  // Both the list and the file name are in GBK. The output shows the name in UTF-8.
  ASSERT_TRUE(WriteFileWhole(Pack(Utf8ToGbk("我的.zip")), pack));
  ASSERT_TRUE(WriteFileWhole(MountListPath(game.program),
                             Utf8ToGbk("Game\\a.zip\r\nLogz\\he1.zip\r\nLogz\\ditu2.zip\r\nLogz\\我的.zip\r\n"
                                       "Logz\\jiemain3.zip\r\n")));
  ASSERT_TRUE(WriteFileWhole(MountStashPath(game.program), "Logz\\yan1.zip\r\n"));

  const ProgramResult listed = Cli({"packs", "installed"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  // Rows follow the list's order, then the stash's. The kind comes from the file name: a name
  // matching no kind is "imported". A listed line whose file is absent is flagged as missing, and
  // the 3-byte yan1.zip as broken.
  EXPECT_EQ(listed.out,
            "skins\the1.zip\tlisted\n"
            "maps\tditu2.zip\tlisted\n"
            "imported\t我的.zip\tlisted\n"
            "ui\tjiemain3.zip\tlisted, file missing\n"
            "wards\tyan1.zip\tparked, broken (the file is too short to be a zip archive)\n");
  const ProgramResult asJson = Cli({"packs", "installed", "--json"});
  ASSERT_EQ(asJson.exitCode, 0) << asJson.err;
  const json rows = json::parse(asJson.out);
  EXPECT_EQ(rows["count"], 5);
  EXPECT_EQ(rows["packs"][1], (json{{"kind", "maps"},
                                    {"n", 2},
                                    {"file", "ditu2.zip"},
                                    {"parked", false},
                                    {"filePresent", true},
                                    {"broken", false}}));
  EXPECT_EQ(rows["packs"][4]["broken"], true);
  EXPECT_EQ(rows["packs"][4]["problem"], "the file is too short to be a zip archive");
  EXPECT_EQ(rows["packs"][2]["kind"], "imported");
  // An imported pack has no record number, so n is 0.
  EXPECT_EQ(rows["packs"][2]["n"], 0);
  EXPECT_EQ(rows["packs"][4]["parked"], true);

  struct Case {
    std::string file;
    int exitCode;
    std::string out, err, listAfter, stashAfter;
  } cases[] = {
      {"我的.zip", 0, "removed 我的.zip and its line in the package list\n", "",
       "Game\\a.zip\r\nLogz\\he1.zip\r\nLogz\\ditu2.zip\r\nLogz\\jiemain3.zip\r\n", "Logz\\yan1.zip\r\n"},
      {"jiemain3.zip", 0, "removed jiemain3.zip and its line in the package list\n", "",
       "Game\\a.zip\r\nLogz\\he1.zip\r\nLogz\\ditu2.zip\r\n", "Logz\\yan1.zip\r\n"},
      {"yan1.zip", 0, "removed yan1.zip and its line in the package list\n", "",
       "Game\\a.zip\r\nLogz\\he1.zip\r\nLogz\\ditu2.zip\r\n", ""},
      {"gone.zip", 1, "", "talvane-cli packs remove: gone.zip is not installed; nothing to remove\n",
       "Game\\a.zip\r\nLogz\\he1.zip\r\nLogz\\ditu2.zip\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ProgramResult removed = Cli({"packs", "remove", c.file});
    EXPECT_EQ(removed.exitCode, c.exitCode) << removed.err;
    EXPECT_EQ(removed.out, c.out);
    EXPECT_EQ(removed.err, c.err);
    EXPECT_FALSE(FileExists(Pack(Utf8ToGbk(c.file))));
    EXPECT_EQ(GbkToUtf8(List()), c.listAfter);
    EXPECT_EQ(ReadFileBytes(MountStashPath(game.program)), c.stashAfter);
  }
  // Only the two untouched packs remain listed.
  EXPECT_EQ(Cli({"packs", "installed"}).out, "skins\the1.zip\tlisted\nmaps\tditu2.zip\tlisted\n");

  // A list that cannot be read is told, not shown as nothing installed.
  fs::remove(game.host / "Game" / "ClientZips.txt");
  // A folder where the list file should be makes the list unreadable. The command must fail with
  // exit 1 instead of printing an empty list.
  fs::create_directories(game.host / "Game" / "ClientZips.txt" / "in the way");
  const ProgramResult unread = Cli({"packs", "installed"});
  EXPECT_EQ(unread.exitCode, 1);
  EXPECT_EQ(unread.out, "");
  EXPECT_NE(unread.err.find("talvane-cli packs installed: "), std::string::npos) << unread.err;
}

// KIND goes by its word as by its tag, wherever a KIND is taken.
TEST_F(PackCommands, KindsGoByTheirWords) {
  const std::string config = Config(CleanMaps(), CustomSkins());
  struct Case {
    const char* word;
    const char* tag;
  } cases[] = {{"maps", "ditu"},  {"skins", "zzpf"}, {"ui", "jiem"},
               {"other", "qita"}, {"wards", "yanp"}, {"Maps", "ditu"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const ProgramResult byWord = Cli({"packs", "list", c.word, "--config", config, "--json"});
    const ProgramResult byTag = Cli({"packs", "list", c.tag, "--config", config, "--json"});
    EXPECT_EQ(byWord.exitCode, 0) << byWord.err;
    EXPECT_EQ(byWord.out, byTag.out);
    // catalogue is called without the folders; only its kind argument differs between the two
    // runs.
    const ProgramResult catalogue = Cli({"catalogue", config, "--kind", c.word, "--json"}, false);
    EXPECT_EQ(catalogue.exitCode, 0) << catalogue.err;
    EXPECT_EQ(catalogue.out, Cli({"catalogue", config, "--kind", c.tag, "--json"}, false).out);
  }
  EXPECT_EQ(json::parse(Cli({"packs", "list", "maps", "--config", config, "--json"}).out)["count"], 2);

  const ProgramResult unknown = Cli({"packs", "list", "map", "--config", config});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("KIND is skins (zzpf), maps (ditu), ui (jiem), other (qita) or wards (yanp)"),
            std::string::npos)
      << unknown.err;
  const ProgramResult unknownKind = Cli({"catalogue", config, "--kind", "map"}, false);
  EXPECT_EQ(unknownKind.exitCode, 2);
  EXPECT_NE(unknownKind.err.find("--kind is skins (zzpf), maps (ditu)"), std::string::npos) << unknownKind.err;
}

// Without --config, the commands read the configuration page the settings name, as the window does.
TEST_F(PackCommands, TheConfigurationIsTheSettingsPageWithoutConfig) {
  const std::string page = ReadFileBytes(Config(CleanMaps(), CustomSkins()));
  site.Set("blog/config.html", page);
  const std::string settings = program.File("talvane.ini");

  // The settings name no page: each command that needs one says to give --config.
  const std::vector<std::vector<std::string>> calls = {
      {"packs", "list", "maps"},
      {"packs", "install", "maps", "1"},
      {"catalogue", "--kind", "maps", "--program-dir", program.host.string()},
      {"catalogue", "check", "--program-dir", program.host.string()},
  };
  for (const std::vector<std::string>& call : calls) {
    SCOPED_TRACE(call[0] + " " + call[1]);
    // Only the packs calls get the folders from Cli; the catalogue calls carry --program-dir
    // themselves.
    const ProgramResult refused = Cli(call, call[0] == "packs");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("--config SOURCE"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("talvane.ini"), std::string::npos) << refused.err;
  }
  // The refusals happen before any fetch, so the site has seen no request and nothing was
  // installed.
  EXPECT_EQ(site.requests, 0);
  EXPECT_EQ(List(), "Game\\a.zip\r\n");

  // Once the settings name the site's page under [addresses] RemotePage, the same calls work
  // without --config.
  ASSERT_TRUE(WriteIniValue(settings, "addresses", "RemotePage", site.Url("blog/config.html")));
  const ProgramResult listed = Cli({"packs", "list", "maps", "--json"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_EQ(json::parse(listed.out)["items"][1]["name"], "Map two");
  const ProgramResult installed = Cli({"packs", "install", "maps", "2"});
  ASSERT_EQ(installed.exitCode, 0) << installed.err;
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\ditu2.zip\r\n");
  const ProgramResult records = Cli({"catalogue", "--kind", "maps", "--program-dir", program.host.string()}, false);
  ASSERT_EQ(records.exitCode, 0) << records.err;
  EXPECT_EQ(records.out.substr(0, records.out.find('\n')), "2 records");

  // --config wins over the settings; SOURCE and --config together are one page too many.
  const std::string other =
      Config("!-1-!<1-Only----" + site.Url("pic/1.jpg") + "====" + site.Url("zip/ditu1.zip") + "-1>", CustomSkins());
  EXPECT_EQ(json::parse(Cli({"packs", "list", "maps", "--config", other, "--json"}).out)["count"], 1);
  // A SOURCE and a --config together is a wrong call, with exit 2.
  EXPECT_EQ(Cli({"catalogue", other, "--config", other, "--kind", "maps"}, false).exitCode, 2);
}

TEST_F(PackCommands, ARemovalThatFailsSaysWhy) {
  // A folder where the pack file should be: it is there, and it cannot be deleted as a file.
  const fs::path inTheWay = game.host / "Game" / "Logz" / "ditu3.zip";
  // The file inside makes the folder non-empty, so deleting it as a file fails. The message ends
  // with the system's own words for that, from FolderInTheWayWords.
  fs::create_directories(inTheWay / "inside");
  const ProgramResult failed = Cli({"packs", "remove", "ditu", "3"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.err.find("talvane-cli packs remove: cannot delete " + inTheWay.string() + ": " +
                            testing::FolderInTheWayWords()),
            std::string::npos)
      << failed.err;
  EXPECT_EQ(failed.out, "");
  EXPECT_TRUE(fs::exists(inTheWay / "inside"));
}

TEST_F(PackCommands, ImportCopiesAZipAndRefusesWhatIsNone) {
  TempFolder downloads;
  // A Chinese name, so the test covers the conversion from the host path to the GBK name in the
  // package folder and the list.
  const fs::path zip = downloads.host / HostFromUtf8("我的.zip");
  std::ofstream(zip) << "my pack";
  const ProgramResult imported = Cli({"packs", "import", Utf8Of(zip)});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  EXPECT_NE(imported.out.find("导入安装成功，请进入游戏体验！"), std::string::npos) << imported.out;
  EXPECT_EQ(ReadFileBytes(Pack(Utf8ToGbk("我的.zip"))), "my pack");
  EXPECT_EQ(GbkToUtf8(List()), "Game\\a.zip\r\nLogz\\我的.zip\r\n");

  // Same content, but the extension is ".ZIP" in capitals, and the import refuses it.
  const fs::path rar = downloads.host / "pack.ZIP";
  std::ofstream(rar) << "my pack";
  const ProgramResult refused = Cli({"packs", "import", rar.string()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("文件格式不正确，应为.zip后缀格式的压缩文件，请重新选择！"), std::string::npos)
      << refused.err;

  // A missing source fails with the import's message and adds no line and no file.
  const ProgramResult missing = Cli({"packs", "import", (downloads.host / "gone.zip").string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("导入失败："), std::string::npos) << missing.err;
  EXPECT_EQ(GbkToUtf8(List()), "Game\\a.zip\r\nLogz\\我的.zip\r\n");
  EXPECT_FALSE(FileExists(Pack("gone.zip")));
}

TEST_F(PackCommands, CatalogueCheckPassesACleanCatalogue) {
  // Two maps and one custom skin: three records, all of them with reachable previews and packs.
  const std::string clean =
      Config(CleanMaps(), "!-1-!<1-Annie[]Tibbers----" + site.Url("pic/3.jpg") + "====" + site.Url("page/he2") + "-1>");
  const ProgramResult passed = Cli({"catalogue", "check", clean}, false);
  EXPECT_EQ(passed.exitCode, 0) << passed.out << passed.err;
  EXPECT_EQ(passed.out, "3 records checked, 0 problems\n");
  // A page without a catalogue, or none at all, is no clean catalogue.
  const fs::path empty = program.host / "empty.html";
  // A page with no catalogue section, and a file that does not exist, both fail with exit 1 as
  // "holds no catalogue".
  std::ofstream(empty) << "<div class=\"txtcont\"><p>[jjjj][/jjjj]<br /><br /></p></div>";
  for (const std::string& source : {empty.string(), (program.host / "gone.html").string()}) {
    const ProgramResult nothing = Cli({"catalogue", "check", source}, false);
    EXPECT_EQ(nothing.exitCode, 1) << source;
    EXPECT_NE(nothing.err.find("holds no catalogue"), std::string::npos) << nothing.err;
  }
  // Nothing of a game or program folder is touched.
  EXPECT_FALSE(fs::exists(program.host / "ditu"));
  EXPECT_EQ(List(), "Game\\a.zip\r\n");
  EXPECT_TRUE(fs::is_empty(game.host / "Game" / "Logz"));
}

TEST_F(PackCommands, CatalogueCheckNamesEachProblemOnce) {
  site.Set("pic/broken.jpg", "<html>not found</html>");
  site.Set("zip/small.zip", ZipBytes(52223));
  // Record 1 has an HTML body as its preview, record 2 a 52223-byte pack, and record 3 an empty
  // name. The skins section holds no records.
  const std::string maps = "!-3-!<1-Broken preview----" + site.Url("pic/broken.jpg") +
                           "====" + site.Url("zip/ditu1.zip") + "-1><2-Small pack----" + site.Url("pic/1.jpg") +
                           "====" + site.Url("zip/small.zip") + "-2><3-----" + site.Url("pic/2.png") +
                           "====" + site.Url("zip/ditu2.zip") + "-3>";
  const std::string config = Config(maps, "!-0-!");
  const ProgramResult checked = Cli({"catalogue", "check", config}, false);
  EXPECT_EQ(checked.exitCode, 1);
  std::vector<std::string> lines;
  // Splits the output at each newline; text after the last newline would be dropped.
  for (size_t at = 0, end; (end = checked.out.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(checked.out.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), 4u) << checked.out;
  EXPECT_TRUE(lines[0].starts_with("ditu 1: preview " + site.Url("pic/broken.jpg") + " is neither")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("ditu 2: pack " + site.Url("zip/small.zip") + " is 50 KiB or less (52223 bytes)"))
      << lines[1];
  EXPECT_EQ(lines[2], "ditu 3: no name");
  EXPECT_EQ(lines[3], "3 records checked, 3 problems");

  const ProgramResult asJson = Cli({"catalogue", "check", config, "--json"}, false);
  EXPECT_EQ(asJson.exitCode, 1);
  const json out = json::parse(asJson.out, nullptr, false);
  EXPECT_EQ(out["records"], 3);
  ASSERT_EQ(out["problems"].size(), 3u);
  EXPECT_EQ(out["problems"][2]["kind"], "ditu");
  EXPECT_EQ(out["problems"][2]["n"], 3);
  EXPECT_EQ(out["problems"][2]["problem"], "no name");
}

// A section whose count is far past its records lists the records it holds, at once.
TEST_F(PackCommands, CatalogueListsTheRecordsPresentWhateverTheCountSays) {
  // Records with empty previews and placeholder pack addresses; only their names and their count
  // are looked at.
  const std::string records = "<1-a----====u1-1><2-b----====u2-2><3-c----====u3-3>";
  const std::string pastItsRecords = Config("!-2000000000-!" + records, "");
  const ProgramResult listed = Cli({"catalogue", pastItsRecords, "--kind", "ditu", "--json"}, false);
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  const json out = json::parse(listed.out);
  EXPECT_EQ(out["count"], 2000000000);
  ASSERT_EQ(out["records"].size(), 3u);
  EXPECT_EQ(out["records"][2]["name"], "c");
  auto firstLine = [](const std::string& text) { return text.substr(0, text.find('\n')); };
  EXPECT_EQ(firstLine(Cli({"catalogue", pastItsRecords, "--kind", "ditu"}, false).out),
            "3 records (the section's count says 2000000000)");
  // With a count of 2, below the three records, the first line is a plain "2 records". The note
  // appears only when the count is above the records present.
  EXPECT_EQ(firstLine(Cli({"catalogue", Config("!-2-!" + records, ""), "--kind", "ditu"}, false).out), "2 records");
}

}  // namespace
}  // namespace pack_commands
}  // namespace talvane
