// Every wait and every size of an exchange is bounded, against servers on 127.0.0.1 that trickle,
// never end, or send a small answer that decodes to a huge one: a page request ends within the
// page wait, a download once it stays below the floor rate, a page body at its bound, an answer's
// headers at theirs, a decompression bomb before it fills the disk, a download at the disk's
// reserve; and none of them leaves a file behind, neither the target nor a temporary one.

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "net/download.h"
#include "net/http_request.h"
#include "platform/files.h"
#include "platform/http_get.h"
#include "platform/testing/http_transport.h"
#include "tests/support/program_run.h"
#include "tests/support/scripted_server.h"
#include "tests/support/temp_folder.h"
#include "text/encoding.h"

namespace talvane {
namespace {

using std::chrono::milliseconds;
using testing::ScriptedServer;
using Clock = std::chrono::steady_clock;

// The waits of these tests: the stall wait is longer than the others (header bytes count only as
// they complete a line), so only the page wait or the floor rate can end a trickle.
const HttpWaits kShortWaits{milliseconds(5000), milliseconds(5000), milliseconds(2000), milliseconds(1500), 1000};
constexpr auto kEndsWithin = std::chrono::seconds(6);

// A gzip body of `zeros` zero bytes: a few hundred times smaller than what it decodes to.
std::string GzipOfZeros(size_t zeros) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  const std::string block(1 << 20, '\0');
  std::string out;
  char buffer[65536];
  for (size_t left = zeros; left > 0 || z.avail_in > 0;) {
    if (z.avail_in == 0) {
      const size_t take = std::min(left, block.size());
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
      z.avail_in = static_cast<uInt>(take);
      left -= take;
    }
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

// The scripts of the hostile servers.
struct Scripts {
  static void HeadersByteBySecond(ScriptedServer::Answer& a) {
    const std::string headers = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nX-Pad: " + std::string(100, 'h');
    for (const char c : headers)
      if (!a.Send(std::string_view(&c, 1)) || !a.Pause(milliseconds(300))) return;
  }
  static void HeaderLineEveryFewSeconds(ScriptedServer::Answer& a) {
    if (!a.Send("HTTP/1.1 200 OK\r\n")) return;
    for (int i = 0; i < 100; ++i)
      if (!a.Send("X-Line-" + std::to_string(i) + ": waiting\r\n") || !a.Pause(milliseconds(700))) return;
  }
  static void BodyByteEveryFewSeconds(ScriptedServer::Answer& a) {
    if (!a.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n")) return;
    for (int i = 0; i < 1000; ++i)
      if (!a.Send("b") || !a.Pause(milliseconds(700))) return;
  }
  // Fast enough for a page, below the floor rate for a download: 100 bytes every 300 ms.
  static void SlowBody(ScriptedServer::Answer& a) {
    if (!a.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n")) return;
    for (int i = 0; i < 1000; ++i)
      if (!a.Send(std::string(100, 's')) || !a.Pause(milliseconds(300))) return;
  }
  static void EndlessBody(ScriptedServer::Answer& a) {
    if (!a.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n")) return;
    const std::string block(1 << 16, 'e');
    while (a.Send(block)) {
    }
  }
  // One header line of a megabyte: past curl's own limit on a line.
  static void MegabyteHeaderLine(ScriptedServer::Answer& a) {
    a.Send("HTTP/1.1 200 OK\r\nX-Pad: " + std::string(1 << 20, 'h') + "\r\nContent-Length: 2\r\n\r\nok");
  }
  // A thousand lines of a hundred bytes: within each of curl's limits, past the engine's.
  static void ThousandHeaderLines(ScriptedServer::Answer& a) {
    std::string head = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 1000; ++i) head += "X-Line-" + std::to_string(1000 + i) + ": " + std::string(86, 'l') + "\r\n";
    a.Send(head + "Content-Length: 2\r\n\r\nok");
  }
  static void NotFoundWithALargeBody(ScriptedServer::Answer& a) {
    const std::string body(200000, 'n');
    a.Send("HTTP/1.1 404 Not Found\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
};

class HttpBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetHttpWaits(kShortWaits); }
  void TearDown() override {
    SetHttpWaits({});
    SetDownloadDiskReserve(100 << 20);
  }

  std::vector<std::string> FolderEntries() const { return talvane::FolderEntries(folder_.host); }

  TempFolder folder_;
};

TEST_F(HttpBoundsTest, APageRequestEndsWithinThePageWaitHoweverItsBytesTrickle) {
  struct Case {
    const char* name;
    ScriptedServer::Script script;
    const char* reason;  // what the reason of both page routines holds
  };
  const std::vector<Case> cases = {
      {"headers one byte at a time", Scripts::HeadersByteBySecond, "took longer than 2000 ms"},
      {"a header line every few hundred ms", Scripts::HeaderLineEveryFewSeconds, "took longer than 2000 ms"},
      {"a body byte every few hundred ms", Scripts::BodyByteEveryFewSeconds, "took longer than 2000 ms"},
      {"a body without end", Scripts::EndlessBody, "the body passes the bound of 33554432 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.script);
    const auto start = Clock::now();
    const Result<std::string> page = HttpRequest(server.url("/page"), 0);
    EXPECT_LT(Clock::now() - start, kEndsWithin);
    ASSERT_FALSE(page);
    EXPECT_NE(page.reason().find(c.reason), std::string::npos) << page.reason();

    const auto again = Clock::now();
    const Result<std::string> bytes = HttpGetBytes(server.url("/picture.jpg"));
    EXPECT_LT(Clock::now() - again, kEndsWithin);
    ASSERT_FALSE(bytes);
    EXPECT_NE(bytes.reason().find(c.reason), std::string::npos) << bytes.reason();
  }
}

TEST_F(HttpBoundsTest, ADownloadEndsBelowTheFloorRateOrAtABoundAndLeavesNoFile) {
  const std::string bomb = GzipOfZeros(size_t{256} << 20);
  struct Case {
    const char* name;
    ScriptedServer::Script script;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"headers one byte at a time", Scripts::HeadersByteBySecond, "fewer than 1000 bytes a second for 1500 ms"},
      {"a header line every few hundred ms", Scripts::HeaderLineEveryFewSeconds,
       "fewer than 1000 bytes a second for 1500 ms"},
      {"a body below the floor rate", Scripts::SlowBody, "fewer than 1000 bytes a second for 1500 ms"},
      {"a decompression bomb",
       [&bomb](ScriptedServer::Answer& a) {
         a.Send("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) +
                "\r\n\r\n" + bomb);
       },
       "the body decodes to over 100 times the"},
      {"404 with a large body", Scripts::NotFoundWithALargeBody, "HTTP status 404"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.script);
    const auto start = Clock::now();
    const Status result = DownloadToFile(server.url("/pack.zip"), folder_.File("pack.zip"), nullptr);
    EXPECT_LT(Clock::now() - start, kEndsWithin);
    ASSERT_FALSE(result);
    EXPECT_NE(result.reason().find(c.reason), std::string::npos) << result.reason();
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{});
  }
}

TEST_F(HttpBoundsTest, AnAnswersHeadersEndAtTheirBoundForPagesAndDownloads) {
  const std::string bound = "the answer's headers pass the bound of 65536 bytes";
  struct Case {
    const char* name;
    ScriptedServer::Script script;
  };
  for (const Case& c : {Case{"one header line of a megabyte", Scripts::MegabyteHeaderLine},
                        Case{"a thousand header lines", Scripts::ThousandHeaderLines}}) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.script);
    const Result<std::string> page = HttpRequest(server.url("/page"), 0);
    ASSERT_FALSE(page);
    EXPECT_EQ(page.reason(), "refused after 0 bytes: " + bound);
    const Result<std::string> bytes = HttpGetBytes(server.url("/picture.jpg"));
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.reason(), "refused after 0 bytes: " + bound);
    const Status download = DownloadToFile(server.url("/pack.zip"), folder_.File("pack.zip"), nullptr);
    ASSERT_FALSE(download);
    EXPECT_EQ(download.reason(), "refused after 0 bytes: " + bound);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{});
  }
  // Headers just within the bound are read as any others.
  ScriptedServer within([](ScriptedServer::Answer& a) {
    a.Send("HTTP/1.1 200 OK\r\nX-Pad: " + std::string(60000, 'w') + "\r\nContent-Length: 2\r\n\r\nok");
  });
  EXPECT_EQ(HttpRequest(within.url("/page"), 0), "ok");
}

TEST_F(HttpBoundsTest, ASlowDownloadAboveTheFloorRateIsWhole) {
  // 4000 bytes a second for about four seconds: longer than the page wait and than a floor wait.
  const std::string body(16000, 'k');
  ScriptedServer server([&body](ScriptedServer::Answer& a) {
    if (!a.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n")) return;
    for (size_t sent = 0; sent < body.size(); sent += 1000)
      if (!a.Send(std::string_view(body).substr(sent, 1000)) || !a.Pause(milliseconds(250))) return;
  });
  const Status result = DownloadToFile(server.url("/pack.zip"), folder_.File("pack.zip"), nullptr);
  ASSERT_TRUE(result) << result.reason();
  EXPECT_EQ(ReadFileBytes(folder_.File("pack.zip")), body);
}

TEST_F(HttpBoundsTest, ADownloadStopsAtTheDisksReserve) {
  const std::string body(8 << 20, 'd');
  ScriptedServer server([&body](ScriptedServer::Answer& a) {
    a.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  });
  const std::int64_t free = FreeDiskBytes(folder_.program);
  ASSERT_GT(free, std::int64_t{64} << 20);
  struct Case {
    const char* name;
    std::int64_t reserve;
  };
  // Room for a few megabytes, then none at all.
  for (const Case& c : {Case{"reached midway", free - (3 << 20)}, Case{"reached before the start", free + 1}}) {
    SCOPED_TRACE(c.name);
    SetDownloadDiskReserve(c.reserve);
    const Status result = DownloadToFile(server.url("/pack.zip"), folder_.File("pack.zip"), nullptr);
    ASSERT_FALSE(result);
    EXPECT_NE(result.reason().find("the disk is nearly full"), std::string::npos) << result.reason();
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{});
  }
}

TEST_F(HttpBoundsTest, TalvaneCliEndsWithTheCauseAndTheWaitsOfItsEnvironment) {
  const ScopedEnv waits("TALVANE_HTTP_WAITS", "page=2,stall=5,floor-wait=1.5,floor-rate=1000");
  ScriptedServer trickle(Scripts::BodyByteEveryFewSeconds);
  ScriptedServer endless(Scripts::EndlessBody);
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    const char* cause;
  };
  const std::string target = GbkToUtf8(folder_.File("pack.zip"));
  const std::vector<Case> cases = {
      {"fetch of a trickling page", {TALVANE_CLI, "fetch", trickle.url("/page")}, "took longer than 2000 ms"},
      {"fetch of an endless page", {TALVANE_CLI, "fetch", endless.url("/page")}, "the body passes the bound"},
      {"download below the floor rate",
       {TALVANE_CLI, "download", trickle.url("/pack.zip"), target},
       "fewer than 1000 bytes a second for 1500 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = Clock::now();
    const testing::ProgramResult run = testing::RunProgramWithErrors(c.argv);
    EXPECT_LT(Clock::now() - start, kEndsWithin);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace talvane
