// A stop requested on an exchange ends it, also while the server keeps it waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <thread>

#include "platform/http_get.h"
#include "platform/http_transport.h"
#include "tests/support/held_answer.h"
#include "tests/support/loopback_server.h"

namespace talvane {
namespace {

using namespace std::chrono_literals;
using testing::HeldAnswer;
using testing::LoopbackServer;

// A loopback server whose answers are held back: "/silent" sends nothing at all (no status line,
// no header); "/partial" sends the headers and a first 1000 bytes of the body, then nothing more.
struct StallingSite {
  StallingSite() {
    server.routes().Get("/silent", [this](const httplib::Request&, httplib::Response& a) {
      gaveUp = !held.Hold();
      a.set_content("late", "text/plain");
    });
    server.routes().Get("/partial", [this](const httplib::Request&, httplib::Response& a) {
      a.set_content_provider(2000, "application/zip", [this](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) return sink.write(std::string(1000, 'x').data(), 1000);
        gaveUp = !held.Hold();
        return false;
      });
    });
    server.Start();
  }
  ~StallingSite() { held.Release(); }

  // Requests a stop on `stop` once the server holds the request and the client has taken the
  // `wanted` bytes sent before the hold.
  std::jthread StopOnArrival(std::stop_source& stop, const std::atomic<size_t>& received, size_t wanted) {
    return std::jthread([this, &stop, &received, wanted] {
      if (!held.AwaitArrival()) return;
      for (int i = 0; i < 30000 && received < wanted; ++i) std::this_thread::sleep_for(1ms);
      stop.request_stop();
    });
  }

  HeldAnswer held;
  std::atomic<bool> gaveUp{false};
  LoopbackServer server;
};

TEST(HttpStop, AStopEndsAnExchangeTheServerKeepsWaiting) {
  struct Case {
    const char* path;
    bool answered;  // whether the response had begun when the stop came
  } cases[] = {{"/silent", false}, {"/partial", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    StallingSite site;
    std::stop_source stop;
    HttpExchange exchange;
    exchange.url = site.server.url(c.path);
    exchange.stop = stop.get_token();
    std::atomic<size_t> received{0};
    std::jthread stopper = site.StopOnArrival(stop, received, c.answered ? 1000 : 0);
    const HttpOutcome outcome =
        CurrentHttpTransport().Perform(exchange, [&](std::string_view chunk, const HttpBodyCount&) {
          received += chunk.size();
          return true;
        });
    // Still held: the exchange ended because of the stop, not because the server let it go.
    EXPECT_FALSE(site.held.released());
    EXPECT_FALSE(site.gaveUp);
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.answered, c.answered);
    EXPECT_EQ(received, c.answered ? 1000u : 0u);
  }
}

TEST(HttpStop, ThePlainGetStopsToo) {
  StallingSite site;
  std::stop_source stop;
  const std::atomic<size_t> nothing{0};
  std::jthread stopper = site.StopOnArrival(stop, nothing, 0);
  const Result<std::string> got = HttpGetBytes(site.server.url("/silent"), stop.get_token());
  EXPECT_FALSE(got.ok());
  EXPECT_EQ(got.reason(), "stopped");
  EXPECT_FALSE(site.held.released());
  EXPECT_FALSE(site.gaveUp);
}

TEST(HttpStop, AnExchangeAlreadyStoppedIsNotSent) {
  StallingSite site;
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(HttpGetBytes(site.server.url("/silent"), stop.get_token()).reason(), "stopped");
  EXPECT_EQ(site.held.arrivals(), 0);
}

}  // namespace
}  // namespace talvane
