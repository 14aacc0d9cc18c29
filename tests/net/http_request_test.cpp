/*
 * Tests HttpRequest and HttpGetBytes against a loopback server whose routes SetUp registers. Each
 * test fills an HttpCall, sends a request, then checks three things: the request text the server
 * echoes back, the fields HttpRequest writes back into the call, and the failure reason carried by
 * the Result. The route handlers read the fixture fields loopHits_, rawBody_ and rawType_ when
 * they answer, so a test sets rawBody_ before it requests /raw. The last two tests install
 * RecordingTransport through UseHttpTransport and pass nullptr afterwards, to see the HttpExchange
 * each call produces and to check which exchanges are refused before Carry.
 */
#include "net/http_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "net/cookie_jar.h"
#include "platform/http_get.h"
#include "platform/http_transport.h"
#include "platform/testing/http_transport.h"
#include "tests/support/loopback_server.h"
#include "text/encoding.h"

namespace talvane {
namespace {

using testing::HeaderLines;
using testing::LoopbackServer;

class HttpRequestTest : public ::testing::Test {
 protected:
  // Any path not registered here, such as /missing, gets httplib's 404 answer, which
  // FailuresSayWhy relies on.
  void SetUp() override {
    auto& r = server_.routes();
    r.Get("/echo", [](const httplib::Request& q, httplib::Response& a) {
      // The echo puts each header on its own line, so tests search for "Name: value\n" instead of
      // parsing the answer.
      a.set_content(q.method + " " + q.target + "\n" + HeaderLines(q), "text/plain");
    });
    r.Post("/echo", [](const httplib::Request& q, httplib::Response& a) {
      a.set_content(q.method + "\n" + HeaderLines(q) + "body=" + q.body, "text/plain");
    });
    r.Get("/cookies", [](const httplib::Request&, httplib::Response& a) {
      a.set_header("Set-Cookie", "first=1; path=/; HttpOnly");
      // Two Set-Cookie headers in one answer, one with HttpOnly and one with an expiry, so the
      // cookie scan must take both.
      a.set_header("Set-Cookie", "second=2; expires=Fri, 1-Jan-2100 1:1:1 GMT");
      a.set_content("ok", "text/plain");
    });
    r.Get("/found", [](const httplib::Request&, httplib::Response& a) {
      a.status = 302;
      a.set_header("Location", "/elsewhere");
      a.set_content("found body", "text/plain");
    });
    // Location is the server base with no path, so a client that keeps its current path lands on
    // /loop again. Each hop counts, and the body carries the count. The counter is atomic because
    // the handler runs on the server's thread.
    r.Get("/loop", [this](const httplib::Request&, httplib::Response& a) {
      ++loopHits_;
      a.status = 301;
      a.set_header("Location", server_.base());
      a.set_content("moved " + std::to_string(loopHits_.load()), "text/plain");
    });
    r.Get("/raw", [this](const httplib::Request&, httplib::Response& a) { a.set_content(rawBody_, rawType_); });
    r.Get("/broken", [](const httplib::Request&, httplib::Response& a) {
      // The provider promises 5000 bytes but writes 1000 and then returns false, so the client
      // sees a body cut short at exactly 1000 bytes.
      a.set_content_provider(5000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;  // the connection breaks off after the first 1000 bytes
        return sink.write(std::string(1000, 'x').data(), 1000);
      });
    });
    server_.Start();
  }

  LoopbackServer server_;
  std::atomic<int> loopHits_{0};
  std::string rawBody_, rawType_ = "text/plain";
};

TEST_F(HttpRequestTest, SendsCompletedHeadersAndReportsThem) {
  HttpCall call;
  call.headerText = "User-Agent: Tool/7";
  const std::string url = server_.url("/echo?q=1");
  const std::string body = HttpRequest(url, call).value_or("");
  EXPECT_NE(body.find("GET /echo?q=1\n"), std::string::npos) << body;
  EXPECT_NE(body.find("User-Agent: Tool/7\n"), std::string::npos) << body;
  EXPECT_NE(body.find("Referer: " + url + "\n"), std::string::npos) << body;
  EXPECT_NE(body.find("Accept-Language: zh-cn\n"), std::string::npos) << body;
  EXPECT_NE(body.find("Content-Type: application/x-www-form-urlencoded\n"), std::string::npos) << body;
  // HttpRequest completes the header text in place: it adds Referer (the URL), Accept,
  // Accept-Language and Content-Type after the caller's lines, joined by CRLF.
  EXPECT_EQ(call.headerText, "User-Agent: Tool/7\r\nReferer: " + url +
                                 "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
                                 "Content-Type: application/x-www-form-urlencoded");
  EXPECT_TRUE(call.rawHeaders.starts_with("HTTP/1.1 200 OK\r\n")) << call.rawHeaders;
  EXPECT_TRUE(call.rawHeaders.ends_with("\r\n\r\n"));
  EXPECT_EQ(call.location, call.rawHeaders);  // no Location, and it came in empty

  // Without a scheme: plain HTTP, and the Referer carries the URL as passed.
  const std::string bare = url.substr(7);
  HttpCall second;
  const std::string echoed = HttpRequest(bare, second).value_or("");
  EXPECT_NE(echoed.find("Referer: " + bare + "\n"), std::string::npos) << echoed;
  // With an empty headerText, the User-Agent comes from kDefaultAgent.
  EXPECT_NE(echoed.find("User-Agent: " + std::string(kDefaultAgent) + "\n"), std::string::npos) << echoed;
}

TEST_F(HttpRequestTest, PostsThePostTextAsBytes) {
  struct Case {
    int method;
    std::string postText, postBytes, verb, sent;
  } cases[] = {
      {1, "a=1&b=2", "", "POST", "a=1&b=2"},
      {1, "ignored",
       "raw\x01"
       "bytes",
       "POST",
       "raw\x01"
       "bytes"},
  };
  for (const auto& c : cases) {
    HttpCall call;
    call.method = c.method;
    call.postText = c.postText;
    call.postBytes = c.postBytes;
    // Method 1 sends POST. A non-empty postBytes is sent in place of postText; otherwise postText
    // is sent. Either way postBytes ends up holding what was sent.
    const std::string body = HttpRequest(server_.url("/echo"), call).value_or("");
    EXPECT_TRUE(body.starts_with(c.verb + "\n")) << body;
    EXPECT_TRUE(body.ends_with("body=" + c.sent)) << body;
    EXPECT_EQ(call.postBytes, c.sent);
  }
}

TEST_F(HttpRequestTest, ScansSetCookieAndMergesTheCookieText) {
  HttpCall call;
  call.cookieText = "second=old; other=9";
  (void)HttpRequest(server_.url("/cookies"), call);
  // The received second=2 replaces second=old, the new first=1 goes in front, and other=9 stays.
  EXPECT_EQ(*call.cookieText, "first=1; second=2; other=9");
  EXPECT_EQ(call.receivedCookies, "first=1;second=2");  // the merge took the spaces out

  // Given a cookie text, the request left the store out both ways.
  for (const std::string& stored : CookiesForUrl(server_.url("/")))
    EXPECT_FALSE(stored.starts_with("first=")) << stored;
  // With no cookie text, the received cookies go to the store, are reported joined by "; ", and
  // are sent with the later /echo request.
  HttpCall withStore;
  (void)HttpRequest(server_.url("/cookies"), withStore);
  EXPECT_EQ(withStore.receivedCookies, "first=1; second=2");
  HttpCall later;
  const std::string echoed = HttpRequest(server_.url("/echo"), later).value_or("");
  EXPECT_NE(echoed.find("first=1"), std::string::npos) << echoed;
  EXPECT_NE(echoed.find("second=2"), std::string::npos) << echoed;
  HttpCall own;
  own.cookieText = "mine=1";
  // A caller's own cookie text is sent in place of the stored cookies.
  const std::string ownEcho = HttpRequest(server_.url("/echo"), own).value_or("");
  EXPECT_NE(ownEcho.find("Cookie: mine=1\n"), std::string::npos) << ownEcho;
  EXPECT_EQ(ownEcho.find("first=1"), std::string::npos) << ownEcho;
}

TEST_F(HttpRequestTest, FollowsAMovedAnswerWithTheCurrentPath) {
  // The first server answers "301" with a bare scheme and host; the path and query go on.
  LoopbackServer target;
  target.routes().Get("/old/page", [](const httplib::Request& q, httplib::Response& a) {
    a.set_content("arrived " + q.target, "text/plain");
  });
  target.Start();
  server_.routes().Get("/old/page", [&target](const httplib::Request&, httplib::Response& a) {
    a.status = 301;
    a.set_header("Location", target.base());
  });
  HttpCall call;
  // With noRedirect the transport does not follow (see MapsFlagsToTheTransport), yet HttpRequest
  // follows the 301 itself. It puts the current path and query onto the Location's bare host.
  call.noRedirect = true;
  EXPECT_EQ(HttpRequest(server_.url("/old/page?id=5"), call), "arrived /old/page?id=5");
  EXPECT_EQ(call.location, call.rawHeaders);
  EXPECT_EQ(call.cookieText, std::optional<std::string>(""));  // the follow-up counts it supplied
}

TEST_F(HttpRequestTest, StopsFollowingMovedAnswersAtTheLimit) {
  HttpCall call;
  call.noRedirect = true;
  // Eleven hits means the first request plus ten followed 301s. The last 301's body is returned,
  // and location keeps that answer's Location.
  EXPECT_EQ(HttpRequest(server_.url("/loop"), call), "moved 11");
  EXPECT_EQ(loopHits_.load(), 11);
  EXPECT_EQ(call.location, server_.base());
}

TEST_F(HttpRequestTest, ReturnsAFoundAnswerUnchanged) {
  HttpCall call;
  call.noRedirect = true;
  // A 302 is not followed: its body comes back, and location holds the relative Location exactly
  // as sent.
  EXPECT_EQ(HttpRequest(server_.url("/found"), call), "found body");
  EXPECT_EQ(call.location, "/elsewhere");
  EXPECT_TRUE(call.rawHeaders.starts_with("HTTP/1.1 302 Found\r\n"));
}

TEST_F(HttpRequestTest, ConvertsUtf8Responses) {
  const std::string chinese = "\xE4\xBD\xA0\xE5\xA5\xBD";  // 你好 in UTF-8
  struct Case {
    std::string body, type;
    bool converted;
  } cases[] = {
      {"<meta charset=utf-8>" + chinese, "text/html", true},
      {std::string(498, ' ') + "utf-8" + chinese, "text/html", true},
      {std::string(499, ' ') + "utf-8" + chinese, "text/html", false},
      {"<meta charset=UTF-8>" + chinese, "text/html", false},
      {chinese, "text/html; charset=UTF-8", true},
  };
  for (const auto& c : cases) {
    rawBody_ = c.body;
    rawType_ = c.type;
    EXPECT_EQ(HttpRequest(server_.url("/raw")), c.converted ? Utf8ToGbk(c.body) : c.body) << c.body.size();
  }
  rawBody_ = std::string("ab\0cd", 5);
  // HttpRequest returns text, so the body is cut at its first zero byte: of the 5 bytes "ab\0cd"
  // only "ab" remain.
  EXPECT_EQ(HttpRequest(server_.url("/raw")), "ab");  // a zero byte ends the text
}

TEST_F(HttpRequestTest, GivesNothingWithoutAServer) {
  LoopbackServer gone;
  gone.Start();
  const std::string url = gone.url("/");
  gone.Stop();
  HttpCall call;
  // The server was stopped after its URL was taken, so nothing listens there. rawHeaders stays
  // empty when no answer came.
  EXPECT_FALSE(HttpRequest(url, call));
  EXPECT_EQ(call.rawHeaders, "");
  EXPECT_FALSE(HttpRequest("", call));
  EXPECT_FALSE(HttpGetBytes(url));
}

// Each failure says which it was; a body cut short is no page, whatever came of it.
TEST_F(HttpRequestTest, FailuresSayWhy) {
  LoopbackServer gone;
  gone.Start();
  const std::string nobody = gone.url("/");
  gone.Stop();
  struct Case {
    std::string name;
    Result<std::string> result;
    std::string reasonStart;
  } cases[] = {
      {"request, no server", HttpRequest(nobody), "no answer: "},
      {"request, broken", HttpRequest(server_.url("/broken")), "broken off after 1000 bytes: "},
      {"get, no server", HttpGetBytes(nobody), "no answer: "},
      {"get, broken", HttpGetBytes(server_.url("/broken")), "broken off after 1000 bytes: "},
      {"get, error status", HttpGetBytes(server_.url("/missing")), "HTTP status 404"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.result) << c.name;
    // rfind with position 0 is a starts-with check. Only the start of each reason is fixed, and
    // the transport's own detail follows it.
    EXPECT_EQ(c.result.reason().rfind(c.reasonStart, 0), 0u) << c.name << ": " << c.result.reason();
  }
  // The request engine hands on an error answer's body; only the plain GET refuses it.
  EXPECT_TRUE(HttpRequest(server_.url("/missing")));
}

TEST_F(HttpRequestTest, PlainGetReturnsTheWholeBody) {
  rawBody_ = std::string("\0\x01\xFFpicture", 10);
  // HttpGetBytes keeps every byte, including the zero and 0xFF that HttpRequest would cut or
  // convert.
  EXPECT_EQ(HttpGetBytes(server_.url("/raw")), rawBody_);
  EXPECT_FALSE(HttpGetBytes(server_.url("/missing")));
}

// The request maps its arguments onto the transport's exchange as described.
class RecordingTransport : public HttpTransport {
 public:
  bool SetCookie(std::string_view, std::string_view, std::string_view) override { return true; }
  std::vector<JarCookie> Cookies() override { return {}; }
  std::vector<HttpExchange> seen;

 private:
  // Records each exchange and returns a default HttpOutcome without sending anything, so a test
  // can inspect the exact fields.
  HttpOutcome Carry(const HttpExchange& exchange, const HttpBodySink&) override {
    seen.push_back(exchange);
    return {};
  }
};

TEST(HttpRequestExchange, MapsFlagsToTheTransport) {
  RecordingTransport fake;
  UseHttpTransport(&fake);
  HttpCall plain;
  (void)HttpRequest("Example.COM/Path?A=1", plain);
  HttpCall special;
  special.method = 2;
  special.postText = "x=1";
  special.cookieText = "";
  special.noRedirect = true;
  special.proxy = "127.0.0.1:3128";
  (void)HttpRequest("HTTPS://Shop.Example.com:8443/Q", special);
  UseHttpTransport(nullptr);

  ASSERT_EQ(fake.seen.size(), 2u);
  const HttpExchange& a = fake.seen[0];
  EXPECT_EQ(a.url, "http://example.com:80/Path?A=1");
  EXPECT_EQ(a.verb, "GET");
  EXPECT_FALSE(a.body.has_value());
  EXPECT_TRUE(a.useCookieJar);
  EXPECT_TRUE(a.followRedirects);
  EXPECT_EQ(a.proxy, HttpProxy::Direct);
  const HttpExchange& b = fake.seen[1];
  EXPECT_EQ(b.url, "https://shop.example.com:8443/Q");
  EXPECT_EQ(b.verb, "GET");  // a method other than 0 and 1 sends its body under GET
  EXPECT_EQ(b.body, std::optional<std::string>("x=1"));
  // An empty cookie text (not an absent one) turns off the cookie jar. A proxy string selects
  // HttpProxy::HttpOnly with that address.
  EXPECT_FALSE(b.useCookieJar);
  EXPECT_FALSE(b.followRedirects);
  EXPECT_EQ(b.proxy, HttpProxy::HttpOnly);
  EXPECT_EQ(b.proxyAddress, "127.0.0.1:3128");
}

// The check stands in front of every transport: an exchange built by any caller, carried by any
// transport, is refused before the transport sees it.
TEST(HttpRequestExchange, ARefusedExchangeNeverReachesTheTransport) {
  struct Case {
    const char* what;
    std::function<void(HttpExchange&)> spoil;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a CR in the address", [](HttpExchange& x) { x.url = "http://example.com/a\rb"; },
       "the address holds a control character (byte 0x0D at position 21); it is not requested"},
      {"a LF in the agent", [](HttpExchange& x) { x.agent = "Tool\nCookie: a=1"; },
       "the agent holds a control character (byte 0x0A at position 5); nothing is requested"},
      {"CR LF in a header line",
       [](HttpExchange& x) {
         // A header line is named by the text before its colon. A line with no colon is named by
         // its 1-based index instead, as in case "x\0y" below.
         x.headerLines = {"Accept: */*", "Referer: r\r\nCookie: a=1"};
       },
       "the header line \"Referer\" holds a control character (byte 0x0D at position 11); nothing is requested"},
      {"a zero byte in a header line without a name", [](HttpExchange& x) { x.headerLines = {std::string("x\0y", 3)}; },
       "header line 1 holds a control character (byte 0x00 at position 2); nothing is requested"},
      {"a LF in the proxy address",
       [](HttpExchange& x) {
         x.proxy = HttpProxy::HttpOnly;
         x.proxyAddress = "proxy:3128\nX: 1";
       },
       "the proxy address holds a control character (byte 0x0A at position 11); it is not requested"},
  };
  RecordingTransport fake;
  UseHttpTransport(&fake);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpExchange exchange;
    exchange.url = "http://example.com/";
    c.spoil(exchange);
    bool sinkCalled = false;
    // Perform is called on the current transport, which is the recording fake. Any refusal must
    // therefore happen in Perform before Carry, or seen would not stay empty.
    const HttpOutcome outcome = CurrentHttpTransport().Perform(exchange, [&](std::string_view, const HttpBodyCount&) {
      sinkCalled = true;
      return true;
    });
    EXPECT_TRUE(outcome.unsent);
    EXPECT_FALSE(outcome.answered);
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.error, c.reason);
    // With 0 bytes received, IncompleteReason returns the refusal text unchanged, with no "after N
    // bytes" prefix.
    EXPECT_EQ(IncompleteReason(outcome, 0), c.reason);
    EXPECT_FALSE(sinkCalled);
  }
  UseHttpTransport(nullptr);
  EXPECT_TRUE(fake.seen.empty());
}

}  // namespace
}  // namespace talvane
