#include "net/cookie_jar.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "net/http_request.h"
#include "platform/http_transport.h"
#include "platform/testing/http_transport.h"
#include "tests/support/loopback_server.h"

namespace talvane {
namespace {

TEST(CookieDate, WritesEveryDayAndMonthWithoutLeadingZeros) {
  struct Case {
    DateTime t;
    std::string text;
  } cases[] = {
      {MakeDateTime(2026, 1, 2, 8, 5, 9), "Fri, 2-Jan-2026 8:5:9 GMT"},
      {MakeDateTime(1999, 1, 1, 1, 1, 1), "Fri, 1-Jan-1999 1:1:1 GMT"},
      {MakeDateTime(2026, 1, 4, 23, 59, 59), "Sun, 4-Jan-2026 23:59:59 GMT"},
      {MakeDateTime(2026, 1, 5), "Mon, 5-Jan-2026 0:0:0 GMT"},
      {MakeDateTime(2026, 1, 6, 12), "Tue, 6-Jan-2026 12:0:0 GMT"},
      {MakeDateTime(2026, 1, 7), "Wed, 7-Jan-2026 0:0:0 GMT"},
      {MakeDateTime(2026, 1, 8), "Thu, 8-Jan-2026 0:0:0 GMT"},
      {MakeDateTime(2026, 1, 10), "Sat, 10-Jan-2026 0:0:0 GMT"},
      {MakeDateTime(2026, 2, 1), "Sun, 1-Feb-2026 0:0:0 GMT"},
      {MakeDateTime(2026, 3, 1), "Sun, 1-Mar-2026 0:0:0 GMT"},
      {MakeDateTime(2026, 4, 1), "Wed, 1-Apr-2026 0:0:0 GMT"},
      {MakeDateTime(2026, 5, 1), "Fri, 1-May-2026 0:0:0 GMT"},
      {MakeDateTime(2026, 6, 1), "Mon, 1-Jun-2026 0:0:0 GMT"},
      {MakeDateTime(2026, 7, 1), "Wed, 1-Jul-2026 0:0:0 GMT"},
      {MakeDateTime(2026, 8, 1), "Sat, 1-Aug-2026 0:0:0 GMT"},
      {MakeDateTime(2026, 9, 1), "Tue, 1-Sep-2026 0:0:0 GMT"},
      {MakeDateTime(2026, 10, 1), "Thu, 1-Oct-2026 0:0:0 GMT"},
      {MakeDateTime(2026, 11, 1), "Sun, 1-Nov-2026 0:0:0 GMT"},
      {MakeDateTime(2026, 12, 31, 9, 30), "Thu, 31-Dec-2026 9:30:0 GMT"},
  };
  // Hours, minutes, seconds and day of month carry no leading zero, so 08:05:09 on 2 January is
  // written 2-Jan-2026 8:5:9.
  for (const auto& c : cases) EXPECT_EQ(CookieDate(c.t), c.text);
  // DateTime counts days from 30 December 1899, with the time of day as the fraction: 1 January
  // 1900 at noon is two and a half days, 2.5.
  EXPECT_EQ(MakeDateTime(1899, 12, 30), 0.0);
  EXPECT_DOUBLE_EQ(MakeDateTime(1900, 1, 1, 12), 2.5);
}

// Records what StoreCookie hands to the store.
class RecordingJar : public HttpTransport {
 public:
  bool SetCookie(std::string_view url, std::string_view name, std::string_view data) override {
    calls.push_back(std::string(url) + " | " + std::string(name) + " | " + std::string(data));
    // Returns false on the first call and true on the second, so StoreCookie returning true shows
    // that its result is the second, domain copy's.
    return calls.size() % 2 == 0;
  }
  std::vector<JarCookie> Cookies() override { return {}; }
  std::vector<std::string> calls;

 private:
  // No request goes through this transport; only SetCookie is exercised.
  HttpOutcome Carry(const HttpExchange&, const HttpBodySink&) override { return {}; }
};

// The cases show the rules: an empty value becomes delete with an expiry in 1999, and an expiry of
// 0 adds no expires attribute. The URL is cut to a lowercase http origin without port or path, and
// the domain is the host's last two labels with a leading dot.
TEST(StoreCookie, WritesTheHostCopyThenTheDomainCopy) {
  struct Case {
    std::string url, value;
    DateTime expiry;
    std::vector<std::string> calls;
  } cases[] = {
      {"http://dl.files.example.com/page?id=1",
       "",
       MakeDateTime(2030, 1, 1),
       {"http://dl.files.example.com | vid | delete; expires=Fri, 1-Jan-1999 1:1:1 GMT; path=/",
        "http://dl.files.example.com | vid | delete; expires=Fri, 1-Jan-1999 1:1:1 GMT; path=/; domain=.example.com"}},
      {"HTTPS://Pan.Example.COM:8080/x",
       "abc",
       0,
       {"http://pan.example.com | vid | abc; path=/",
        "http://pan.example.com | vid | abc; path=/; domain=.example.com"}},
      {"example.com",
       "v",
       MakeDateTime(2026, 5, 6, 7, 8, 9),
       {"http://example.com | vid | v; expires=Wed, 6-May-2026 7:8:9 GMT; path=/",
        "http://example.com | vid | v; expires=Wed, 6-May-2026 7:8:9 GMT; path=/; domain=.example.com"}},
  };
  for (const auto& c : cases) {
    RecordingJar jar;
    UseHttpTransport(&jar);
    const bool stored = StoreCookie(c.url, "vid", c.value, c.expiry);
    // Uninstalled before the jar goes out of scope at the end of the iteration, so the transport
    // never points at a destroyed object.
    UseHttpTransport(nullptr);
    EXPECT_EQ(jar.calls, c.calls) << c.url;
    EXPECT_TRUE(stored);  // the result is the domain copy's
  }
}

// The name=value pairs of a Cookie header, in order of name (the store orders them its own way).
std::vector<std::string> Pairs(const std::string& header) {
  // Splits on semicolon-space. An empty header gives no pairs, and sorting makes the comparison
  // independent of the order the store sends.
  std::vector<std::string> pairs;
  size_t start = 0;
  while (start < header.size()) {
    const size_t end = header.find("; ", start);
    pairs.push_back(header.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

using Names = std::vector<std::string>;

// Hosts of their own names, all on 127.0.0.1, so that domain cookies can be seen at work.
class CookieJarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.routes().Get("/echo", [](const httplib::Request& q, httplib::Response& a) {
      a.set_content(q.get_header_value("Cookie"), "text/plain");
    });
    server_.Start();
    // Two hosts share example.test so a domain copy shows on the sibling, while other.test lies
    // outside that domain.
    for (const char* host : {"dl.files.example.test", "www.example.test", "other.test"})
      PinHostAddress(host, "127.0.0.1");
  }
  void TearDown() override { ClearHostPins(); }

  std::string At(const std::string& host) { return "http://" + host + ":" + std::to_string(server_.port()) + "/echo"; }
  testing::LoopbackServer server_;
};

TEST_F(CookieJarTest, LaterRequestsCarryStoredCookiesToTheHostAndItsDomain) {
  // One DateTime unit is a day, so this cookie expires a day from now; the next one is stored
  // without an expiry argument.
  ASSERT_TRUE(StoreCookie(At("dl.files.example.test"), "vid", "v1", NowDateTime() + 1));
  ASSERT_TRUE(StoreCookie(At("dl.files.example.test") + "?x", "session", "s1"));
  // The host holds both copies of each; a sibling host of the domain gets the domain copy.
  EXPECT_EQ(Pairs(HttpRequest(At("dl.files.example.test")).value_or("")),
            (Names{"session=s1", "session=s1", "vid=v1", "vid=v1"}));
  EXPECT_EQ(Pairs(HttpRequest(At("www.example.test")).value_or("")), (Names{"session=s1", "vid=v1"}));
  EXPECT_EQ(HttpRequest(At("other.test")), "");
  HttpCall own;
  own.cookieText = "";
  EXPECT_EQ(HttpRequest(At("www.example.test"), own), "");  // a cookie text of its own leaves the store out

  // An empty value deletes the cookie for the host and the domain.
  ASSERT_TRUE(StoreCookie(At("dl.files.example.test"), "vid", ""));
  // Both vid copies are gone; the two session copies set on the host remain.
  EXPECT_EQ(Pairs(HttpRequest(At("dl.files.example.test")).value_or("")), (Names{"session=s1", "session=s1"}));
  EXPECT_EQ(HttpRequest(At("www.example.test")), "session=s1");
  for (const std::string& pair : CookiesForUrl(At("www.example.test"))) EXPECT_NE(pair, "vid=v1");
}

}  // namespace
}  // namespace talvane
