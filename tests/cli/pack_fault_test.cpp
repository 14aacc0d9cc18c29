// talvane-cli's pack install against every fault of the network: the loopback servers include
// HTTPS ones, whose certificates the tests make with OpenSSL, which the Windows build has not.
#include "tests/cli/pack_commands_fixture.h"
#include "tests/support/net_fault_site.h"

namespace talvane {
namespace pack_commands {
namespace {

// Runs pack install once for each fault the loopback fault site offers. Each run must end within
// ten seconds, either installing the pack or exiting 1 with that fault's message. A failed run
// must leave the mount list and the Logz folder as they were. SSL_CERT_FILE makes the site's
// certificate trusted, and TALVANE_HTTP_WAITS sets the waits; both are scoped to this test. After
// every row, the pack is deleted and the mount list is rewritten, so no row depends on an earlier
// one.
TEST_F(PackCommands, InstallEndsEachNetworkFaultInTimeAndLeavesNothing) {
  TempFolder certificates;
  testing::NetFaultSite faultSite(certificates.host);
  ASSERT_TRUE(faultSite.ready());
  const ScopedEnv waits("TALVANE_HTTP_WAITS", testing::kFaultWaitsText);
  const ScopedEnv authorities("SSL_CERT_FILE", faultSite.trustedCertificate());
  const std::vector<testing::NetFault> faults = faultSite.Faults();
  // The map list opens with the count of faults and holds one entry per fault, numbered from 1 and
  // carrying that fault's URL. With 3 faults it starts "!-3-!" and the second entry is numbered 2,
  // so install argument i+1 reaches fault i.
  std::string maps = "!-" + std::to_string(faults.size()) + "-!";
  for (size_t i = 0; i < faults.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    maps += "<" + n + "-n----p====" + faults[i].url + "-" + n + ">";
  }
  const std::string config = Config(maps, CustomSkins());
  const fs::path logz = game.host / "Game" / "Logz";
  const auto entries = [&] { return FolderEntries(logz); };
  // The mount list and the Logz entries taken before any run form the baseline that each failed
  // row must leave unchanged.
  const std::string list = List();
  const std::vector<std::string> before = entries();

  for (size_t i = 0; i < faults.size(); ++i) {
    const testing::NetFault& fault = faults[i];
    SCOPED_TRACE(fault.what);
    const std::string name = "ditu" + std::to_string(i + 1) + ".zip";
    const auto start = std::chrono::steady_clock::now();
    const ProgramResult run = Cli({"packs", "install", "ditu", std::to_string(i + 1), "--config", config});
    // Ten seconds bounds every fault, so a server that stalls must be cut off by the waits set
    // above rather than hang the run.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    if (fault.end == testing::FaultEnd::Installed) {
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_NE(run.out.find("安装完成，请进入游戏体验！"), std::string::npos) << run.out;
      EXPECT_EQ(ReadFileBytes(Pack(name)), testing::NetFaultSite::Pack());
      EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\" + name + "\r\n");
      std::vector<std::string> expected = before;
      expected.push_back(name);
      // The name is added and then sorted, so this matches only if FolderEntries returns its names
      // in sorted order.
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(entries(), expected);
    } else {
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_NE(run.err.find(testing::FaultMessage(fault.end)), std::string::npos) << run.err;
      EXPECT_EQ(run.out.find("安装完成"), std::string::npos) << run.out;
      EXPECT_EQ(List(), list);
      EXPECT_EQ(entries(), before) << "no pack and no temporary file";
    }
    // Whatever the row came to, the next one starts from the folder as it was.
    if (FileExists(Pack(name))) {
      ASSERT_TRUE(DeleteFile(Pack(name)));
    }
    ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), list));
  }
  EXPECT_EQ(faultSite.plainAsks(), 0) << "the redirect from HTTPS to plain HTTP is not followed";
  EXPECT_EQ(faultSite.strangerAnswers(), 0) << "no request passes the refused certificate";
}

}  // namespace
}  // namespace pack_commands
}  // namespace talvane
