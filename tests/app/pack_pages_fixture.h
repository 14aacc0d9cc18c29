#pragma once
// What the tests of the pack pages, the import button and the download window share: the fake
// toolkit over a temporary program folder and game folder with a real hero table, and a loopback
// pack site for real downloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "app/app_state.h"
#include "app/download_window.h"
#include "app/installed_page.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "app/pack_pages.h"
#include "app/shade_strip.h"
#include "app/skin_colours.h"
#include "app/skin_panel.h"
#include "app/startup.h"
#include "game/mount_list.h"
#include "heroes/applied_skins.h"
#include "heroes/hero_fields.h"
#include "platform/files.h"
#include "tests/support/fake_message_boxes.h"
#include "tests/support/fake_toolkit.h"
#include "tests/support/held_answer.h"
#include "tests/support/hero_table_fixture.h"
#include "tests/support/loopback_server.h"
#include "tests/support/odd_files.h"
#include "tests/support/pack_bytes.h"
#include "tests/support/png_pixels.h"
#include "tests/support/temp_folder.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace pack_pages {
using testing::ZipBytes;
namespace fs = std::filesystem;
using testing::RosterLine;

inline constexpr int kZzpf = 0, kDitu = 1, kJiem = 2, kQita = 3, kYanp = 4;

// A catalogue section in GBK: count, then records "<n-" body "-n>" separated by CR LF.
inline std::string Section(std::string_view tag, std::string_view count, const std::vector<std::string>& bodies) {
  std::string text = JoinText("[", tag, "-!-", count, "-!\r\n");
  for (size_t i = 0; i < bodies.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    text += JoinText("<", n, "-", bodies[i], "-", n, ">\r\n");
  }
  return Utf8ToGbk(text + JoinText("-", tag, "]"));
}

struct PackPages : ::testing::Test {
  FakeToolkit ui;
  AppState app;
  TempFolder program, game, elsewhere;
  testing::LoopbackServer server;
  std::map<std::string, std::string> previews;  // what the preview GET answers
  std::map<std::string, int> asked;
  std::vector<std::string> opened;
  std::mutex askedMutex;

  void SetUp() override {
    fs::create_directories(game.host / "Game" / "Logz");
    std::ofstream(game.host / "Game" / "ClientZips.txt", std::ios::binary) << "Game\\a.zip\r\n";
    fs::create_directories(program.host / "he");
    std::ofstream(program.host / "he" / "s.zip", std::ios::binary) << ZipBytes(60000);
    const std::string db = HeroDatabasePath(program.program);
    ASSERT_TRUE(BuildHeroDatabase({RosterLine("Annie | 黑暗之女—安妮 | 黑暗之女-哥特-小红帽 | mage"),
                                   RosterLine("Garen | 德玛西亚之力—盖伦 | 德玛西亚之力 | fighter")},
                                  db, testing::TestHeroDbPassword().Reveal()));
    testing::FakeMessageBoxes boxes;
    ASSERT_TRUE(app.heroes.Open(db, testing::TestHeroDbPassword(), boxes));

    app.ProgramDir = program.program;
    app.GameRoot.Set(game.program);
    app.config.SiteBase = "http://site/";
    app.config.CustomSkinSwitch = "y";
    app.services.ui = &ui;
    app.services.httpGet = [this](const std::string& url) {
      std::lock_guard lock(askedMutex);
      ++asked[url];
      return previews.count(url) ? previews[url] : std::string();
    };
    app.services.openInBrowser = [this](std::string_view address) {
      opened.emplace_back(address);
      return true;
    };
    BuildMainWindow(app);
  }
  void TearDown() override { app.workers.JoinAll(std::chrono::seconds(30)); }

  FakeToolkit::Widget& List(int kind) { return ui.widget(app.main.packLists[static_cast<size_t>(kind)]); }
  FakeToolkit::Widget& Label(int kind) { return ui.widget(app.main.packLabels[static_cast<size_t>(kind)]); }
  std::string MountList() { return ReadFileBytes(MountListPath(game.program)); }
  std::string PackFile(const std::string& name) { return JoinText(game.program, "\\Game\\Logz\\", name); }
  int Asked() {
    std::lock_guard lock(askedMutex);
    int total = 0;
    for (const auto& [url, n] : asked) total += n;
    return total;
  }
  std::vector<std::string> MessageTexts() {
    std::vector<std::string> texts;
    for (const auto& m : ui.messages()) texts.push_back(m.text);
    return texts;
  }
  void Load(int kind) { LoadPackList(app, kind, {}); }
  std::pair<double, double> Fields(int record) {
    HeroCursor cursor = app.heroes.Lock();
    cursor.GoTo(record);
    return {cursor.ReadNumber(kAppliedSkin), cursor.ReadNumber(kAppliedIndex)};
  }
  // Waits, as the UI thread's loop does, until the window's job has ended and its end has been shown.
  bool AwaitFinished(const DownloadWindowState& window) {
    return ui.RunPostedCallsUntil([&] { return window.finished.load(); }, std::chrono::seconds(30));
  }
  // Joins the workers, then lets the UI thread take up what they handed over.
  void JoinWorkers() {
    EXPECT_TRUE(app.workers.JoinAll(std::chrono::seconds(30)).empty());
    ui.RunPostedCalls();
  }
  // Runs the download window for a click on item n of the kind, answering its question Yes, and
  // hands the open window to `check` once its job has ended; then closes it.
  void InstallAndWait(int kind, int n, const std::function<void(DownloadWindowState&)>& check = {}) {
    ui.QueueAnswer(MessageAnswer::Yes);
    ui.onModal = [&](ControlId) {
      const std::shared_ptr<DownloadWindowState> window = app.downloadWindow;
      ASSERT_TRUE(window);
      ASSERT_TRUE(AwaitFinished(*window));
      if (check) check(*window);
      ui.Fire(window->closeButton, EventKind::Clicked);
      EXPECT_FALSE(ui.widget(window->window).visible) << "a finished window closes";
    };
    InstallPackClicked(app, kind, n);
    ui.onModal = nullptr;
  }
};

// Real downloads from the loopback server through the window's worker.
struct PackDownloads : PackPages {
  testing::HeldAnswer held;
  void SetUp() override {
    PackPages::SetUp();
    server.routes().Get("/good.zip", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(ZipBytes(52224), "application/zip");
    });
    server.routes().Get("/small.zip", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(ZipBytes(52223), "application/zip");
    });
    server.routes().Get("/slow.zip", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(50000000, "application/zip", [this](size_t, size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return !held.released() && sink.write(std::string(4096, 'z').data(), 4096);
      });
    });
    server.routes().Get("/held.zip", [this](const httplib::Request&, httplib::Response& res) {
      held.Hold();
      res.set_content(ZipBytes(60000), "application/zip");
    });
    server.Start();
  }
  void Catalogue(std::string_view tag, const std::vector<std::string>& paths) {
    std::vector<std::string> bodies;
    // Custom hero skins are all Annie's.
    for (const std::string& p : paths)
      bodies.push_back(JoinText(tag == "zzpf" ? "Annie[]" : "", "n----====", server.url(p)));
    app.config.CatalogueText = Section(tag, std::to_string(paths.size()), bodies);
    Load(static_cast<int>(ResourceKindByTag(tag) - kResourceKinds.data()));
  }
};

}  // namespace pack_pages
}  // namespace talvane
