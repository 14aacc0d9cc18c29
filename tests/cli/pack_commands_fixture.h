/*
 * Sets up the shared ground for the pack command tests: a staged program folder, a game folder
 * whose package list starts as the single line "Game\a.zip", and a loopback site serving pictures,
 * zips and a file host page. The tests register bytes in PackSite with Set; its one route looks
 * them up by folder and name, counting every request, so a test can prove what was or was not
 * fetched. Config writes a configuration page built from section texts such as CleanMaps and
 * CustomSkins into a new file each time. Cli runs talvane-cli on the two folders, and List and
 * Pack read back the package list and the pack files.
 */
#pragma once
// What the tests of talvane-cli's pack commands share: a program folder of their own (the build's
// cc.edb, settings and he\s.zip copied into a sandbox), a sandbox game folder and a loopback pack
// site, and the call of talvane-cli on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "game/mount_list.h"
#include "heroes/applied_skins.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "tests/support/dead_process.h"
#include "tests/support/file_host_page.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pack_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/staged_program_folder.h"
#include "tests/support/temp_folder.h"
#include "text/encoding.h"

namespace talvane {
namespace pack_commands {
using testing::EndedProcessId;
using testing::LeftoverName;
using testing::ZipBytes;
namespace fs = std::filesystem;
using nlohmann::json;
using testing::ProgramResult;
using testing::RunProgramWithErrors;

// These bytes begin with the JPEG and PNG signatures followed by plain text. Tests compare their
// sizes and bytes with what the commands save.
inline const std::string kJpeg = "\xFF\xD8\xFF\xE0 a preview";
inline const std::string kPng = "\x89PNG\r\n\x1A\n a preview";

// The publisher's site: pictures and packs by name, a file host page, all counted.
struct PackSite {
  PackSite() {
    // The route matches "/folder/name" and looks up the key "folder/name". Files under "page" are
    // served as HTML and all others as octet-stream. An unknown key gets a 404 with no body, and
    // it is still counted.
    server.routes().Get(R"(/(\w+)/([\w.]+))", [this](const httplib::Request& q, httplib::Response& a) {
      ++requests;
      std::lock_guard lock(mutex);
      const auto found = files.find(std::string(q.matches[1]) + "/" + std::string(q.matches[2]));
      if (found == files.end()) {
        a.status = 404;
        return;
      }
      a.set_content(found->second, q.matches[1] == "page" ? "text/html" : "application/octet-stream");
    });
    server.Start();
  }
  // Takes the mutex because the server thread reads files while tests may add to it.
  void Set(const std::string& path, std::string bytes) {
    std::lock_guard lock(mutex);
    files[path] = std::move(bytes);
  }
  std::string Url(const std::string& path) const { return server.url("/" + path); }

  std::mutex mutex;
  std::map<std::string, std::string> files;
  // Atomic because the handler increments it on the server thread while tests read it without the
  // lock.
  std::atomic<int> requests{0};
  testing::LoopbackServer server;
};

struct PackCommands : ::testing::Test {
  TempFolder program;
  TempFolder game;
  PackSite site;

  void SetUp() override {
    testing::StageProgramFolder(TALVANE_TEST_BIN_DIR, program.host);
    testing::StageGameFolder(game.host);
    // Every test starts from this single line, and its checks compare the list with it exactly.
    ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), "Game\\a.zip\r\n"));

    site.Set("pic/1.jpg", kJpeg);
    site.Set("pic/2.png", kPng);
    site.Set("pic/3.jpg", kJpeg);
    // Each zip has a different size, so a comparison with ZipBytes of the same size shows which
    // pack arrived.
    site.Set("zip/ditu1.zip", ZipBytes(60000));
    site.Set("zip/ditu2.zip", ZipBytes(70000));
    site.Set("zip/he2.zip", ZipBytes(80000));
    // A file host page pointing at zip/he2.zip with cookies "V" and "W". Installing custom skin 2
    // goes through this page.
    site.Set("page/he2", testing::FileHostMainBlock(site.Url("zip/he2.zip"), "V", "W"));
  }

  // A configuration page with the catalogue's map and custom hero skin sections.
  std::string Config(const std::string& maps, const std::string& customSkins, const std::string& customSwitch = "y") {
    // The counter gives each call its own file, so a page written earlier in a test stays as it
    // was.
    const fs::path page = program.host / ("config" + std::to_string(++configs_) + ".html");
    std::ofstream(page) << "<div class=\"txtcont\"><p>[mmmm][ditu-" << maps << "-ditu][zzpf-" << customSkins
                        << "-zzpf][/mmmm]</p><p>[jjjj]<ffxz>" << customSwitch << "</xz>[/jjjj]<br /><br /></p></div>";
    return page.string();
  }
  // Two map records, each written as <n-name----preview====pack-n> under a count of 2. The first
  // name is Chinese so names are checked for encoding.
  std::string CleanMaps() {
    return "!-2-!<1-地图一----" + site.Url("pic/1.jpg") + "====" + site.Url("zip/ditu1.zip") + "-1>\r\n<2-Map two----" +
           site.Url("pic/2.png") + "====" + site.Url("zip/ditu2.zip") + "-2>";
  }
  std::string CustomSkins() {
    return "!-2-!<1-Annie[]Base----" + site.Url("pic/3.jpg") + "====" + site.Url("zip/none.zip") +
           "-1><2-Annie[]Tibbers----" + site.Url("pic/3.jpg") + "====" + site.Url("page/he2") + "-2>";
  }

  // Pass withFolders=false for commands such as catalogue, which are called without the program
  // and game folders.
  ProgramResult Cli(std::vector<std::string> args, bool withFolders = true) {
    args.insert(args.begin(), TALVANE_CLI);
    if (withFolders)
      args.insert(args.end(), {"--program-dir", program.host.string(), "--game-root", game.host.string()});
    return RunProgramWithErrors(args);
  }
  std::string List() { return ReadFileBytes(MountListPath(game.program)); }
  Path Pack(const std::string& name) { return ModFolderPath(game.program) / name; }

 private:
  int configs_ = 0;
};

}  // namespace pack_commands
}  // namespace talvane
