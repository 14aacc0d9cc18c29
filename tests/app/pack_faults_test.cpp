// The download window against every fault of the network: the loopback servers include HTTPS
// ones, whose certificates the tests make with OpenSSL, which the Windows build has not.
#include "tests/app/pack_pages_fixture.h"
#include "tests/support/net_fault_site.h"

namespace talvane {
namespace pack_pages {
namespace {

// Each fault of the network ends the window's job within the short waits, tells the player its
// message, and leaves the package folder and the list as they were; the answers that are sound
// despite their form (encoded, chunked, redirected, over HTTPS) install.
TEST_F(PackDownloads, NetworkFaultsAreToldInTimeAndLeaveNothing) {
  TempFolder certificates;
  testing::NetFaultSite site(certificates.host);
  ASSERT_TRUE(site.ready());
  const testing::ScopedFaultTransport transport(site.trustedCertificate());
  const std::vector<testing::NetFault> faults = site.Faults();
  std::vector<std::string> bodies;
  for (const testing::NetFault& fault : faults) bodies.push_back("n----====" + fault.url);
  app.config.CatalogueText = Section("ditu", std::to_string(bodies.size()), bodies);
  Load(kDitu);
  const fs::path logz = game.host / "Game" / "Logz";
  const auto entries = [&] { return FolderEntries(logz); };
  const std::string list = MountList();
  const std::vector<std::string> before = entries();

  for (size_t i = 0; i < faults.size(); ++i) {
    const testing::NetFault& fault = faults[i];
    SCOPED_TRACE(fault.what);
    const std::string name = "ditu" + std::to_string(i + 1) + ".zip";
    const size_t shown = ui.messages().size();
    std::string status;
    const auto start = std::chrono::steady_clock::now();
    InstallAndWait(kDitu, static_cast<int>(i + 1),
                   [&](DownloadWindowState& window) { status = ui.widget(window.status).text; });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    const auto messages = ui.messages();
    if (fault.end == testing::FaultEnd::Installed) {
      EXPECT_EQ(messages.size(), shown + 1) << "the question and no failure message";
      EXPECT_EQ(status, GBK("安装完成，请进入游戏体验！"));
      EXPECT_EQ(ReadFileBytes(PackFile(name)), testing::NetFaultSite::Pack());
      EXPECT_EQ(MountList(), "Game\\a.zip\r\nLogz\\" + name + "\r\n");
      std::vector<std::string> expected = before;
      expected.push_back(name);
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(entries(), expected);
    } else {
      EXPECT_EQ(messages.size(), shown + 2) << "the question and the failure message";
      // The cause is known for every row: the message names it instead of asking for a restart.
      EXPECT_TRUE(messages.back().text.starts_with(GBK("资源下载失败：\r\n\r\n")) &&
                  messages.back().text.size() > GBK("资源下载失败：\r\n\r\n").size())
          << GbkToUtf8(messages.back().text);
      EXPECT_EQ(messages.back().title, GBK("信息："));
      EXPECT_EQ(status, GBK("下载失败，可点击“重试”再次下载"));
      EXPECT_EQ(MountList(), list);
      EXPECT_EQ(entries(), before) << "no pack and no temporary file";
    }
    // Whatever the row came to, the next one starts from the folder as it was.
    if (FileExists(PackFile(name))) {
      ASSERT_TRUE(DeleteFile(PackFile(name)));
    }
    ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), list));
  }
  EXPECT_EQ(site.plainAsks(), 0) << "the redirect from HTTPS to plain HTTP is not followed";
  EXPECT_EQ(site.strangerAnswers(), 0) << "no request passes the refused certificate";
}

}  // namespace
}  // namespace pack_pages
}  // namespace talvane
